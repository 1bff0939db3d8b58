/*
 * Paints one owner-drawn status panel. The panel's index is turned into a message slot, and the
 * slot's kind is looked up in kLooks for colours and a picture. The slot's message and that
 * picture are then drawn into the panel's rectangle.
 */
#include "foundation/ui/StatusBarDisplay.h"

#include <QPainter>
#include <QRect>

#include "foundation/SysFuncGlobal.h"
#include "foundation/ui/MainImages.h"
#include "platform/ui/Presenter.h"

namespace {

struct Look {
  const char* kind;
  QColor background;
  QColor text;
  int picture;
};

const Look kLooks[] = {
    {"Msg", QColor(213, 255, 213), Qt::black, 29},   {"Info", QColor(255, 243, 159), Qt::black, 28},
    {"Error", QColor(255, 0, 0), Qt::white, 72},     {"Warn", QColor(255, 255, 0), Qt::black, 50},
    {"Alert", QColor(255, 166, 166), Qt::black, 101},
};

}  // namespace

void sfg_StatusBarDisplay(QPainter& canvas, const TStatusPanel& Panel, const QRect& Rect) {
  const int firstSlotPanel = Panel.firstPanelIsButton ? 2 : 1;
  QFont font = canvas.font();
  font.setPointSize(8);
  canvas.setFont(font);
  int picture = 49;

  // With panel 1 as a button, firstSlotPanel is 2, so panel 3 gives slot 3 - 2 + 1 = 2. Outside
  // slots 1 to 6 only picture 49 is drawn.
  const int slot = Panel.index - firstSlotPanel + 1;
  if (slot >= 1 && slot <= 6) {
    for (const auto& look : kLooks) {
      // The kind must equal an entry's text exactly. With no match the painter keeps its current
      // background and pen.
      if (gStatusType[static_cast<std::size_t>(slot)] == look.kind) {
        canvas.setBackground(look.background);
        canvas.setPen(look.text);
        picture = look.picture;
        break;
      }
    }
    canvas.fillRect(Rect, canvas.background());
    canvas.save();
    // The clip stops a long message from spilling past the panel. The save and restore around it
    // remove the clip again.
    canvas.setClipRect(Rect);
    canvas.drawText(Rect.adjusted(30, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                    QString::fromStdString(gStatusMsg[static_cast<std::size_t>(slot)]));
    canvas.restore();
  }
  canvas.drawPixmap(Rect.left() + 6, Rect.top() + 2, MainImage(picture));
  platform::ui::presenter().processMessages();
}
