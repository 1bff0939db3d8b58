#include "platform/ui/qt/ToolkitStart.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QGuiApplication>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "platform/ui/qt/ToolkitMessages.h"

namespace platform::ui {
namespace {

std::string_view variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

enum class Probe { Answered, Silent, Stopped };

// Silent when the X display that DISPLAY names accepts the connection but
// does not finish its setup within the limit (a hung server, an ssh forward
// whose client has gone). The connection has no time limit of its own, so a
// child process makes it and is given the limit. Any answer, a refusal
// included, counts: the toolkit then decides as before. Stopped as soon as
// stopFd is readable.
Probe probeXDisplay(std::chrono::milliseconds limit, int stopFd) {
  int answer[2];
  if (pipe2(answer, O_CLOEXEC) != 0) return Probe::Answered;
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child < 0) {
    close(answer[0]);
    close(answer[1]);
    return Probe::Answered;
  }
  if (child == 0) {
    // The child never outlives the program, nor its own limit, and leaves
    // stop signals to the program.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(0);
    signal(SIGINT, SIG_IGN);
    signal(SIGTERM, SIG_IGN);
    alarm(static_cast<unsigned>(std::chrono::ceil<std::chrono::seconds>(limit).count()) + 2);
    close(answer[0]);
    xcb_connect(nullptr, nullptr);
    const char done = 1;
    [[maybe_unused]] const auto written = write(answer[1], &done, 1);
    _exit(0);
  }
  close(answer[1]);

  const auto until = std::chrono::steady_clock::now() + limit;
  Probe probe = Probe::Silent;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
    pollfd fds[2] = {{answer[0], POLLIN, 0}, {stopFd, POLLIN, 0}};
    const int ready = poll(fds, 2, left > 0 ? static_cast<int>(left) : 0);
    if (ready < 0 && errno == EINTR) continue;
    if (ready > 0 && fds[1].revents != 0) {
      probe = Probe::Stopped;
    } else if (ready != 0) {
      probe = Probe::Answered;  // an answer, the child gone, or poll failing: the toolkit decides
    }
    break;
  }
  close(answer[0]);
  if (probe != Probe::Answered) kill(child, SIGKILL);
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  return probe;
}

}  // namespace

ToolkitStart::ToolkitStart(const char* program, int stopFd) : program_(program != nullptr ? program : "") {
  // The toolkit itself takes an empty variable for an unset one.
  if (variable("QT_QPA_PLATFORM").empty()) {
    const bool wayland = !variable("WAYLAND_DISPLAY").empty() || variable("XDG_SESSION_TYPE") == "wayland";
    const Probe x = variable("DISPLAY").empty() ? Probe::Answered : probeXDisplay(kDisplayAnswerLimit, stopFd);
    stopped_ = x == Probe::Stopped;
    platforms_ = std::string(wayland ? "wayland;" : "") + (x == Probe::Answered ? "xcb;" : "") + "offscreen";
  }
  argv_.push_back(program_.data());
  if (!platforms_.empty()) {
    argv_.push_back(option_.data());
    argv_.push_back(platforms_.data());
    // The platforms that cannot start would each leave a note; the program says where it runs instead.
    dropPlatformNotes(true);
  }
  argc_ = static_cast<int>(argv_.size());
  argv_.push_back(nullptr);
}

void ToolkitStart::applicationMade() { dropPlatformNotes(false); }

bool ToolkitStart::fellBackToOffscreen() const {
  return !platforms_.empty() && QGuiApplication::platformName() == QLatin1String("offscreen");
}

std::string ToolkitStart::displaySetting() {
  std::string setting;
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const std::string_view value = variable(name);
    if (value.empty()) continue;
    if (!setting.empty()) setting += ", ";
    setting += std::string(name) + "=" + std::string(value);
  }
  return setting.empty() ? "no DISPLAY or WAYLAND_DISPLAY is set" : setting;
}

}  // namespace platform::ui
