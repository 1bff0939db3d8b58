/*
 * Routes every dialog to the installed presenter, or else to a StderrPresenter made on first use.
 * That presenter writes each dialog to standard error at once, with carriage returns turned into
 * line breaks.
 */
#include "platform/ui/Presenter.h"

#include <iostream>

namespace platform::ui {
namespace {

// Not owned. Passing nullptr to setPresenter brings back the fallback.
Presenter* installed = nullptr;

StderrPresenter& fallback() {
  static StderrPresenter p;
  return p;
}

// Carriage returns of the dialog texts shown as line breaks.
std::string lines(std::string s) {
  for (char& c : s) {
    if (c == '\r') c = '\n';
  }
  return s;
}

}  // namespace

Presenter& presenter() { return installed != nullptr ? *installed : fallback(); }

void setPresenter(Presenter* p) { installed = p; }

const char* kindName(MessageKind kind) {
  switch (kind) {
    case MessageKind::Error: return "Error";
    case MessageKind::Warning: return "Warning";
    case MessageKind::Information: return "Information";
  }
  // Reached only for a value outside the three kinds.
  return "";
}

std::string describe(const ErrorReport& r) {
  // The message and the comment each begin with a carriage return, so lines puts each on a line of
  // its own after the colon or heading.
  std::string out = "System Error " + r.errorNo + " (" + r.prgName + " " + r.routine + ", version " +
                    r.version + "):" + lines(r.message);
  if (r.showComments) out += "\nSuggestions / Solutions:" + lines(r.comment);
  if (!r.logMsg.empty()) out += "\nLog Message: " + r.logMsg;
  return out;
}

void StderrPresenter::showErrorReport(const ErrorReport& report) {
  std::cerr << describe(report) << std::endl;
}

void StderrPresenter::showMessageDialog(MessageKind kind, const std::string& text) {
  std::cerr << kindName(kind) << ": " << lines(text) << std::endl;
}

void StderrPresenter::showMessageBox(const std::string& caption, const std::string& text, MessageKind kind) {
  std::cerr << caption << " [" << kindName(kind) << "]: " << lines(text) << std::endl;
}

}  // namespace platform::ui
