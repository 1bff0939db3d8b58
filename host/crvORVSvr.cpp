// The rewards upload service: one window that starts by itself and polls the
// stores of its server category. Command-line arguments are ignored. Without
// a display to reach it runs offscreen, with its log on standard output.
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>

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
  const char byte = 1;
  [[maybe_unused]] const auto written = write(stopPipe[1], &byte, 1);
}

// SIGINT and SIGTERM close the window as its close box does; a second one
// ends the program at once.
void catchStopSignals() {
  if (pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  platform::ui::dropHarmlessToolkitNotes();
  platform::ui::ToolkitStart toolkit(argc > 0 ? argv[0] : nullptr);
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

  catchStopSignals();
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
