#include "foundation/ui/StatusBarDisplay.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "foundation/SysFuncGlobal.h"
#include "foundation/ui/MainImages.h"
#include "tests/support/QtTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

class StatusPanel : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testsupport::ensureQApplication(); }

  void TearDown() override {
    for (auto& s : gStatusType) s.clear();
    for (auto& s : gStatusMsg) s.clear();
  }

  // Paints one 200 x 20 panel on a white canvas with a grey pen.
  QImage paint(TStatusPanel panel) {
    QImage image(200, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setBackground(QColor(10, 20, 30));
    painter.setPen(QColor(128, 128, 128));
    sfg_StatusBarDisplay(painter, panel, QRect(0, 0, 200, 20));
    return image;
  }

  // A pixel right of the picture and below the text.
  static QColor fill(const QImage& image) { return image.pixelColor(190, 18); }
};

TEST_F(StatusPanel, KindsColourTheirSlot) {
  struct Case {
    const char* kind;
    QColor background;
  } cases[] = {
      {"Msg", QColor(213, 255, 213)},   {"Info", QColor(255, 243, 159)}, {"Error", QColor(255, 0, 0)},
      {"Warn", QColor(255, 255, 0)},    {"Alert", QColor(255, 166, 166)},
      {"error", QColor(10, 20, 30)},  // not a listed kind: the canvas's own background
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    gStatusType[1] = c.kind;
    EXPECT_EQ(fill(paint({1, false})), c.background);
  }
}

TEST_F(StatusPanel, ErrorTextIsWhiteAndStartsThirtyPixelsIn) {
  gStatusType[1] = "Error";
  gStatusMsg[1] = "Connection lost";
  const QImage image = paint({1, false});
  // The picture covers x 6 to 21; the text starts at 30.
  int firstTextX = -1;
  for (int x = 22; x < 200 && firstTextX < 0; ++x) {
    for (int y = 0; y < 20; ++y) {
      if (image.pixelColor(x, y).green() > 100) {  // white ink on the red fill
        firstTextX = x;
        break;
      }
    }
  }
  EXPECT_GE(firstTextX, 30);
  EXPECT_LT(firstTextX, 40);
  // The error picture stands at 6 pixels from the left edge.
  const QImage picture = MainImage(72).toImage();
  EXPECT_EQ(image.pixelColor(6 + 8, 2 + 2), picture.pixelColor(8, 2));
}

TEST_F(StatusPanel, ButtonInFirstPlaceMovesTheSlots) {
  gStatusType[1] = "Error";
  EXPECT_EQ(fill(paint({2, true})), QColor(255, 0, 0));
  // Panel 1 then carries no slot: only the neutral picture on the untouched canvas.
  const QImage first = paint({1, true});
  EXPECT_EQ(fill(first), QColor(Qt::white));
  EXPECT_EQ(first.pixelColor(6 + 8, 2 + 8), MainImage(49).toImage().pixelColor(8, 8));
  EXPECT_EQ(fill(paint({0, false})), QColor(Qt::white));
  EXPECT_EQ(fill(paint({7, false})), QColor(Qt::white));
}

}  // namespace
