#include "platform/desktopsession.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <QFileInfo>
#include <QVariantMap>
#include <algorithm>
#include <utility>

namespace {

const QString launcherPath = QStringLiteral("/com/example/quenlide/LauncherEntry");
const QString launcherInterface = QStringLiteral("com.canonical.Unity.LauncherEntry");
const QString launcherUri = QStringLiteral("application://quenlide.desktop");

const QString notifications = QStringLiteral("org.freedesktop.Notifications");
const QString notificationsPath = QStringLiteral("/org/freedesktop/Notifications");

const QString portal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const uint portalSuspend = 4;
const uint portalIdle = 8;

const QString login = QStringLiteral("org.freedesktop.login1");

} // namespace

// One inhibitor lock from asking to letting go. It deletes itself once let go, and it is not
// owned by the DesktopSession that asked: a lock still being granted when the session goes must
// live on until the reply comes, so that it can be let go then.
class InhibitorLock : public QObject {
public:
    InhibitorLock(const QDBusConnection &session, const QDBusConnection &system,
                  const QString &reason)
        : QObject(QCoreApplication::instance()), m_session(session), m_system(system),
          m_reason(reason)
    {
        // The portal works inside a sandbox too and lets the desktop show who holds the lock;
        // logind is the way where no portal runs or it cannot inhibit. Without a session bus,
        // straight to logind: a call on a connection that never was is never answered.
        if (m_session.isConnected())
            askPortal();
        else
            askLogind();
    }

    const QString &reason() const { return m_reason; }

    void release()
    {
        m_wanted = false;
        if (!m_pending)
            letGo();
    }

private:
    void askPortal()
    {
        QDBusMessage call = QDBusMessage::createMethodCall(
            portal, portalPath, QStringLiteral("org.freedesktop.portal.Inhibit"),
            QStringLiteral("Inhibit"));
        call << QString() << (portalSuspend | portalIdle)
             << QVariantMap{{QStringLiteral("reason"), m_reason}};
        await(m_session, call, [this](const QDBusMessage &reply) {
            if (reply.type() != QDBusMessage::ReplyMessage) {
                if (m_wanted)
                    askLogind();
                else
                    letGo();
                return;
            }
            m_portalRequest = QDBusReply<QDBusObjectPath>(reply).value().path();
            if (!m_wanted)
                letGo();
        });
    }

    void askLogind()
    {
        if (!m_system.isConnected())
            return;
        QDBusMessage call = QDBusMessage::createMethodCall(
            login, QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
        call << QStringLiteral("sleep:idle") << QStringLiteral("Quenlide") << m_reason
             << QStringLiteral("block");
        await(m_system, call, [this](const QDBusMessage &reply) {
            if (reply.type() == QDBusMessage::ReplyMessage)
                m_logindLock = QDBusReply<QDBusUnixFileDescriptor>(reply).value();
            if (!m_wanted)
                letGo();
        });
    }

    template <typename Answered>
    void await(QDBusConnection &bus, const QDBusMessage &call, Answered answered)
    {
        m_pending = true;
        auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this, answered](QDBusPendingCallWatcher *w) {
                    m_pending = false;
                    // The watcher keeps a copy of the reply, and with it of logind's descriptor.
                    w->deleteLater();
                    answered(w->reply());
                });
    }

    void letGo()
    {
        if (!m_portalRequest.isEmpty()) {
            m_session.send(QDBusMessage::createMethodCall(
                portal, m_portalRequest, QStringLiteral("org.freedesktop.portal.Request"),
                QStringLiteral("Close")));
            m_portalRequest.clear();
        }
        // logind drops the lock when the last copy of its descriptor is closed.
        m_logindLock = QDBusUnixFileDescriptor();
        deleteLater();
    }

    QDBusConnection m_session;
    QDBusConnection m_system;
    const QString m_reason;
    bool m_wanted = true;
    bool m_pending = false;
    QString m_portalRequest;
    QDBusUnixFileDescriptor m_logindLock;
};

DesktopSession::DesktopSession(const QDBusConnection &sessionBus, const QDBusConnection &systemBus,
                               QObject *parent)
    : QObject(parent), m_session(sessionBus), m_system(systemBus)
{
    // From any sender: naming the service would make Qt ask the bus for its owner, blocking.
    // The slots check the sender against the one that answered our notification.
    m_session.connect(QString(), notificationsPath, notifications,
                      QStringLiteral("ActivationToken"), this,
                      SLOT(onActivationToken(uint, QString, QDBusMessage)));
    m_session.connect(QString(), notificationsPath, notifications, QStringLiteral("ActionInvoked"),
                      this, SLOT(onActionInvoked(uint, QString, QDBusMessage)));
}

QDBusConnection DesktopSession::userSessionBus()
{
    const QString runtimeBus = qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/bus");
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") &&
        (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") || !QFileInfo::exists(runtimeBus)))
        return QDBusConnection(QStringLiteral("no session bus"));
    return QDBusConnection::sessionBus();
}

DesktopSession::~DesktopSession()
{
    release();
    hideProgress();
}

void DesktopSession::setProgress(double fraction)
{
    fraction = std::clamp(fraction, 0.0, 1.0);
    if (m_progressVisible && fraction == m_progress)
        return;
    sendProgress(fraction, true);
}

void DesktopSession::hideProgress()
{
    if (m_progressVisible)
        sendProgress(m_progress, false);
}

void DesktopSession::sendProgress(double progress, bool visible)
{
    m_progress = progress;
    m_progressVisible = visible;
    QDBusMessage update =
        QDBusMessage::createSignal(launcherPath, launcherInterface, QStringLiteral("Update"));
    update << launcherUri
           << QVariantMap{{QStringLiteral("progress"), progress},
                          {QStringLiteral("progress-visible"), visible}};
    m_session.send(update);
}

void DesktopSession::notify(const QString &text)
{
    QDBusMessage call = QDBusMessage::createMethodCall(notifications, notificationsPath,
                                                       notifications, QStringLiteral("Notify"));
    call << QStringLiteral("Quenlide") << m_notificationId << QStringLiteral("quenlide") << text
         << QString() << QStringList{QStringLiteral("default"), tr("Show")}
         << QVariantMap{{QStringLiteral("desktop-entry"), QStringLiteral("quenlide")}} << -1;
    auto *watcher = new QDBusPendingCallWatcher(m_session.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<uint> reply = *w;
        if (reply.isError())
            return;
        m_notificationId = reply.value();
        m_notifier = reply.reply().service();
        m_activationToken.clear();
    });
}

void DesktopSession::onActivationToken(uint id, const QString &token, const QDBusMessage &message)
{
    if (id == m_notificationId && message.service() == m_notifier)
        m_activationToken = token;
}

void DesktopSession::onActionInvoked(uint id, const QString &action, const QDBusMessage &message)
{
    if (id != m_notificationId || message.service() != m_notifier ||
        action != QStringLiteral("default"))
        return;
    emit activated(std::exchange(m_activationToken, QString()));
}

void DesktopSession::inhibit(const QString &reason)
{
    if (m_lock && m_lock->reason() == reason)
        return;
    // The new lock is asked for before the old one is let go, so that the two overlap rather
    // than leave a moment with neither.
    InhibitorLock *previous = m_lock;
    m_lock = new InhibitorLock(m_session, m_system, reason);
    if (previous)
        previous->release();
}

void DesktopSession::release()
{
    if (m_lock)
        m_lock->release();
    m_lock.clear();
}
