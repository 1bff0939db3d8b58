#pragma once

#include <string>
#include <vector>

namespace platform {

// A table of text cells used as an in-memory table or behind a grid view.
// Row 0 holds the captions; cells are addressed column first, as (col, row).
class TextGrid {
 public:
  TextGrid() = default;
  TextGrid(int cols, int rows);

  int colCount() const { return static_cast<int>(columns_.size()); }
  int rowCount() const { return rows_; }

  // Changing a size keeps the cells that stay inside and empties the new ones.
  void setColCount(int cols);
  void setRowCount(int rows);

  // Reading outside the table gives an empty text; writing outside it throws
  // std::out_of_range.
  const std::string& cell(int col, int row) const;
  void setCell(int col, int row, std::string value);

  int colWidth(int col) const;
  void setColWidth(int col, int width);
  bool colHidden(int col) const;
  void setColHidden(int col, bool hidden);

  // Row colour as 0xRRGGBB, or -1 for the view's background.
  int rowColor(int row) const;
  void setRowColor(int row, int color);

  // Sets the captions of row 0, starting with column 0.
  void setCaptions(const std::vector<std::string>& captions);

 private:
  struct Column {
    int width = 64;
    bool hidden = false;
    std::vector<std::string> cells;
  };

  void checkInside(int col, int row) const;
  void checkColumn(int col) const;

  std::vector<Column> columns_;
  std::vector<int> rowColors_;
  int rows_ = 0;
};

}  // namespace platform
