#pragma once

#include <QIcon>
#include <QImage>

// The program's icon, drawn rather than shipped so every size is crisp and the build needs no
// binary artwork. Returns a transparent ARGB32 premultiplied image of size x size pixels, or a
// null image for a size below 1.
QImage renderApplicationIcon(int size);

// The icon at 16, 24, 32, 48, 64, 128 and 256 pixels. Needs a QGuiApplication.
QIcon applicationIcon();
