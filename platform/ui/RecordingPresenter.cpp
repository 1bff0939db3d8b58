/*
 * Records each dialog in shown and each cursor in cursors, counts processMessages calls, and runs
 * the test's hooks so they can act as a user would. clear empties all three.
 */
#include "platform/ui/RecordingPresenter.h"

namespace platform::ui {

void RecordingPresenter::processMessages() {
  ++processed;
  if (onProcessMessages) onProcessMessages();
}

void RecordingPresenter::showErrorReport(const ErrorReport& report) {
  shown.push_back({Kind::ErrorReport, report, MessageKind::Error, {}, {}});
  // onShow gets the entry just recorded, before the call returns.
  if (onShow) onShow(shown.back());
}

void RecordingPresenter::showMessageDialog(MessageKind kind, const std::string& text) {
  shown.push_back({Kind::MessageDialog, {}, kind, {}, text});
  if (onShow) onShow(shown.back());
}

void RecordingPresenter::showMessageBox(const std::string& caption, const std::string& text, MessageKind kind) {
  shown.push_back({Kind::MessageBox, {}, kind, caption, text});
  if (onShow) onShow(shown.back());
}

void RecordingPresenter::setCursor(Cursor cursor) { cursors.push_back(cursor); }

void RecordingPresenter::clear() {
  shown.clear();
  cursors.clear();
  processed = 0;
}

}  // namespace platform::ui
