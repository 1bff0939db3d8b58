#pragma once

#include <QPixmap>

// The shared icon strip of the windows: one small picture per index used by
// the system (28 info, 29 message, 49 neutral, 50 warning, 72 error,
// 101 alert, 91 close). Any other index gives the neutral picture.
QPixmap MainImage(int index);
