#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

// A private session bus and system bus for the life of the object, without the services
// installed on the machine, and python3-dbusmock standing in for the desktop's: the
// notification service, the desktop portal and logind. Hand session() and system() to the
// program's DesktopSession.
class DesktopBuses {
public:
    DesktopBuses();
    ~DesktopBuses();
    DesktopBuses(const DesktopBuses &) = delete;
    DesktopBuses &operator=(const DesktopBuses &) = delete;

    bool isUp() const { return m_session.isConnected() && m_system.isConnected(); }
    QDBusConnection session() const { return m_session; }
    QDBusConnection system() const { return m_system; }
    QString sessionAddress() const { return m_sessionAddress; }

    // Each returns once the service is on its bus; false if it did not come.
    bool startNotifications();
    bool startLogind();
    // A portal that cannot inhibit answers Inhibit with an error, as one without a backend for it.
    bool startPortal(bool canInhibit = true);

    // The Notify calls so far, "Notify <arguments>" as dbusmock writes them. Read after a call
    // to the service on the connection handed out, so every Notify sent on it before is in.
    QStringList notifyCalls() const;
    // Sends ActionInvoked or ActivationToken as the notification service: `id`, then `text`.
    void sendAsNotifications(const QString &signal, uint id, const QString &text);
    // Every inhibitor lock the mocks hold: "portal [window] flags reason" or
    // "logind what who why mode". Asked on the connections handed out, so the answer comes
    // after everything sent on them before.
    QStringList heldLocks() const;

private:
    QString startBus(const QString &name);
    bool startMock(const QDBusConnection &bus, const QString &service,
                   const QStringList &arguments);

    QTemporaryDir m_dir;
    std::vector<std::unique_ptr<QProcess>> m_processes;
    QString m_sessionAddress;
    QString m_systemAddress;
    QString m_sessionName;
    QString m_systemName;
    QDBusConnection m_session{QString()};
    QDBusConnection m_system{QString()};
};
