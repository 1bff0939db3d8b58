#pragma once

class QPainter;
class QRect;

// One panel of a status bar as the owner-drawn painting sees it.
struct TStatusPanel {
  int index = 0;                    // position of the panel in its bar
  bool firstPanelIsButton = false;  // the bar shows its panel 1 as a button
};

// Paints an owner-drawn status panel as a message panel: slots 1 to 6 are
// panels 1 to 6 (2 to 7 when panel 1 is a button), coloured by the kind in
// gStatusType<n>, with gStatusMsg<n> 30 pixels from the left edge and the
// kind's picture at 6 pixels. Uses the painter's background brush and pen
// for a kind outside the table. Lets waiting events run before it returns.
void sfg_StatusBarDisplay(QPainter& canvas, const TStatusPanel& Panel, const QRect& Rect);
