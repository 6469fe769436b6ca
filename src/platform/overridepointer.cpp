/*
 * Counts held operations and open boxes in two globals; after each change update() pushes, changes
 * or pops Qt's override cursor only when the wanted shape differs from g_shown, so this program
 * never holds more than one entry on Qt's stack.
 */
#include "platform/overridepointer.h"

#include <QCursor>
#include <QGuiApplication>
#include <optional>

namespace {

int g_busy = 0;
int g_boxes = 0;
std::optional<Qt::CursorShape> g_shown; // what this program has put on the stack

void update()
{
    const std::optional<Qt::CursorShape> wanted =
        g_boxes == 0 && g_busy > 0 ? std::optional(Qt::WaitCursor) : std::nullopt;
    if (wanted == g_shown)
        return;
    if (!wanted)
        QGuiApplication::restoreOverrideCursor();
    else if (!g_shown)
        QGuiApplication::setOverrideCursor(*wanted);
    else
        QGuiApplication::changeOverrideCursor(*wanted);
    g_shown = wanted;
}

} // namespace

void OverridePointer::holdBusy()
{
    ++g_busy;
    update();
}

void OverridePointer::releaseBusy()
{
    // Unmatched releases are ignored, keeping the count at zero or above.
    if (g_busy > 0)
        --g_busy;
    update();
}

void OverridePointer::boxOpened()
{
    ++g_boxes;
    update();
}

void OverridePointer::boxClosed()
{
    if (g_boxes > 0)
        --g_boxes;
    update();
}
