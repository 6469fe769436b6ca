#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QScreen;
class QWidget;
class QWindow;

// Lays a window out again, with `layout`, whenever what its fit to the screen rests on changes:
// the window goes to another screen, or its screen's available area or dots per inch change.
// The window keeps its frame's centre through such a change, so that a window fitted to one
// screen is not moved back onto the other by its own new size. Lives as long as the window.
class ScreenFit : public QObject {
public:
    ScreenFit(QWidget *window, std::function<void()> layout);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void followWindowHandle();
    void follow(QScreen *screen);
    void watch(QScreen *screen);
    void scheduleRefit();
    void refit();

    QWidget *m_window;
    std::function<void()> m_layout;
    QPointer<QWindow> m_handle;
    QPointer<QScreen> m_screen;
    QMetaObject::Connection m_handleConnection;
    QList<QMetaObject::Connection> m_screenConnections;
    bool m_pending = false;
};
