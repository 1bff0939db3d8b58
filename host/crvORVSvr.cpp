// The rewards upload service: one window that starts by itself and polls the
// stores of its server category. Command-line arguments are ignored. Without
// a display to reach it runs offscreen, with its log on standard output.
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <iostream>
#include <memory>

#include "foundation/DataModules.h"
#include "foundation/ui/CMN001.h"
#include "host/MAIN000.h"
#include "platform/ui/qt/QtPresenter.h"
#include "platform/ui/qt/ToolkitMessages.h"
#include "platform/ui/qt/ToolkitStart.h"

namespace {

int stopPipe[2] = {-1, -1};

void onStopSignal(int) {
  const int saved = errno;
  // Whichever kind comes next ends the program at once.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(SIGINT, &fallback, nullptr);
  sigaction(SIGTERM, &fallback, nullptr);
  const char byte = 1;
  [[maybe_unused]] const auto written = write(stopPipe[1], &byte, 1);
  errno = saved;
}

// SIGINT and SIGTERM close the window as its close box does; a second one,
// of either kind, ends the program at once. Set up first, so that a stop
// signal works from the start.
void catchStopSignals() {
  if (pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  // The other one waits until the handler has put the default back.
  sigaddset(&action.sa_mask, SIGINT);
  sigaddset(&action.sa_mask, SIGTERM);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  catchStopSignals();
  platform::ui::dropHarmlessToolkitNotes();
  platform::ui::ToolkitStart toolkit(argc > 0 ? argv[0] : nullptr, stopPipe[0]);
  if (toolkit.stopped()) return 0;
  QApplication application(toolkit.argc(), toolkit.argv());
  toolkit.applicationMade();
  if (toolkit.fellBackToOffscreen()) {
    std::cerr << "No display could be reached (" << platform::ui::ToolkitStart::displaySetting()
              << "): the service runs offscreen and writes its log to standard output" << std::endl;
  }

  platform::ui::QtPresenter screen;
  screen.setErrorReportWindow(&TfrmCMN001::ShowReport);
  platform::ui::setPresenter(&screen);

  auto frmMAIN000 = std::make_unique<TfrmMAIN000>();
  CreateDataModules();

  std::unique_ptr<QSocketNotifier> stopNotifier;
  if (stopPipe[0] >= 0) {
    stopNotifier = std::make_unique<QSocketNotifier>(stopPipe[0], QSocketNotifier::Read);
    QObject::connect(stopNotifier.get(), &QSocketNotifier::activated, [&frmMAIN000] {
      char byte = 0;
      while (read(stopPipe[0], &byte, 1) > 0) {
      }
      frmMAIN000->close();
    });
  }

  frmMAIN000->show();
  const int result = QApplication::exec();

  stopNotifier.reset();
  frmMAIN000.reset();
  FreeDataModules();
  platform::ui::setPresenter(nullptr);
  return result;
}
