/*
 * Tests TfrmCMN001, the modal system-error window. The tests check how fields reach its controls
 * when shown, how its height and suggestion panel follow showComments, which keys close it, and
 * how a report goes from sfg_ErrorDlg through a non-headless QtPresenter to ShowReport. whenShown
 * arms a check that runs once the modal window appears; the check has to close the window, or a
 * failure is recorded and Close is clicked for it.
 */
#include "foundation/ui/CMN001.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <functional>

#include "foundation/SysFuncGlobal.h"
#include "platform/ui/qt/QtPresenter.h"
#include "tests/support/QtTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

class SystemErrorWindow : public ::testing::Test {
 protected:
  // Widgets need a QApplication, so one is ensured once before any test in the suite.
  static void SetUpTestSuite() { testsupport::ensureQApplication(); }

  // Runs act on the system-error window once it is open modally.
  static void whenShown(std::function<void(TfrmCMN001*)> act) {
    // ShowReport does not return until the modal window closes, so checks run from inside, after
    // the window appears.
    testsupport::whenModal<TfrmCMN001>([act](TfrmCMN001* window) {
      // Keys reach the shortcuts of the active window only.
      window->activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(window));
      act(window);
      // Clicking Close when act left the window open lets the modal call return instead of leaving
      // the test waiting.
      if (window->isVisible()) {
        ADD_FAILURE() << "the window is still open";
        window->btnClose->click();
      }
    });
  }

  static platform::ui::ErrorReport report(bool withComments) {
    platform::ui::ErrorReport r;
    r.errorNo = "999999";
    r.message = "\rDatabase Connection Error:\rno such file";
    // Without comments the comment text is only a carriage return and showComments is false.
    r.comment = withComments ? "\rRun Setup.\r\r Check the Host" : "\r";
    r.prgName = "DataCRV";
    r.routine = "ConnectDB_CRV";
    r.logMsg = "see log";
    r.version = "26.50.6";
    r.showComments = withComments;
    return r;
  }
};

TEST_F(SystemErrorWindow, FieldsReachTheControlsWhenShown) {
  TfrmCMN001 window;
  // Carriage returns in these fields appear as line feeds in the text controls, while labels show
  // their text unchanged.
  window.xMessage = "\rConnection to the Database FAILED\r\r Database Name : CRV";
  window.xComment = "\rsuggestion";
  window.xPrgName = "DataCRV";
  window.xRoutine = "ConnectDB_CRV";
  window.xErrorNo = "&12";
  window.xLogMsg = "log text";
  window.xVersion = "26.50.6";
  window.show();

  EXPECT_EQ(window.windowTitle(), "System Error");
  EXPECT_EQ(window.edMessage->toPlainText(), "\nConnection to the Database FAILED\n\n Database Name : CRV");
  EXPECT_EQ(window.memComment->toPlainText(), "\nsuggestion");
  EXPECT_EQ(window.lblErrorNo->text(), "&12");
  EXPECT_EQ(window.lblPrgName->text(), "DataCRV");
  EXPECT_EQ(window.lblRoutine->text(), "ConnectDB_CRV");
  EXPECT_EQ(window.lblLogMsg->text(), "log text");
  // The three status panels hold the form code, "Version : " followed by xVersion, and the title.
  EXPECT_EQ(window.StatusPanels[0]->text(), "CMN001");
  EXPECT_EQ(window.StatusPanels[1]->text(), "Version : 26.50.6");
  EXPECT_EQ(window.StatusPanels[2]->text(), "System Error");
  EXPECT_EQ(window.cxLabel1->text(), "Suggestions / Solutions");
  EXPECT_TRUE(window.edMessage->isReadOnly());
  EXPECT_TRUE(window.memComment->isReadOnly());
  EXPECT_EQ(window.btnClose->text(), "Close");

  window.btnClose->click();
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(window.result(), QDialog::Accepted);
}

TEST_F(SystemErrorWindow, WithoutSuggestionTheAreaIsHiddenAndTheWindow320High) {
  struct Case {
    bool withComments;
    int height;
  } cases[] = {{false, 320}, {true, 411}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.withComments);
    bool seen = false;
    whenShown([&](TfrmCMN001* window) {
      seen = true;
      EXPECT_EQ(window->height(), c.height);
      EXPECT_EQ(window->pnlComments->isVisible(), c.withComments);
      EXPECT_TRUE(window->edMessage->isVisible());
      EXPECT_TRUE(window->pnlCodes->isVisible());
      EXPECT_TRUE(window->btnClose->isVisible());
      EXPECT_EQ(window->lblLogMsg->text(), "see log");
      QTest::keyClick(window, Qt::Key_Return);
    });
    TfrmCMN001::ShowReport(report(c.withComments));
    EXPECT_TRUE(seen);
  }
}

TEST_F(SystemErrorWindow, OnlyCloseAndEnterCloseIt) {
  bool seen = false;
  whenShown([&](TfrmCMN001* window) {
    seen = true;
    // Escape leaves the window open, while keypad Enter closes it even when focus is in the
    // suggestion memo, which is a text control.
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible());
    // Enter closes from the suggestion memo as well.
    window->memComment->setFocus();
    QTest::keyClick(window->memComment, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_FALSE(window->isVisible());
  });
  TfrmCMN001::ShowReport(report(true));
  EXPECT_TRUE(seen);
}

TEST_F(SystemErrorWindow, ErrorReportReachesTheWindowThroughTheQtPresenter) {
  platform::ui::QtPresenter screen;
  // A non-headless QtPresenter routes error reports to TfrmCMN001::ShowReport. The test presenter
  // is set back afterwards so later tests record again.
  screen.setHeadless(false);
  screen.setErrorReportWindow(&TfrmCMN001::ShowReport);
  platform::ui::setPresenter(&screen);

  gVersion = "26.50.6";
  gErrorComment = "Run Setup.";
  gErrorMsg = "previous failure";
  bool seen = false;
  whenShown([&](TfrmCMN001* window) {
    seen = true;
    EXPECT_EQ(window->lblErrorNo->text(), "999992");
    EXPECT_EQ(window->edMessage->toPlainText(), "\nConnection to the Common Database FAILED");
    EXPECT_EQ(window->memComment->toPlainText(), "\nRun Setup.");
    EXPECT_EQ(window->lblPrgName->text(), "DataCMN");
    EXPECT_EQ(window->lblRoutine->text(), "ConnectDB_Common");
    EXPECT_EQ(window->StatusPanels[1]->text(), "Version : 26.50.6");
    EXPECT_TRUE(window->pnlComments->isVisible());
    window->btnClose->click();
  });
  // sfg_ErrorDlg adds gVersion and gErrorComment to the report and shows it with the comments
  // panel. Afterwards it empties gErrorMsg and gErrorComment.
  sfg_ErrorDlg("999992", "Connection to the Common Database FAILED", "DataCMN", "ConnectDB_Common");
  platform::ui::setPresenter(&testsupport::presenter());

  EXPECT_TRUE(seen);
  EXPECT_EQ(gErrorMsg, "");
  EXPECT_EQ(gErrorComment, "");
}

}  // namespace
