#include "platform/ui/qt/Controls.h"

#include <QAbstractTableModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>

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
