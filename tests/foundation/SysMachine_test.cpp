/*
 * Checks the machine-identity helpers of SysMachine. Pure formatters for adapter addresses, volume
 * serials, address lists and file versions get exact expectations. The live calls vary by machine,
 * so their answers are checked only for form, and failures reach the user through the recording
 * presenter.
 */
#include "foundation/SysMachine.h"

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

namespace {

using platform::machine::Adapter;
using platform::machine::FileVersion;
using platform::ui::RecordingPresenter;

TEST(SmForms, AdapterAddressIsUpperCaseHexJoinedByHyphens) {
  EXPECT_EQ(sm_FormatAdapterAddress({0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}), "00-1A-2B-3C-4D-5E");
  EXPECT_EQ(sm_FormatAdapterAddress({0xFF, 0xEE, 0x0D, 0x00, 0x01, 0xA0}), "FF-EE-0D-00-01-A0");
}

TEST(SmForms, FirstAdapterOrTheFailureTexts) {
  EXPECT_EQ(sm_FirstAdapterAddress({}), "MACAddress Not Found");
  // Only the first adapter is read. If it has no address the answer is "Mac NOT Found", even when
  // a later adapter has one, and an empty list gives "MACAddress Not Found".
  EXPECT_EQ(sm_FirstAdapterAddress({Adapter{"tun0", std::nullopt}, Adapter{"eth0", {{1, 2, 3, 4, 5, 6}}}}),
            "Mac NOT Found");
  EXPECT_EQ(sm_FirstAdapterAddress({Adapter{"eth0", {{1, 2, 3, 4, 5, 6}}}}), "01-02-03-04-05-06");
}

TEST(SmForms, VolumeSerialIsEightHexDigitsHighHalfFirst) {
  EXPECT_EQ(sm_FormatSerial(0x0A1B2C3D), "0A1B2C3D");
  EXPECT_EQ(sm_FormatSerial(1), "00000001");
  EXPECT_EQ(sm_FormatSerial(0xFFFFFFFF), "FFFFFFFF");
}

TEST(SmForms, LastOfAtMostElevenAddresses) {
  EXPECT_EQ(sm_LastAddress({}), "");
  EXPECT_EQ(sm_LastAddress({"10.0.0.5", "192.168.1.7"}), "192.168.1.7");
  std::vector<std::string> many;
  for (int i = 0; i < 13; ++i) many.push_back("10.0.0." + std::to_string(i));
  EXPECT_EQ(sm_LastAddress(many), "10.0.0.10");
}

TEST(SmForms, VersionPadsWeekAndDayToTwoDigits) {
  struct Case {
    FileVersion version;
    const char* expected;
  } cases[] = {
      {{14, 8, 41, 0}, "14.08.41"},
      {{2, 0, 5, 17}, "2.00.05"},
      {{3, 123, 7, 9}, "3.123.07"},
  };
  // The major part is unpadded. The second and third parts are padded to two digits but never cut
  // (123 stays), and the fourth part is dropped.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(sm_FormatVersion(c.version), c.expected);
  }
  EXPECT_TRUE(testsupport::presenter().shown.empty());
}

TEST(SmForms, MissingVersionShowsTheFailureAndGivesZeros) {
  EXPECT_EQ(sm_FormatVersion(std::nullopt), "0.0.0");
  auto& shown = testsupport::presenter().shown;
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, RecordingPresenter::Kind::MessageDialog);
  EXPECT_EQ(shown[0].messageKind, platform::ui::MessageKind::Error);
  EXPECT_EQ(shown[0].text, "Get Program Version FAILED");
}

TEST(SmMachine, AnswersInTheirForms) {
  EXPECT_LE(sm_GetPCName().size(), 20u);
  EXPECT_EQ(sm_Version(), "26.50.06");

  const std::string mac = sm_GetMACAddress();
  // Either failure text can come back on a machine without a usable adapter. Otherwise six hex
  // pairs and five hyphens make 17 characters.
  if (mac != "MACAddress Not Found" && mac != "Mac NOT Found") {
    EXPECT_EQ(mac.size(), 17u);
    EXPECT_EQ(mac.find_first_not_of("0123456789ABCDEF-"), std::string::npos) << mac;
  }
  const std::string serial = sm_GetSerialID();
  if (!serial.empty()) {
    EXPECT_EQ(serial.size(), 8u);
    EXPECT_EQ(serial.find_first_not_of("0123456789ABCDEF"), std::string::npos) << serial;
  }
}

TEST(SmMachine, SerialOfAMissingDriveRootIsEmpty) {
  testsupport::TempDir dir;
  // Points the drive root the serial is read from at a folder that does not exist, so the lookup
  // fails and returns "".
  setenv("CORVANE_DRIVE_C", (dir.path() + "missing").c_str(), 1);
  EXPECT_EQ(sm_GetSerialID(), "");
  unsetenv("CORVANE_DRIVE_C");
}

}  // namespace
