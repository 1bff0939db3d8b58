#pragma once

namespace platform::ui {

// Keeps two harmless notes of the toolkit out of the program's output: that
// the platform plugin cannot propagate size hints (the offscreen one writes it
// whenever a window is shown) and that XDG_RUNTIME_DIR is not set, so a
// default runtime folder is used. Every other message goes on unchanged to
// the handler installed before. Call it before the QApplication is made.
void dropHarmlessToolkitNotes();

// While on, the toolkit's notes on platforms that cannot start (its "qt.qpa"
// categories; fatal messages excepted) are dropped too: the program tries
// platforms in turn and says itself where it runs. Needs
// dropHarmlessToolkitNotes() first.
void dropPlatformNotes(bool drop);

}  // namespace platform::ui
