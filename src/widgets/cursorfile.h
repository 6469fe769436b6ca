#pragma once

#include <QCursor>
#include <QImage>
#include <QPoint>
#include <QString>

#include <optional>

// Windows .CUR files: the format the program's pointer files beside it are kept in.

// Writes image (1..256 pixels each way) as a one-entry cursor with a 32-bit alpha DIB and an AND
// mask. The hotspot must lie inside the image. Returns false, leaving no partial file, on failure.
bool writeCursorFile(const QString &path, const QImage &image, QPoint hotspot);

// Reads the first entry of a .CUR file (DIB of 1, 4, 8, 24 or 32 bits, or PNG). Returns nullopt
// for a missing, empty, truncated or malformed file. Needs a QGuiApplication.
std::optional<QCursor> loadCursorFile(const QString &path);

// The image and hotspot a cursor file holds, without making a QCursor (usable without a GUI).
struct CursorImage {
    QImage image;
    QPoint hotspot;
};
std::optional<CursorImage> readCursorImage(const QString &path);
