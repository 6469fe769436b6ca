#include "widgets/windowroutines.h"

#include "platform/overridepointer.h"
#include "util/fileutil.h"
#include "widgets/cursorfile.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <cmath>
#include <optional>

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

OperationPointer::OperationPointer(QObject *parent) : QObject(parent) {}

OperationPointer::~OperationPointer()
{
    setValue(PointerDefault);
}

void OperationPointer::setValue(int value)
{
    const bool busy = value == PointerHourglass;
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (busy)
        OverridePointer::holdBusy();
    else
        OverridePointer::releaseBusy();
}

void setHandPointer(std::initializer_list<QWidget *> controls, const QString &path)
{
    std::optional<QCursor> hand;
    if (FileExists(path))
        hand = loadCursorFile(path);
    for (QWidget *control : controls)
        control->setCursor(hand ? *hand : QCursor(Qt::ArrowCursor));
}
