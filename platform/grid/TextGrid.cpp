/*
 * Keeps the grid column by column: each column holds its width, hidden flag and one cell per row,
 * while the row count and the row colours sit beside the columns. Both resize methods keep every
 * column's cell list exactly rows_ long. Reads outside the grid give defaults, and writes outside
 * it throw.
 */
#include "platform/grid/TextGrid.h"

#include <stdexcept>

namespace platform {

TextGrid::TextGrid(int cols, int rows) {
  // Columns are built first while rows_ is still 0, so they start with no cells; setRowCount then
  // grows every column to the row count.
  setColCount(cols);
  setRowCount(rows);
}

void TextGrid::setColCount(int cols) {
  // A negative count is treated as zero rather than rejected.
  if (cols < 0) cols = 0;
  columns_.resize(static_cast<std::size_t>(cols));
  for (auto& c : columns_) c.cells.resize(static_cast<std::size_t>(rows_));
}

void TextGrid::setRowCount(int rows) {
  if (rows < 0) rows = 0;
  rows_ = rows;
  for (auto& c : columns_) c.cells.resize(static_cast<std::size_t>(rows_));
  // Added rows start at -1, the view's background, and shrinking drops the colours of removed
  // rows.
  rowColors_.resize(static_cast<std::size_t>(rows_), -1);
}

const std::string& TextGrid::cell(int col, int row) const {
  // Static so the returned reference stays valid after the call returns.
  static const std::string empty;
  if (col < 0 || row < 0 || col >= colCount() || row >= rows_) return empty;
  return columns_[static_cast<std::size_t>(col)].cells[static_cast<std::size_t>(row)];
}

void TextGrid::checkInside(int col, int row) const {
  if (col < 0 || row < 0 || col >= colCount() || row >= rows_) {
    throw std::out_of_range("Grid index out of range: column " + std::to_string(col) + ", row " +
                            std::to_string(row));
  }
}

void TextGrid::setCell(int col, int row, std::string value) {
  checkInside(col, row);
  columns_[static_cast<std::size_t>(col)].cells[static_cast<std::size_t>(row)] = std::move(value);
}

int TextGrid::colWidth(int col) const {
  return col >= 0 && col < colCount() ? columns_[static_cast<std::size_t>(col)].width : 0;
}

void TextGrid::checkColumn(int col) const {
  if (col < 0 || col >= colCount()) throw std::out_of_range("Grid column out of range: " + std::to_string(col));
}

void TextGrid::setColWidth(int col, int width) {
  checkColumn(col);
  columns_[static_cast<std::size_t>(col)].width = width;
}

bool TextGrid::colHidden(int col) const {
  return col >= 0 && col < colCount() && columns_[static_cast<std::size_t>(col)].hidden;
}

void TextGrid::setColHidden(int col, bool hidden) {
  checkColumn(col);
  columns_[static_cast<std::size_t>(col)].hidden = hidden;
}

int TextGrid::rowColor(int row) const {
  return row >= 0 && row < rows_ ? rowColors_[static_cast<std::size_t>(row)] : -1;
}

void TextGrid::setRowColor(int row, int color) {
  if (row < 0 || row >= rows_) throw std::out_of_range("Grid row out of range: " + std::to_string(row));
  rowColors_[static_cast<std::size_t>(row)] = color;
}

void TextGrid::setCaptions(const std::vector<std::string>& captions) {
  // With more captions than columns, or with no rows, setCell throws at the first index outside
  // the grid, after the earlier captions are already written.
  for (std::size_t i = 0; i < captions.size(); ++i) setCell(static_cast<int>(i), 0, captions[i]);
}

}  // namespace platform
