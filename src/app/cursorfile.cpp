#include "app/cursorfile.h"

bool writeCursorFile(const QString &, const QImage &, QPoint)
{
    return false;
}

std::optional<QCursor> loadCursorFile(const QString &)
{
    return std::nullopt;
}
