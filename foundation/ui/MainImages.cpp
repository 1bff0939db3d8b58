/*
 * Draws the small window icons on demand. MainImage picks a fill colour, a sign and a shape for
 * each known index, and badge paints them as a bordered circle or triangle on a transparent
 * 16-pixel pixmap.
 */
#include "foundation/ui/MainImages.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kSize = 16;

// The outline is the fill darkened by darker(150). An empty sign leaves the shape without text.
QPixmap badge(const QColor& fill, const QString& sign, bool triangle = false) {
  QPixmap pixmap(kSize, kSize);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(fill.darker(150), 1));
  p.setBrush(fill);
  if (triangle) {
    QPainterPath path;
    path.moveTo(kSize / 2.0, 1);
    path.lineTo(kSize - 1, kSize - 1);
    path.lineTo(1, kSize - 1);
    path.closeSubpath();
    p.drawPath(path);
  } else {
    p.drawEllipse(QRectF(1, 1, kSize - 2, kSize - 2));
  }
  if (!sign.isEmpty()) {
    QFont font = p.font();
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    // The 230,110,110 fill of index 101 has lightness 170 and gets a black sign. The other fills
    // here are at 140 or below and get white.
    p.setPen(fill.lightness() > 140 ? Qt::black : Qt::white);
    // In a triangle the sign is lowered 2 pixels, toward its wider base.
    p.drawText(QRect(0, triangle ? 2 : 0, kSize, kSize), Qt::AlignCenter, sign);
  }
  return pixmap;
}

}  // namespace

QPixmap MainImage(int index) {
  switch (index) {
    case 28: return badge(QColor(70, 130, 210), "i");
    case 29: return badge(QColor(60, 170, 80), "\u2713");
    case 50: return badge(QColor(240, 200, 0), "!", true);
    case 72: return badge(QColor(200, 30, 30), "\u00D7");
    case 101: return badge(QColor(230, 110, 110), "!");
    case 91: return badge(QColor(58, 94, 164), "\u00D7");
    // Any other index, 49 included, gets a grey circle with no sign.
    default: return badge(QColor(160, 160, 160), {});
  }
}
