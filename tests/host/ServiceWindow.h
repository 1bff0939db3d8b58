#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "foundation/DataModules.h"
#include "foundation/SysFuncGlobal.h"
#include "host/MAIN000.h"
#include "platform/system/Files.h"
#include "tests/host/ServiceSite.h"
#include "tests/support/QtTestSupport.h"
#include "tests/support/TestSupport.h"

namespace hosttest {

// The name under which the running test program looks up its version record.
inline std::string testProgramName() {
  const std::string exe = platform::files::executablePath();
  return exe.substr(exe.rfind('/') + 1);
}

// The real service window, offscreen, over a ServiceSite, at 2025/02/16
// 09:00:00, with no pause between the stores.
class ServiceWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testsupport::ensureQApplication(); }

  void SetUp() override {
    site.recordVersion(testProgramName(), "1.00.00");
    window = std::make_unique<TfrmMAIN000>();
    CreateDataModules();
  }

  void TearDown() override {
    window.reset();
    FreeDataModules();
    unsetenv("CORVANE_START_TIME");
    unsetenv("CORVANE_END_TIME");
    gErrorMsg.clear();
    sfg_ClearSQL();
  }

  // Shows the window and waits until start-up has ended one way or the other.
  void startUp() {
    window->show();
    EXPECT_TRUE(QTest::qWaitFor([this] { return window->MainTimer->enabled() || window->closed(); }, 5000));
  }

  // The log's lines without their kind, direction and time.
  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const auto& line : lines()) {
      const auto mark = line.find("]  ");
      out.push_back(mark == std::string::npos ? line : line.substr(mark + 3));
    }
    return out;
  }

  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    const QString textOfLog = window->memNotes->toPlainText();
    if (textOfLog.isEmpty()) return out;
    for (const auto& line : textOfLog.split(QLatin1Char('\n'))) out.push_back(line.toStdString());
    return out;
  }

  bool logHas(const std::string& message) const {
    for (const auto& m : messages()) {
      if (m == message) return true;
    }
    return false;
  }

  // What was shown, one text per dialog: the report's code and message, or the box's text.
  static std::vector<std::string> shown() {
    std::vector<std::string> out;
    for (const auto& s : testsupport::presenter().shown) {
      using Kind = platform::ui::RecordingPresenter::Kind;
      out.push_back(s.kind == Kind::ErrorReport ? s.report.errorNo + " " + s.report.message : s.text);
    }
    return out;
  }

  testsupport::FixedClock clock{2025, 2, 16, 9, 0, 0};
  testsupport::InstantPauses pauses;
  ServiceSite site;
  std::unique_ptr<TfrmMAIN000> window;
};

}  // namespace hosttest
