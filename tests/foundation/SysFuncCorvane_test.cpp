/*
 * Tests the work grids that sfcrv_InitSystem creates and sfcrv_GetParam's lookup over grdParams.
 * SetUp calls sfcrv_InitSystem before every test. addParam fills grdParams one parameter per row:
 * it uses the blank second row of a new grid first, then grows the grid by one row for each
 * further parameter.
 */
#include "foundation/SysFuncCorvane.h"

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

namespace {

class WorkGrids : public ::testing::Test {
 protected:
  void SetUp() override { sfcrv_InitSystem(); }

  // Writes code, number and value into columns 0, 1 and 3 of the last row (rowCount - 1), leaving
  // column 2 empty. A row is added only when that last row's code cell is already filled.
  void addParam(const std::string& code, const std::string& number, const std::string& value) {
    // The blank row 1 of a new grid is used first.
    int row = grdParams->rowCount() - 1;
    if (!grdParams->cell(0, row).empty()) {
      grdParams->setRowCount(row + 2);
      ++row;
    }
    grdParams->setCell(0, row, code);
    grdParams->setCell(1, row, number);
    grdParams->setCell(3, row, value);
  }
};

// Every grid starts with 2 rows: row 0 holds the captions and row 1 is blank in every column. The
// last check shows an empty grdParams yields an empty parameter.
TEST_F(WorkGrids, AreCreatedEmptyWithTheirCaptions) {
  struct Case {
    platform::TextGrid* grid;
    int cols;
    const char* first;
    const char* last;
  } cases[] = {
      {grdHQTriggers.get(), 15, "RecID", "Text3"},   {grdVATRate.get(), 5, "VATCode", "ToDate"},
      {grdPostGL.get(), 8, "GL.Acc.No", "Credit Amount"}, {grdParams.get(), 4, "ModCode", "ParamValue"},
      {grdAccess.get(), 4, "ModCode", "Access Name"}, {grdCRDAllocs.get(), 21, "Date", "TickBox"},
      {grdCRDBalAging.get(), 5, "AP", "Balance"},    {grdCCYTxans.get(), 10, "TillNo", "CCYAmount"},
      {grdEODDates.get(), 3, "RunDate", "Status"},    {grdOTLStats.get(), 3, " ", "Failed"},
      {grdRepAccess.get(), 3, "AccessLevel", "Allowed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    ASSERT_NE(c.grid, nullptr);
    EXPECT_EQ(c.grid->colCount(), c.cols);
    EXPECT_EQ(c.grid->rowCount(), 2);
    EXPECT_EQ(c.grid->cell(0, 0), c.first);
    EXPECT_EQ(c.grid->cell(c.cols - 1, 0), c.last);
    for (int col = 0; col < c.cols; ++col) EXPECT_EQ(c.grid->cell(col, 1), "");
  }
  EXPECT_EQ(sfcrv_GetParam("SYS", 211), "");
}

// Only the looked-up code has A to Z raised before it is compared with stored codes as they are.
// So a stored lower-case code is never found, and an accented capital must be given as stored. A
// leading blank is not ignored, the last of duplicate rows wins, a blank number matches 0 and a
// non-numeric number matches nothing.
TEST_F(WorkGrids, GetParamRaisesOnlyAToZAndTakesTheLastMatch) {
  addParam("SYS", "211", "http://rewards.test");
  addParam("sys", "212", "lower-case group");
  addParam("CO", "76", "first");
  addParam("CO", "76", "second");
  addParam("\xC3\x89T", "1", "accented");  // capital E acute
  addParam("BLANK", "", "number blank");
  addParam("BAD", "x1z", "number bad");

  struct Case {
    const char* code;
    std::int32_t number;
    const char* expected;
  } cases[] = {
      {"sys", 211, "http://rewards.test"},
      {"SYS", 211, "http://rewards.test"},
      {"SYS", 212, ""},
      {"sys", 212, ""},
      {" SYS", 211, ""},
      {"CO", 76, "second"},
      {"\xC3\xA9t", 1, ""},
      {"\xC3\x89t", 1, "accented"},
      {"BLANK", 0, "number blank"},
      {"BAD", 0, ""},
      {"CO", 77, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.code << " " << c.number);
    EXPECT_EQ(sfcrv_GetParam(c.code, c.number), c.expected);
  }
}

}  // namespace
