#pragma once

#include <functional>

#include "platform/ui/Presenter.h"

namespace platform::ui {

// The presenter of the Qt program: real modal dialogs and message boxes, the
// application's override cursor and its event loop. Headless (the
// "offscreen" platform, where nobody can see or close a window) every dialog
// and message box is written to standard error and closed at once.
// A QApplication must exist while it is used.
class QtPresenter : public Presenter {
 public:
  // Shows the system-error window modally and returns when it is closed.
  using ErrorReportWindow = std::function<void(const ErrorReport&)>;

  // Headless when the running Qt platform is "offscreen", or no QApplication exists.
  QtPresenter();

  bool headless() const { return headless_; }
  void setHeadless(bool headless) { headless_ = headless; }

  // The window that shows error reports; without one, a plain message box does.
  void setErrorReportWindow(ErrorReportWindow window) { errorReportWindow_ = std::move(window); }

  void processMessages() override;
  void showErrorReport(const ErrorReport& report) override;
  void showMessageDialog(MessageKind kind, const std::string& text) override;
  void showMessageBox(const std::string& caption, const std::string& text, MessageKind kind) override;
  void setCursor(Cursor cursor) override;

 private:
  bool headless_;
  ErrorReportWindow errorReportWindow_;
  StderrPresenter stderr_;
};

}  // namespace platform::ui
