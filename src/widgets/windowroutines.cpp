#include "widgets/windowroutines.h"

#include "util/fileutil.h"
#include "widgets/cursorfile.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <cmath>

namespace {

constexpr const char *kFrameCentringName = "quenlideFrameCentring";

bool canPositionWindows()
{
    // Wayland compositors place windows themselves; a client's position request is ignored.
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void moveCentred(QWidget *window)
{
    QScreen *screen = window->screen();
    if (!screen)
        return;
    const QRect screenRect = screen->geometry();
    const QRect frame = window->frameGeometry();
    const double left = screenRect.x() + (screenRect.width() - frame.width()) / 2.0;
    const double top = screenRect.y() + (screenRect.height() - frame.height()) / 2.0;
    window->move(static_cast<int>(std::floor(left)), static_cast<int>(std::floor(top)));
}

bool frameKnown(const QWidget *window)
{
    return window->isVisible() && window->frameGeometry() != window->geometry();
}

// A window is centred before it shows, when the window manager has not yet put its frame round
// it; this centres it once more, frame included, as soon as the frame is there.
class FrameCentring : public QObject {
public:
    explicit FrameCentring(QWidget *window) : QObject(window), m_window(window)
    {
        setObjectName(QLatin1String(kFrameCentringName));
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Paint:
            if (watched == m_window && frameKnown(m_window)) {
                // Moved from the event loop, not from inside the window's own event.
                m_window->removeEventFilter(this);
                QTimer::singleShot(0, this, [this] {
                    moveCentred(m_window);
                    deleteLater();
                });
            }
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_window;
};

} // namespace

void CentreForm(QWidget *window)
{
    if (!canPositionWindows())
        return;
    moveCentred(window);
    // Without a frame yet (not shown, or not yet framed) the sum is the window alone; a window
    // manager's frame arrives later. Windows that never get one keep the watch, harmlessly.
    if (!frameKnown(window) && !window->findChild<QObject *>(QLatin1String(kFrameCentringName),
                                                             Qt::FindDirectChildrenOnly))
        new FrameCentring(window);
}

static void useButtonFace(QWidget *widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    widget->setPalette(palette);
    widget->setBackgroundRole(QPalette::Window);
    widget->setAutoFillBackground(true);
}

void ApplySystemColours(QWidget *window)
{
    useButtonFace(window);
    const auto children = window->findChildren<QWidget *>();
    for (QWidget *child : children) {
        if (qobject_cast<QRadioButton *>(child) || qobject_cast<QCheckBox *>(child) ||
            qobject_cast<QGroupBox *>(child) || qobject_cast<QLabel *>(child))
            useButtonFace(child);
    }
}

double windowDpi(const QWidget *window)
{
    return window->logicalDpiX() > 0 ? window->logicalDpiX() : 96.0;
}

WindowPointer::WindowPointer(QWidget *window) : QObject(window), m_window(window) {}

void WindowPointer::setValue(int value)
{
    m_value = value;
    apply();
}

void WindowPointer::setCustomCursor(const QCursor &cursor)
{
    m_custom = cursor;
    apply();
}

void WindowPointer::loadCustomCursor(const QString &path)
{
    // A cursor file that cannot be read leaves the ordinary arrow.
    if (!FileExists(path))
        return;
    if (const auto cursor = loadCursorFile(path))
        setCustomCursor(*cursor);
}

void WindowPointer::watch(QWidget *control, int onMove)
{
    control->setProperty("quenlidePointerOnMove", onMove);
    control->setMouseTracking(true);
    control->installEventFilter(this);
    if (auto *area = qobject_cast<QAbstractScrollArea *>(control)) {
        area->viewport()->setProperty("quenlidePointerOnMove", onMove);
        area->viewport()->setMouseTracking(true);
        area->viewport()->installEventFilter(this);
    }
}

void WindowPointer::mouseMoved(int onMove)
{
    if (m_value == PointerHourglass)
        return;
    setValue(onMove);
}

bool WindowPointer::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) {
        // A move a container receives from one of its children (propagated, unhandled) belongs
        // to that child; only moves over the container's own area count for it.
        if (event->type() == QEvent::MouseMove) {
            const auto *widget = qobject_cast<QWidget *>(watched);
            const auto *move = static_cast<QMouseEvent *>(event);
            if (widget && widget->childAt(move->position().toPoint()))
                return QObject::eventFilter(watched, event);
        }
        const QVariant onMove = watched->property("quenlidePointerOnMove");
        if (onMove.isValid())
            mouseMoved(onMove.toInt());
    }
    return QObject::eventFilter(watched, event);
}

void WindowPointer::apply()
{
    if (!m_window)
        return;
    switch (m_value) {
    case PointerHourglass:
        m_window->setCursor(Qt::WaitCursor);
        break;
    case PointerCustom:
        // Without a cursor file the custom pointer is the ordinary arrow.
        m_window->setCursor(m_custom ? *m_custom : QCursor(Qt::ArrowCursor));
        break;
    default:
        m_window->unsetCursor();
        break;
    }
}
