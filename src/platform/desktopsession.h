#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QPointer>
#include <QString>

class InhibitorLock;
class QDBusMessage;

// What the desktop around the program is told over D-Bus: the task-bar progress, a notification
// when something long has ended, and a lock that keeps the machine awake meanwhile. Every call is
// asynchronous; on a missing bus or service nothing happens and nothing is printed.
class DesktopSession : public QObject {
    Q_OBJECT

public:
    DesktopSession(const QDBusConnection &sessionBus, const QDBusConnection &systemBus,
                   QObject *parent = nullptr);
    ~DesktopSession() override;

    // The bus of the user's desktop session, or an unconnected one where none is named: neither
    // DBUS_SESSION_BUS_ADDRESS nor a bus in XDG_RUNTIME_DIR. Asked for regardless, libdbus would
    // launch a bus for the X display that lives on after the program.
    static QDBusConnection userSessionBus();

    // `fraction` runs from 0 to 1; showing the same value again sends nothing.
    void setProgress(double fraction);
    void hideProgress();

    // One line; it takes the place of the notification this object showed before.
    void notify(const QString &text);

    // Asks the desktop not to suspend or idle; a different reason replaces the lock held.
    void inhibit(const QString &reason);
    void release();

signals:
    // The user clicked the notification. `activationToken` (may be empty) lets a Wayland
    // compositor hand the window the focus: put it into XDG_ACTIVATION_TOKEN before raising.
    void activated(const QString &activationToken);

private slots:
    void onActivationToken(uint id, const QString &token, const QDBusMessage &message);
    void onActionInvoked(uint id, const QString &action, const QDBusMessage &message);

private:
    void sendProgress(double progress, bool visible);

    QDBusConnection m_session;
    QDBusConnection m_system;
    double m_progress = 0;
    bool m_progressVisible = false;
    uint m_notificationId = 0;
    QString m_notifier; // the unique bus name that showed the notification
    QString m_activationToken;
    QPointer<InhibitorLock> m_lock;
};
