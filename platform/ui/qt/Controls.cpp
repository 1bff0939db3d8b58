#include "platform/ui/qt/Controls.h"

#include <QAbstractTableModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionSlider>

namespace platform::ui {

// TTimer

TTimer::TTimer(QObject* parent) : QObject(parent) {
  QObject::connect(&timer_, &QTimer::timeout, this, [this] {
    if (OnTimer) OnTimer();
  });
}

void TTimer::setEnabled(bool enabled) {
  enabled_ = enabled;
  restart();
}

void TTimer::setInterval(int milliseconds) {
  interval_ = milliseconds;
  restart();
}

void TTimer::restart() {
  timer_.stop();
  if (enabled_ && interval_ > 0) timer_.start(interval_);
}

// TStringGrid

class TStringGrid::Model : public QAbstractTableModel {
 public:
  explicit Model(const platform::TextGrid& cells, QObject* parent) : QAbstractTableModel(parent), cells_(cells) {}

  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : qMax(0, cells_.rowCount() - 1);
  }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : cells_.colCount(); }

  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    return QString::fromStdString(cells_.cell(index.column(), index.row() + 1));
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return QString::fromStdString(cells_.cell(section, 0));
  }

  void reload() {
    beginResetModel();
    endResetModel();
  }

 private:
  const platform::TextGrid& cells_;
};

TStringGrid::TStringGrid(int cols, int rows, QWidget* parent)
    : QTableView(parent), cells_(cols, rows), model_(new Model(cells_, this)) {
  setModel(model_);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  verticalHeader()->hide();
  horizontalHeader()->setStretchLastSection(false);
  refresh();
}

TStringGrid::~TStringGrid() = default;

void TStringGrid::refresh() {
  model_->reload();
  for (int col = 0; col < cells_.colCount(); ++col) {
    setColumnWidth(col, cells_.colWidth(col));
    setColumnHidden(col, cells_.colHidden(col));
  }
}

// TLogView

// A scroll bar that fills its background and, when its range, page step or
// value change, repaints only where the slider was and where it is now: the
// rest of the bar looks the same wherever the slider is. Only when it starts
// or stops having a range to scroll is it repainted whole (a style may draw a
// bar that cannot scroll as disabled).
class TLogView::ScrollBar : public QScrollBar {
 public:
  explicit ScrollBar(Qt::Orientation orientation) : QScrollBar(orientation) { setAutoFillBackground(true); }

 protected:
  void sliderChange(SliderChange change) override {
    const QRect slider = sliderRect();
    if (change == SliderOrientationChange || scrolls() != shownScrolls_) {
      update();
    } else if (slider != shownSlider_) {
      // The style may draw the slider's outline just outside its rectangle.
      update(slider.united(shownSlider_).adjusted(-2, -2, 2, 2));
    }
  }

  void paintEvent(QPaintEvent* event) override {
    QScrollBar::paintEvent(event);
    shownSlider_ = sliderRect();
    shownScrolls_ = scrolls();
  }

 private:
  bool scrolls() const { return minimum() < maximum(); }

  QRect sliderRect() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
  }

  // The slider as last painted, and whether the bar could scroll then.
  QRect shownSlider_;
  bool shownScrolls_ = false;
};

TLogView::TLogView(QWidget* parent) : QPlainTextEdit(parent) {
  setReadOnly(true);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBar(new ScrollBar(Qt::Vertical));
  setHorizontalScrollBar(new ScrollBar(Qt::Horizontal));
  // The view lays its scroll bars out again after every change of their
  // range, raising both, which swaps their stacking order and repaints both
  // whole; with both always on, a range change never changes that layout.
  for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()}) {
    disconnect(bar, &QScrollBar::rangeChanged, this, nullptr);
  }
}

// TStatusBar

class TStatusBar::PanelLabel : public QLabel {
 public:
  PanelLabel(TStatusBar* bar, int index) : QLabel(bar), bar_(bar), index_(index) {}

  PanelStyle style = PanelStyle::Text;

 protected:
  void paintEvent(QPaintEvent* event) override {
    if (style != PanelStyle::OwnerDraw || !bar_->OnDrawPanel) {
      QLabel::paintEvent(event);
      return;
    }
    QPainter canvas(this);
    canvas.setBackground(palette().color(QPalette::Window));
    canvas.setPen(palette().color(QPalette::WindowText));
    bar_->OnDrawPanel(bar_, canvas, index_, rect());
  }

 private:
  TStatusBar* bar_;
  int index_;
};

TStatusBar::TStatusBar(int panelCount, QWidget* parent) : QWidget(parent) {
  setFixedHeight(22);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  for (int i = 0; i < panelCount; ++i) {
    auto* label = new PanelLabel(this, i);
    label->setAlignment(Qt::AlignCenter);
    label->setFrameShape(QFrame::StyledPanel);
    label->setTextFormat(Qt::PlainText);
    panels_.push_back(label);
    layout->addWidget(label);
  }
  layout->addStretch(1);
}

void TStatusBar::setPanelStyle(int index, PanelStyle style) {
  auto* label = static_cast<PanelLabel*>(panel(index));
  label->style = style;
  label->setTextFormat(style == PanelStyle::HTMLText ? Qt::RichText : Qt::PlainText);
  label->update();
}

}  // namespace platform::ui
