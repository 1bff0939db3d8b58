/*
 * Tests how the Qt presenter routes user messages. When headless it writes every dialog to
 * standard error. With a display it shows modal message boxes, or hands error reports to a
 * registered window callback, falling back to a plain box when none is registered. It also maps
 * cursor keywords to a single override cursor and runs waiting events on request. Because the show
 * calls block, each case registers its whenModal handler first; the handler checks the box and
 * clicks OK so the call can return.
 */
#include "platform/ui/qt/QtPresenter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <functional>

#include "tests/support/QtTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

using platform::ui::Cursor;
using platform::ui::ErrorReport;
using platform::ui::MessageKind;
using platform::ui::QtPresenter;

// Shares one QApplication across the suite and clears cursor state after each test.
class QtPresenterTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testsupport::ensureQApplication(); }
  // Override cursors stack in Qt, so all are popped to keep a failing test from leaving one set
  // for the next.
  void TearDown() override {
    while (QGuiApplication::overrideCursor() != nullptr) QGuiApplication::restoreOverrideCursor();
  }

  static void whenModal(std::function<void(QWidget*)> act) { testsupport::whenModal<QWidget>(std::move(act)); }

  // The message and comment use lone "\r" as line breaks, as the presenter's callers pass them.
  static ErrorReport report() {
    ErrorReport r;
    r.errorNo = "999999";
    r.message = "\rDatabase Connection Error:\runable to open";
    r.comment = "\r";
    r.prgName = "DataCRV";
    r.routine = "ConnectDB_CRV";
    r.version = "26.50.6";
    r.showComments = false;
    return r;
  }
};

// Nothing reaches the window callback in headless mode. A report is written via describe, a
// message dialog as "Kind: text", and a message box as "title [Kind]: text".
TEST_F(QtPresenterTest, OffscreenIsHeadlessAndWritesEveryDialogToStandardError) {
  QtPresenter presenter;
  ASSERT_TRUE(presenter.headless());
  int windows = 0;
  presenter.setErrorReportWindow([&](const ErrorReport&) { ++windows; });

  // Capture must begin before the first write and is collected after all three.
  testing::internal::CaptureStderr();
  presenter.showErrorReport(report());
  presenter.showMessageDialog(MessageKind::Warning, "Accounting Periods NOT Defined");
  presenter.showMessageBox("Corvane Log-in Process", "Password is INVALID", MessageKind::Error);
  const std::string err = testing::internal::GetCapturedStderr();

  EXPECT_EQ(windows, 0);
  EXPECT_EQ(err, platform::ui::describe(report()) +
                     "\nWarning: Accounting Periods NOT Defined\n"
                     "Corvane Log-in Process [Error]: Password is INVALID\n");
}

TEST_F(QtPresenterTest, WithADisplayMessageBoxesAreModalUntilClosed) {
  QtPresenter presenter;
  // Forces display behaviour so real dialogs appear under the test platform.
  presenter.setHeadless(false);
  struct Case {
    MessageKind kind;
    QMessageBox::Icon icon;
  } cases[] = {{MessageKind::Error, QMessageBox::Critical},
               {MessageKind::Warning, QMessageBox::Warning},
               {MessageKind::Information, QMessageBox::Information}};
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::ui::kindName(c.kind));
    bool seen = false;
    whenModal([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(box, nullptr);
      seen = true;
      EXPECT_EQ(box->windowTitle(), "Server Category");
      // Lone "\r" and "\r\n" each become "\n": "X\rNOT FOUND\r\n\rend" turns into "X\nNOT
      // FOUND\n\nend".
      EXPECT_EQ(box->text(), "Server Category: X\nNOT FOUND\n\nend");
      EXPECT_EQ(box->icon(), c.icon);
      box->button(QMessageBox::Ok)->click();
    });
    presenter.showMessageBox("Server Category", "Server Category: X\rNOT FOUND\r\n\rend", c.kind);
    EXPECT_TRUE(seen);
  }

  bool seen = false;
  whenModal([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    seen = true;
    // A message dialog takes the kind's name as its title.
    EXPECT_EQ(box->windowTitle(), "Error");
    EXPECT_EQ(box->text(), "Database Connection Error:\nrefused");
    box->button(QMessageBox::Ok)->click();
  });
  presenter.showMessageDialog(MessageKind::Error, "Database Connection Error:\rrefused");
  EXPECT_TRUE(seen);
}

TEST_F(QtPresenterTest, WithADisplayErrorReportsGoToTheRegisteredWindow) {
  QtPresenter presenter;
  presenter.setHeadless(false);
  std::vector<ErrorReport> shown;
  presenter.setErrorReportWindow([&](const ErrorReport& r) { shown.push_back(r); });
  // With a callback registered, the report is passed to it unchanged and no box opens.
  presenter.showErrorReport(report());
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].errorNo, "999999");
  EXPECT_EQ(shown[0].message, report().message);
  EXPECT_FALSE(shown[0].showComments);

  // Without a window a plain message box stands in.
  QtPresenter plain;
  plain.setHeadless(false);
  bool seen = false;
  whenModal([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    seen = true;
    EXPECT_TRUE(box->text().contains("999999"));
    box->button(QMessageBox::Ok)->click();
  });
  plain.showErrorReport(report());
  EXPECT_TRUE(seen);
}

// After three keywords were set, Default leaves no override cursor at all.
TEST_F(QtPresenterTest, CursorKeywordsSetOneOverrideCursor) {
  QtPresenter presenter;
  struct Case {
    Cursor cursor;
    Qt::CursorShape shape;
  } cases[] = {{Cursor::Busy, Qt::WaitCursor}, {Cursor::Hand, Qt::PointingHandCursor}, {Cursor::Sql, Qt::BusyCursor}};
  for (const auto& c : cases) {
    presenter.setCursor(c.cursor);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), c.shape);
  }
  presenter.setCursor(Cursor::Default);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(QtPresenterTest, ProcessMessagesRunsWaitingEvents) {
  QtPresenter presenter;
  bool ran = false;
  // A queued call runs only when events are processed, so `ran` shows that processMessages
  // dispatched it.
  QMetaObject::invokeMethod(qApp, [&] { ran = true; }, Qt::QueuedConnection);
  presenter.processMessages();
  EXPECT_TRUE(ran);
}

}  // namespace
