#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

// Helpers for tests that drive real Qt windows (offscreen under ctest).
namespace testsupport {

// Creates the application object once per test program.
inline void ensureQApplication() {
  static int argc = 1;
  static char name[] = "test";
  static char* argv[] = {name, nullptr};
  if (QApplication::instance() == nullptr) new QApplication(argc, argv);
}

// Runs act on the next modal window of type W once it is open (W = QWidget
// for any modal window).
template <typename W = QWidget>
void whenModal(std::function<void(W*)> act) {
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    if (auto* modal = dynamic_cast<W*>(QApplication::activeModalWidget())) {
      timer->stop();
      timer->deleteLater();
      act(modal);
    }
  });
  timer->start();
}

}  // namespace testsupport
