#include "platform/ui/qt/Controls.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>

#include <functional>
#include <map>
#include <memory>

#include "tests/support/QtTestSupport.h"

namespace {

using platform::ui::TLogView;

// The region each watched widget has painted.
class PaintLog : public QObject {
 public:
  explicit PaintLog(std::initializer_list<QWidget*> widgets) {
    for (QWidget* w : widgets) {
      painted_[w];
      w->installEventFilter(this);
    }
  }

  QRegion painted(QWidget* w) const { return painted_.at(w); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      painted_[static_cast<QWidget*>(watched)] += static_cast<QPaintEvent*>(event)->region();
    }
    return false;
  }

 private:
  std::map<QWidget*, QRegion> painted_;
};

// A log view in a window of its own, which paints as on a display.
class LogView : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testsupport::ensureQApplication(); }

  // Shows a new view, drawn in the named style (the application's when empty).
  void open(const QString& styleName = {}) {
    view = std::make_unique<TLogView>();
    if (!styleName.isEmpty()) {
      style.reset(QStyleFactory::create(styleName));
      ASSERT_NE(style, nullptr) << styleName.toStdString();
      // A widget's style does not pass to its children.
      const std::initializer_list<QWidget*> parts = {view.get(), view->verticalScrollBar(), view->horizontalScrollBar()};
      for (QWidget* w : parts) w->setStyle(style.get());
    }
    lines = 0;
    view->resize(420, 240);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
  }

  // Adds a line as the service does: appended, then the window's events handled.
  void add(const QString& line) {
    view->appendPlainText(line);
    QCoreApplication::processEvents();
  }

  // Adds count lines of the given width; after each, what is on the screen
  // (the window's backing store) must be the view painted whole.
  void addChecked(int count, int width = 40) {
    for (int i = 0; i < count; ++i) {
      add(QString::number(++lines).leftJustified(width, QLatin1Char('.')));
      const QImage shown = view->screen()->grabWindow(view->winId()).toImage().convertToFormat(QImage::Format_RGB32);
      const QImage whole = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
      ASSERT_EQ(shown.size(), whole.size());
      const QRect stale = difference(shown, whole);
      ASSERT_TRUE(stale.isEmpty()) << "after line " << lines << " the screen differs at (" << stale.x() << ", "
                                   << stale.y() << ") " << stale.width() << "x" << stale.height();
    }
  }

  static QRect difference(const QImage& a, const QImage& b) {
    QRect out;
    for (int y = 0; y < a.height(); ++y) {
      for (int x = 0; x < a.width(); ++x) {
        if (a.pixel(x, y) != b.pixel(x, y)) out |= QRect(x, y, 1, 1);
      }
    }
    return out;
  }

  std::unique_ptr<QStyle> style;  // declared first: it outlives the view that uses it
  std::unique_ptr<TLogView> view;
  int lines = 0;
};

TEST_F(LogView, ShowsAfterEveryLineWhatAWholeRepaintShows) {
  const struct Step {
    const char* what;
    std::function<void(QScrollBar* bar)> act;
  } steps[] = {
      {"until the view scrolls, and on", [&](QScrollBar*) { addChecked(60); }},
      {"lines wider than the view", [&](QScrollBar*) { addChecked(3, 120); }},
      {"scrolled to the top while lines are added", [&](QScrollBar* bar) {
         bar->setValue(0);
         addChecked(5);
       }},
      {"scrolled to the middle", [&](QScrollBar* bar) {
         bar->setValue(bar->maximum() / 2);
         addChecked(5);
       }},
      {"back at the bottom", [&](QScrollBar* bar) {
         bar->setValue(bar->maximum());
         addChecked(20);
       }},
      {"resized", [&](QScrollBar*) {
         view->resize(360, 300);
         addChecked(20);
       }},
  };
  // Fusion draws a bar the same whether it can scroll or not; Windows draws
  // one that cannot as disabled.
  for (const char* styleName : {"Fusion", "Windows"}) {
    SCOPED_TRACE(styleName);
    open(QString::fromLatin1(styleName));
    for (const auto& step : steps) {
      SCOPED_TRACE(step.what);
      step.act(view->verticalScrollBar());
      if (HasFatalFailure()) return;
    }
  }
}

TEST_F(LogView, ALineRepaintsTheNewTextAndTheSliderOnly) {
  open();
  for (int i = 0; i < 200; ++i) add(QStringLiteral("earlier line %1").arg(i));
  QScrollBar* vertical = view->verticalScrollBar();
  QScrollBar* horizontal = view->horizontalScrollBar();
  QWidget* viewport = view->viewport();
  PaintLog log{view.get(), viewport, vertical, vertical->parentWidget(), horizontal, horizontal->parentWidget()};

  add(QStringLiteral("the new line"));

  // Nothing behind the scroll bars, and nothing of the bar that did not change.
  EXPECT_TRUE(log.painted(view.get()).isEmpty());
  EXPECT_TRUE(log.painted(vertical->parentWidget()).isEmpty());
  EXPECT_TRUE(log.painted(horizontal->parentWidget()).isEmpty());
  EXPECT_TRUE(log.painted(horizontal).isEmpty());
  // A strip at the bottom of the text, a short piece of the vertical bar.
  EXPECT_FALSE(log.painted(viewport).isEmpty());
  EXPECT_LT(log.painted(viewport).boundingRect().height(), viewport->height() / 3);
  EXPECT_FALSE(log.painted(vertical).isEmpty());
  EXPECT_LT(log.painted(vertical).boundingRect().height(), vertical->height() / 3);
}

}  // namespace
