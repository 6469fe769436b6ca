#pragma once

#include <QCursor>
#include <QImage>
#include <QPoint>
#include <QString>
#include <optional>

bool writeCursorFile(const QString &path, const QImage &image, QPoint hotspot);
std::optional<QCursor> loadCursorFile(const QString &path);
