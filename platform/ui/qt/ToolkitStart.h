#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace platform::ui {

// The arguments the QApplication starts with. Unless the operator has chosen
// a platform (QT_QPA_PLATFORM), the display's platform comes first and
// offscreen after it, so that a program with no display to reach runs
// offscreen instead of aborting; an X display that does not answer within
// kDisplayAnswerLimit is left out, since the toolkit would wait for it for
// good; that wait ends early once stopFd (-1: none) becomes readable. The
// program's own arguments are not passed on. Make it before the QApplication
// and keep it while that lives.
class ToolkitStart {
 public:
  static constexpr std::chrono::seconds kDisplayAnswerLimit{10};

  explicit ToolkitStart(const char* program, int stopFd = -1);
  ToolkitStart(const ToolkitStart&) = delete;
  ToolkitStart& operator=(const ToolkitStart&) = delete;

  int& argc() { return argc_; }
  char** argv() { return argv_.data(); }

  // Call once the QApplication is made: the toolkit's notes on platforms
  // that could not start, dropped while it chose one, pass again.
  void applicationMade();

  // True when stopFd became readable while the display was tried: the
  // program should end without making the QApplication.
  bool stopped() const { return stopped_; }

  // True when the program runs offscreen because no display could be
  // reached, not because the operator chose it.
  bool fellBackToOffscreen() const;

  // The display the environment names, for messages: "DISPLAY=:0",
  // "DISPLAY=:0, WAYLAND_DISPLAY=wayland-0" or "no DISPLAY or
  // WAYLAND_DISPLAY is set".
  static std::string displaySetting();

 private:
  std::string program_;
  std::string option_ = "-platform";
  std::string platforms_;  // empty: the operator's choice stands
  std::vector<char*> argv_;
  int argc_ = 0;
  bool stopped_ = false;
};

}  // namespace platform::ui
