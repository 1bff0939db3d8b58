/*
 * Checks the general helpers of SysFuncGlobal with table-driven cases: clock text, time and date
 * strings, code trimming, padding, number parsing and rounding, work folder creation, the start-up
 * state of the globals, grid clearing and cursor keywords. The raised helper turns an expected
 * exception into its message, so each case compares one string. testsupport::FixedClock and the
 * recording presenter stand in for the clock and the screen. Each table wraps its case in
 * SCOPED_TRACE, so a failing expectation names the input.
 */
#include "foundation/SysFuncGlobal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>

#include "platform/system/Errors.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Runs f and returns the text of the error it raised, or nothing.
template <typename Error>
std::optional<std::string> raised(const std::function<void()>& f) {
  // Only exceptions of type Error are caught here; any other type passes through and fails the
  // calling test.
  try {
    f();
  } catch (const Error& e) {
    return std::string(e.what());
  }
  // If f returns normally the result is nullopt, which never equals a message string, so a missing
  // throw fails the EXPECT_EQ.
  return std::nullopt;
}

TEST(SfgTime, WritesTwoDigitsAndDropsMilliseconds) {
  struct Case {
    int h, m, s, ms;
    const char* expected;
  } cases[] = {
      {14, 3, 7, 0, "14:03:07"},
      {9, 5, 0, 999, "09:05:00"},
      {23, 59, 59, 999, "23:59:59"},
      {0, 0, 0, 0, "00:00:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    // Two cases set 999 milliseconds to show they are cut off rather than rounded up: 09:05:00.999
    // still reads "09:05:00".
    testsupport::FixedClock clock(2025, 2, 16, c.h, c.m, c.s, c.ms);
    EXPECT_EQ(sfg_Time(), c.expected);
  }
}

TEST(SfgTimeToSec, ReadsPartsByPosition) {
  struct Case {
    const char* in;
    std::int32_t expected;
  } cases[] = {
      {"14:03:07", 50587}, {"9:05:07", 32707}, {"00:00:00", 0}, {"00:00:01", 1},
      {"23:59:59", 86399}, {"14:03", 50583},   {"", 0},          {"   ", 0},
      {"\t", 0},
  };
  // Parts split at the colons count as hours, minutes and seconds: "14:03:07" is 14*3600 + 3*60 +
  // 7 = 50587. A missing seconds part counts as zero, so "14:03" gives 50583. Empty or blank-only
  // input gives 0 without raising.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(sfg_TimeToSec(c.in), c.expected);
  }
}

TEST(SfgTimeToSec, RaisesOnPartsThatAreNoIntegers) {
  struct Case {
    const char* in;
    const char* error;
  } cases[] = {
      {"ab:cd:ef", "'ab' is not a valid integer value"},
      {"140307", "'' is not a valid integer value"},
      {":03:07", "'' is not a valid integer value"},
      {"14:03:07 ", "'7 ' is not a valid integer value"},
      {"14:0x:07", "'0x' is not a valid integer value"},
  };
  // The message quotes the part that could not be read; "140307" has no colon, so its minutes part
  // is empty and the quote is ''.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(raised<platform::ConversionError>([&] { sfg_TimeToSec(c.in); }), c.error);
  }
}

TEST(SfgTimeToSec, HugeHoursOverflowInsteadOfWrapping) {
  // 999999 hours times 3600 is 3599996400, above the int32 maximum of 2147483647, so the product
  // raises OverflowError instead of wrapping to a negative count.
  EXPECT_EQ(raised<platform::OverflowError>([] { sfg_TimeToSec("999999:00:00"); }), "Integer overflow");
}

TEST(SfgSTOD, InsertsSlashesWithoutChecking) {
  // Slashes are placed by position only, so short or empty input still gets both slashes.
  EXPECT_EQ(sfg_STOD("20250216"), "2025/02/16");
  EXPECT_EQ(sfg_STOD(""), "//");
  EXPECT_EQ(sfg_STOD("2025"), "2025//25");
}

TEST(SfgStripCode, CutsBeforeTheSeparator) {
  struct Case {
    const char* in;
    const char* sep;
    const char* keep;
    const char* expected;
  } cases[] = {
      {"123-01", "-", "Y", "123"},
      {"123-01", "-", "N", "123"},
      {" 12 34-5", "-", "Y", "12 34"},
      {" 12 34-5", "-", "N", "1234"},
      {" 12 34-5", "-", "n", "12 34"},
      {"-123", "-", "Y", ""},
      {"  4455 ", "-", "Y", "4455"},
      {"  4455 ", "", "Y", "4455"},
      {"12-34", "--", "Y", "12-34"},
      {"12\t3-4", "-", "N", "123"},
      {"caf\xC3\xA9-9", "-", "Y", "caf\xC3\xA9"},
      {"ab\xC3\xA9" "cd", "\xC3\xA9", "Y", "ab"},
  };
  // The code is the text before the first separator, trimmed at both ends. Only an upper-case "N"
  // also removes inner blanks and tabs; "n" keeps them like "Y". A separator that is empty or
  // absent keeps the whole trimmed text, and a leading separator leaves "". The last two cases cut
  // at bytes above 0x7F, including a separator made of such bytes.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(sfg_StripCode(c.in, c.sep, c.keep), c.expected);
  }
}

TEST(SfgStripCodeSpace, KeepsTheTextBeforeTheFirstBlank) {
  struct Case {
    const char* in;
    const char* expected;
  } cases[] = {
      {"2025/02/16 14:03:07", "2025/02/16"},
      {"2025/02/16", "2025/02/16"},
      {"\x01" "20\t25\r\n", "2025"},
      {" 2025/02/16", ""},
      {"", ""},
  };
  // The cut is at the first blank, so a leading blank gives "". In the third case the tab, CR, LF
  // and leading control byte are dropped, not taken as that blank, which leaves "2025".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(sfg_StripCodeSpace(c.in), c.expected);
  }
}

TEST(SfgPADL, FillsOnTheLeftAndNeverCuts) {
  struct Case {
    const char* in;
    const char* fill;
    std::int32_t len;
    const char* expected;
  } cases[] = {
      {"8", "0", 2, "08"},   {"41", "0", 2, "41"},    {"123", "0", 2, "123"}, {"", "0", 2, "00"},
      {"7", "0", 0, "7"},    {"7", "0", -5, "7"},     {"\xC3\xA9", "*", 3, "**\xC3\xA9"},
      {"1", "\xC3\xA9", 3, "\xC3\xA9\xC3\xA9" "1"},
  };
  // The result is never shorter than the input. A length of 0 or below returns the input
  // unchanged, and "123" to length 2 stays "123". The two-byte sequences count as one character,
  // both in the text and as the fill.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(sfg_PADL(c.in, c.fill, c.len), c.expected);
  }
}

TEST(SfgPADL, CountOverflowRaises) {
  const auto min = std::numeric_limits<std::int32_t>::min();
  // At INT32_MIN the fill count overflows int32. This raises OverflowError, unlike the other
  // negative lengths, which return the input.
  EXPECT_EQ(raised<platform::OverflowError>([&] { sfg_PADL("abc", "0", min); }), "Integer overflow");
}

TEST(SfgIsNumeric, ReadsOnlyDigitsPointsAndMinus) {
  struct Case {
    const char* in;
    double expected;
  } cases[] = {
      {"12", 12},     {"12.50", 12.5}, {"-3", -3},   {"0", 0},     {"", 0},      {"  ", 0},
      {" 12", 0},     {"12 ", 0},      {"+12", 0},   {"1,5", 0},   {"1e5", 0},   {"abc", 0},
      {".5", 0.5},    {"5.", 5},       {"-0.25", -0.25},
  };
  // A character other than digits, '.' and '-' (blank, '+', ',' or 'e') makes the result 0 rather
  // than an error, as do "" and blanks. A point at either end still parses: ".5" gives 0.5.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(sfg_IsNumeric(c.in), c.expected);
  }
}

TEST(SfgIsNumeric, RaisesOnAllowedCharactersThatMakeNoNumber) {
  // These inputs hold only allowed characters, so the 0 shortcut does not apply and the failed
  // conversion raises with the whole input quoted.
  for (const char* in : {"1.2.3", "12-3", "-", "--5", ".", "-."}) {
    SCOPED_TRACE(in);
    EXPECT_EQ(raised<platform::ConversionError>([&] { sfg_IsNumeric(in); }),
              "'" + std::string(in) + "' is not a valid floating point value");
  }
}

TEST(SfgRoundTo, RoundsInExtendedPrecisionHalvesToEven) {
  struct Case {
    double value;
    std::int32_t decimals;
    double expected;
  } cases[] = {
      {2.5, 0, 2},        {3.5, 0, 4},        {-2.5, 0, -2},      {0.125, 2, 0.12},
      {0.375, 2, 0.38},   {-0.125, 2, -0.12}, {2.675, 2, 2.67},   {0.015, 2, 0.01},
      {0.025, 2, 0.03},   {1.115, 2, 1.11},   {2.675, -2, 2.67},  {12.345678, 4, 12.3457},
      {100.0, 2, 100.0},  {1234.5, -1, 1234.5}, {0.0, 20, 0.0},
  };
  // Rounding is half-to-even on the stored binary value. 0.125 is exact, so it goes to 0.12, and
  // 0.375 goes to 0.38. 2.675 is stored just below its text, so it goes to 2.67. A negative count
  // acts like its magnitude: -2 also gives 2.67, and -1 keeps 1234.5.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " to " << c.decimals);
    EXPECT_EQ(sfg_RoundTo(c.value, c.decimals), c.expected);
  }
}

TEST(SfgRoundTo, MoreThanTwentyDecimalsIsARangeError) {
  // The limit is 20 decimals of either sign. INT32_MIN is included because negating it does not
  // fit in int32, yet it must still give the range error.
  for (std::int32_t d : {21, -21, std::numeric_limits<std::int32_t>::min()}) {
    SCOPED_TRACE(d);
    EXPECT_EQ(raised<platform::RangeError>([&] { sfg_RoundTo(1.5, d); }), "Range check error");
  }
}

// The working folders, in a temporary program folder.
class WorkFolders : public ::testing::Test {
 protected:
  // The folders sfg_MakeWorkFolders makes below the path it is given.
  static constexpr const char* kNames[] = {"TEMP", "SQL", "LOGS", "PDF", "Upgrades", "Session"};
  // A fresh temporary folder for each test; its path ends in a separator, which the concatenations
  // below rely on.
  testsupport::TempDir dir;
};

TEST_F(WorkFolders, CreatesTheMissingOnesAndLeavesThePresentOnes) {
  // TEMP is made first with a file inside, to show that an existing folder is neither recreated
  // nor emptied.
  fs::create_directory(dir.path() + "TEMP");
  std::ofstream(dir.path() + "TEMP/keep.txt") << "x";
  sfg_MakeWorkFolders(dir.path());
  for (const char* name : kNames) EXPECT_TRUE(fs::is_directory(dir.path() + name)) << name;
  EXPECT_TRUE(fs::exists(dir.path() + "TEMP/keep.txt"));

  // A second run over a complete set changes nothing.
  const auto before = fs::last_write_time(dir.path() + "SQL");
  sfg_MakeWorkFolders(dir.path());
  // An unchanged modification time on SQL shows the second run neither recreated it nor wrote into
  // it.
  EXPECT_EQ(fs::last_write_time(dir.path() + "SQL"), before);
}

TEST_F(WorkFolders, AFolderThatCannotBeCreatedIsPassedOver) {
  // A plain file in place of the program folder: no folder can be made below
  // it, whatever the user's rights.
  const std::string file = dir.path() + "program";
  std::ofstream(file) << "x";
  // Each failed creation must be passed over without an exception, so none of the six names
  // appears.
  EXPECT_NO_THROW(sfg_MakeWorkFolders(file + "/"));
  for (const char* name : kNames) EXPECT_FALSE(fs::exists(file + "/" + name)) << name;
}

TEST(InitGlobalVars, PreparesTheState) {
  gSQL.reset();
  gSvrName = "stale";
  gErrorLogMsg = "stale";
  // The stale values show that init resets these globals rather than keeping their earlier
  // contents.
  sfg_InitGlobalVars();

  ASSERT_FALSE(gEXEPath.empty());
  EXPECT_EQ(gEXEPath.back(), '/');
  // The resolved path of the running executable is split into gEXEPath, ending in '/', and
  // gEXEName.
  EXPECT_EQ(gEXEPath + gEXEName, fs::canonical("/proc/self/exe").string());
  EXPECT_EQ(gTempPath, gEXEPath + "TEMP/");
  EXPECT_EQ(gSQLPath, gEXEPath + "SQL/");
  for (const auto* connector : {&gDBConnector, &gCRVConnector, &gCmnConnector, &gLocConnector}) {
    EXPECT_EQ(*connector, "SQLOLEDB.1");
  }
  EXPECT_EQ(gSessionKEY, "Default");
  EXPECT_EQ(gRegFmt, "0");
  EXPECT_TRUE(gSvrName.empty());
  EXPECT_TRUE(gErrorLogMsg.empty());
  // gSQL was reset above, so a non-null gSQL here shows that init allocates the lists anew.
  ASSERT_TRUE(gSQL && gSQL2 && gEODLogs);
  EXPECT_TRUE(gSQL->empty());
  EXPECT_TRUE(gSQL2->empty());
  EXPECT_EQ(psReset, std::string("\x1D\x42\x00\x1B\x45\x00", 6));
  EXPECT_EQ(grdForms->cell(2, 0), "No. ");
  EXPECT_EQ(grdForms->rowCount(), 2);
  EXPECT_EQ(grdSelectionList->colWidth(2), 350);
  EXPECT_EQ(gVersion.empty(), false);
  // The SQL folder exists afterwards, so init also makes the work folders below gEXEPath.
  EXPECT_TRUE(fs::is_directory(gEXEPath + "SQL"));
}

}  // namespace

namespace {

// Builds a 3-column grid whose data cells hold col*100+row (column 2 of row 2 gives "202") and are
// coloured, so clearing shows in both text and colour.
platform::TextGrid filledGrid(int rows) {
  platform::TextGrid grid(3, rows);
  grid.setCaptions({"A", "B", "C"});
  for (int row = 1; row < rows; ++row) {
    for (int col = 0; col < 3; ++col) grid.setCell(col, row, std::to_string(col * 100 + row));
    grid.setRowColor(row, 0xFF0000);
  }
  return grid;
}

TEST(SfgClearGrid, WithoutTotalsRowEndsWithHeaderAndOneBlankRow) {
  auto grid = filledGrid(10);
  // Ten rows shrink to the header plus one empty row with its colour reset to -1, and the captions
  // stay.
  sfg_ClearGrid(grid, false, false);
  EXPECT_EQ(grid.rowCount(), 2);
  EXPECT_EQ(grid.cell(1, 0), "B");
  EXPECT_EQ(grid.cell(0, 1), "");
  EXPECT_EQ(grid.rowColor(1), -1);
}

TEST(SfgClearGrid, WithTotalsRowEmptiesTheNewTotalsRow) {
  auto grid = filledGrid(10);
  grid.setColHidden(2, true);
  // With the totals flag a third row is kept. With the footer flag off, every cell of rows 1 and 2
  // is emptied, hidden column 2 included.
  sfg_ClearGrid(grid, true, false);
  EXPECT_EQ(grid.rowCount(), 3);
  for (int col = 0; col < 3; ++col) {
    EXPECT_EQ(grid.cell(col, 1), "");
    EXPECT_EQ(grid.cell(col, 2), "");
  }

  // With the footer flag only the visible columns of the totals row are emptied.
  auto footer = filledGrid(3);
  footer.setColHidden(2, true);
  // The hidden column keeps "202" from the old row 2, so the footer flag limits the emptying of
  // the totals row to visible columns.
  sfg_ClearGrid(footer, true, true);
  EXPECT_EQ(footer.rowCount(), 3);
  EXPECT_EQ(footer.cell(0, 2), "");
  EXPECT_EQ(footer.cell(2, 2), "202");
}

TEST(SfgClearGrid, AGridWithOnlyItsHeaderRowGetsItsBlankRow) {
  platform::TextGrid grid(2, 1);
  grid.setCaptions({"A", "B"});
  EXPECT_NO_THROW(sfg_ClearGrid(grid, false, false));
  EXPECT_EQ(grid.rowCount(), 2);
  EXPECT_EQ(grid.cell(0, 0), "A");
}

TEST(SfgSetCursor, KeywordsInAnyCaseAndAlwaysAYield) {
  using platform::ui::Cursor;
  auto& presenter = testsupport::presenter();
  // Keywords match in any case. "Wait" and "" set no cursor, yet each of the six calls is counted
  // once in processed, so only four cursors are recorded against 6 yields.
  for (const char* keyword : {"busy", "RESET", "Hand", "sql", "Wait", ""}) sfg_SetCursor(keyword);
  EXPECT_EQ(presenter.cursors, (std::vector<Cursor>{Cursor::Busy, Cursor::Default, Cursor::Hand, Cursor::Sql}));
  EXPECT_EQ(presenter.processed, 6);
}

}  // namespace
