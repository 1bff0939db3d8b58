/*
 * Runs the Google Test suite with the shared recording presenter installed, and uses an event
 * listener to reset that presenter and the clock before every test.
 */
#include <gtest/gtest.h>

#include "platform/system/Clock.h"
#include "platform/ui/Presenter.h"
#include "tests/support/TestSupport.h"

namespace {

// Every test starts with an empty recording presenter and the machine's clock.
class Reset : public ::testing::EmptyTestEventListener {
  // Dropping both callbacks keeps a hook set by one test from firing in the next.
  void OnTestStart(const ::testing::TestInfo&) override {
    testsupport::presenter().clear();
    testsupport::presenter().onProcessMessages = nullptr;
    testsupport::presenter().onShow = nullptr;
    platform::setClock({});
  }
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  platform::ui::setPresenter(&testsupport::presenter());
  ::testing::UnitTest::GetInstance()->listeners().Append(new Reset);
  return RUN_ALL_TESTS();
}
