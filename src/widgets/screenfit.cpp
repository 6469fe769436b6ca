#include "widgets/screenfit.h"

#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

ScreenFit::ScreenFit(QWidget *window, std::function<void()> layout)
    : QObject(window), m_window(window), m_layout(std::move(layout))
{
    // The window was laid out for this screen as it was built.
    watch(window->screen());
    window->installEventFilter(this);
    followWindowHandle();
}

bool ScreenFit::eventFilter(QObject *watched, QEvent *event)
{
    // The native window comes with the first showing and may be made anew later.
    if (watched == m_window &&
        (event->type() == QEvent::WinIdChange || event->type() == QEvent::Show))
        followWindowHandle();
    return QObject::eventFilter(watched, event);
}

void ScreenFit::followWindowHandle()
{
    QWindow *handle = m_window->windowHandle();
    if (!handle || handle == m_handle)
        return;
    disconnect(m_handleConnection);
    m_handle = handle;
    m_handleConnection = connect(handle, &QWindow::screenChanged, this, &ScreenFit::follow);
    follow(handle->screen());
}

void ScreenFit::follow(QScreen *screen)
{
    if (screen == m_screen)
        return;
    watch(screen);
    scheduleRefit();
}

void ScreenFit::watch(QScreen *screen)
{
    for (const QMetaObject::Connection &connection : std::as_const(m_screenConnections))
        disconnect(connection);
    m_screenConnections.clear();
    m_screen = screen;
    if (!screen)
        return;
    m_screenConnections = {
        connect(screen, &QScreen::availableGeometryChanged, this, &ScreenFit::scheduleRefit),
        connect(screen, &QScreen::logicalDotsPerInchChanged, this, &ScreenFit::scheduleRefit),
        connect(screen, &QScreen::physicalDotsPerInchChanged, this, &ScreenFit::scheduleRefit)};
}

void ScreenFit::scheduleRefit()
{
    // Once for changes that come together, and after the platform has finished its own work
    // on the window for them.
    if (m_pending)
        return;
    m_pending = true;
    QTimer::singleShot(0, this, [this] {
        m_pending = false;
        refit();
    });
}

void ScreenFit::refit()
{
    const QSize before = m_window->size();
    m_layout();
    const QSize change = m_window->size() - before;
    if (m_window->isVisible() && !change.isNull())
        m_window->move(m_window->pos() - QPoint(change.width() / 2, change.height() / 2));
}
