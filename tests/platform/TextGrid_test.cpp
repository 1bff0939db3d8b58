/*
 * Checks a text grid whose cells are addressed column first, then row. Resizing keeps the cells
 * still inside and empties the new ones, and reads outside the grid return empty while writes
 * outside throw std::out_of_range.
 */
#include "platform/grid/TextGrid.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(TextGrid, ResizingKeepsCellsInsideAndEmptiesNewOnes) {
  platform::TextGrid grid(2, 2);
  // Captions fill row 0.
  grid.setCaptions({"Company", "Branch"});
  grid.setCell(1, 1, "001");
  grid.setRowCount(5);
  grid.setColCount(3);
  EXPECT_EQ(grid.cell(0, 0), "Company");
  EXPECT_EQ(grid.cell(1, 1), "001");
  EXPECT_EQ(grid.cell(2, 4), "");
  // Shrinking discards row 1, so growing back shows it empty rather than restoring "001".
  grid.setRowCount(1);
  grid.setRowCount(2);
  EXPECT_EQ(grid.cell(1, 1), "");
}

TEST(TextGrid, ReadsOutsideAreEmptyWritesOutsideThrow) {
  platform::TextGrid grid(2, 2);
  EXPECT_EQ(grid.cell(5, 5), "");
  // A negative index also reads as empty.
  EXPECT_EQ(grid.cell(-1, 0), "");
  EXPECT_THROW(grid.setCell(2, 0, "x"), std::out_of_range);
  EXPECT_THROW(grid.setCell(0, 2, "x"), std::out_of_range);
  EXPECT_THROW(grid.setColWidth(3, 10), std::out_of_range);
}

}  // namespace
