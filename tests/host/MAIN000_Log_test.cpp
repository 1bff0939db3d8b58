#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/SysServerUtils.h"
#include "platform/ui/qt/QtPresenter.h"
#include "tests/host/ServiceWindow.h"

namespace {

// Counts the paint events of a window and everything in it.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* window) : window_(window) { qApp->installEventFilter(this); }
  ~PaintCounter() override { qApp->removeEventFilter(this); }

  int count = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      auto* widget = qobject_cast<QWidget*>(watched);
      if (widget != nullptr && (widget == window_ || window_->isAncestorOf(widget))) ++count;
    }
    return false;
  }

 private:
  QWidget* window_;
};

// The service window offscreen, started and polling, with the program's own
// presenter: every log line lets the window handle the events that wait.
class OffscreenLog : public hosttest::ServiceWindow {
 protected:
  void SetUp() override {
    ServiceWindow::SetUp();
    site.addService("01", "001", "missing.db", 1, "Store One");
    startUp();
    ASSERT_FALSE(window->closed()) << ::testing::PrintToString(shown());
    ASSERT_FALSE(window->btnStop->isHidden());
    platform::ui::setPresenter(&screen);
  }

  void TearDown() override {
    platform::ui::setPresenter(&testsupport::presenter());
    ServiceWindow::TearDown();
  }

  platform::ui::QtPresenter screen;
};

TEST_F(OffscreenLog, PaintsNothingWhileEveryLineReachesTheLogAndStopIsHandledBetweenLines) {
  const std::size_t before = lines().size();
  PaintCounter paints(window.get());
  testing::internal::CaptureStdout();
  for (int i = 1; i <= 40; ++i) {
    // A click that waits in the event queue when line 21 is written.
    if (i == 21) QTimer::singleShot(0, window->btnStop, [this] { QTest::mouseClick(window->btnStop, Qt::LeftButton); });
    const std::string message = "Line " + std::to_string(i);
    if (i % 2 == 0) {
      syss_WriteMemo(message, lmtInformation, ldOut);
    } else {
      syss_ORVWriteMemo(message, lmtInformation, ldNone);
    }
  }
  const std::string out = testing::internal::GetCapturedStdout();

  EXPECT_EQ(paints.count, 0);

  const auto m = messages();
  const auto line21 = std::find(m.begin(), m.end(), "Line 21");
  ASSERT_NE(line21, m.end());
  ASSERT_LT(line21 + 3, m.end());
  EXPECT_EQ(line21[1], "Stopping service....");
  EXPECT_EQ(line21[2], "Service stopped");
  EXPECT_EQ(line21[3], "Line 22");
  EXPECT_EQ(m.back(), "Line 40");
  EXPECT_EQ(m.size() - before, 42u);

  // Standard output has the same new lines, in the same order.
  std::string logged;
  const auto all = lines();
  for (auto it = all.begin() + static_cast<std::ptrdiff_t>(before); it != all.end(); ++it) logged += *it + "\n";
  EXPECT_EQ(out, logged);
}

}  // namespace
