#pragma once

#include <QCursor>
#include <QImage>
#include <QPoint>
#include <QString>

#include <optional>

// Windows .CUR files: the format the program's pointer files beside it are kept in.

// Writes image (1..256 pixels each way) as a one-entry cursor file with its hotspot, which must
// lie inside the image. Returns false, leaving no partial file, on failure.
bool writeCursorFile(const QString &path, const QImage &image, QPoint hotspot);

// Reads the first picture of a .CUR file and its hotspot. Returns nullopt for a missing file, an
// icon or other picture that is not a cursor, or one that cannot be read. Needs a
// QGuiApplication.
std::optional<QCursor> loadCursorFile(const QString &path);

// The image and hotspot a cursor file holds, without making a QCursor (usable without a GUI).
struct CursorImage {
    QImage image;
    QPoint hotspot;
};
std::optional<CursorImage> readCursorImage(const QString &path);
