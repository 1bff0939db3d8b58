#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Presenter.h"

namespace platform::ui {

// Presenter for tests: records what would have been shown and closes it at once.
class RecordingPresenter : public Presenter {
 public:
  enum class Kind { ErrorReport, MessageDialog, MessageBox };

  struct Shown {
    Kind kind;
    ErrorReport report;       // ErrorReport only
    MessageKind messageKind;  // MessageDialog and MessageBox
    std::string caption;      // MessageBox only
    std::string text;         // MessageDialog and MessageBox
  };

  void processMessages() override;
  void showErrorReport(const ErrorReport& report) override;
  void showMessageDialog(MessageKind kind, const std::string& text) override;
  void showMessageBox(const std::string& caption, const std::string& text, MessageKind kind) override;
  void setCursor(Cursor cursor) override;

  void clear();

  std::vector<Shown> shown;
  std::vector<Cursor> cursors;
  int processed = 0;

  // Runs inside every processMessages call: the events a user would cause.
  std::function<void()> onProcessMessages;
  // Runs when a dialog or box is shown, before it is closed.
  std::function<void(const Shown&)> onShow;
};

}  // namespace platform::ui
