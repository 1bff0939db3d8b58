#pragma once

#include <QPlainTextEdit>
#include <QTableView>
#include <QTimer>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <vector>

#include "platform/grid/TextGrid.h"

class QLabel;
class QPainter;
class QRect;

namespace platform::ui {

// The window's timer: while enabled it calls OnTimer every interval
// milliseconds. An interval of 0 never ticks.
class TTimer : public QObject {
 public:
  explicit TTimer(QObject* parent = nullptr);

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  int interval() const { return interval_; }
  // True while a tick is due: enabled with an interval above 0.
  bool active() const { return timer_.isActive(); }
  // Changing the interval of an enabled timer starts its countdown again.
  void setInterval(int milliseconds);

  std::function<void()> OnTimer;

 private:
  void restart();

  QTimer timer_;
  bool enabled_ = false;
  int interval_ = 1000;
};

// A read-only table view of a TextGrid: row 0 gives the column headers,
// rows 1 on are the rows of the view.
class TStringGrid : public QTableView {
 public:
  TStringGrid(int cols, int rows, QWidget* parent = nullptr);
  ~TStringGrid() override;

  platform::TextGrid& cells() { return cells_; }
  const platform::TextGrid& cells() const { return cells_; }
  // Shows the cells and column widths as they are now.
  void refresh();

 private:
  class Model;
  platform::TextGrid cells_;
  Model* model_;
};

// A read-only running log of one-line entries with both scroll bars always
// shown. A line added at the end repaints only what it changes on screen:
// the lines scrolled into view and the vertical scroll bar's slider.
class TLogView : public QPlainTextEdit {
 public:
  explicit TLogView(QWidget* parent = nullptr);

 private:
  class ScrollBar;
};

// A status bar of fixed panels side by side. An owner-drawn panel is
// painted by OnDrawPanel, given the panel's index; the others show their text.
class TStatusBar : public QWidget {
 public:
  enum class PanelStyle { Text, HTMLText, OwnerDraw };

  TStatusBar(int panelCount, QWidget* parent = nullptr);

  int panelCount() const { return static_cast<int>(panels_.size()); }
  QLabel* panel(int index) const { return panels_.at(static_cast<std::size_t>(index)); }
  void setPanelStyle(int index, PanelStyle style);

  std::function<void(TStatusBar* StatusBar, QPainter& Canvas, int PanelIndex, const QRect& Rect)> OnDrawPanel;

 private:
  class PanelLabel;
  std::vector<QLabel*> panels_;
};

}  // namespace platform::ui
