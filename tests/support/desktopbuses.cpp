#include "desktopbuses.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>
#include <QTest>

namespace {

const QString notifyService = "org.freedesktop.Notifications";
const QString notifyPath = "/org/freedesktop/Notifications";
const QString portal = "org.freedesktop.portal.Desktop";
const QString portalPath = "/org/freedesktop/portal/desktop";
const QString mockInterface = "org.freedesktop.DBus.Mock";

// The portal has no dbusmock template: Inhibit hands out a request object whose Close lets the
// lock go; Held lists the locks not let go.
const QString portalInhibit = R"(
self.held = getattr(self, 'held', {})
self.requests = getattr(self, 'requests', 0) + 1
path = '/org/freedesktop/portal/desktop/request/1_1/t%d' % self.requests
self.AddObject(path, 'org.freedesktop.portal.Request', {}, [('Close', '', '',
    'objects["/org/freedesktop/portal/desktop"].held.pop(self.path)')])
self.held[path] = 'portal [%s] %d %s' % (args[0], args[1], args[2]['reason'])
ret = dbus.ObjectPath(path)
)";
const QString portalHeld = "ret = sorted(getattr(self, 'held', {}).values())";

int instances = 0;

} // namespace

DesktopBuses::DesktopBuses()
{
    const int instance = ++instances;
    m_sessionName = QStringLiteral("test-session-%1").arg(instance);
    m_systemName = QStringLiteral("test-system-%1").arg(instance);
    m_sessionAddress = startBus("session");
    m_systemAddress = startBus("system");
    if (m_sessionAddress.isEmpty() || m_systemAddress.isEmpty())
        return;
    m_session = QDBusConnection::connectToBus(m_sessionAddress, m_sessionName);
    m_system = QDBusConnection::connectToBus(m_systemAddress, m_systemName);
}

DesktopBuses::~DesktopBuses()
{
    m_session = m_system = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(m_sessionName);
    QDBusConnection::disconnectFromBus(m_systemName);
    // Mocks first, then the buses they are on.
    for (auto it = m_processes.rbegin(); it != m_processes.rend(); ++it) {
        (*it)->terminate();
        if (!(*it)->waitForFinished(5000))
            (*it)->kill();
    }
}

QString DesktopBuses::startBus(const QString &name)
{
    const QString config = m_dir.filePath(name + ".conf");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(QString(R"(<busconfig><type>session</type><listen>unix:dir=%1</listen>
<auth>EXTERNAL</auth><policy context="default"><allow send_destination="*" eavesdrop="true"/>
<allow eavesdrop="true"/><allow own="*"/></policy></busconfig>)")
                   .arg(m_dir.path())
                   .toUtf8());
    file.close();
    auto &process = m_processes.emplace_back(std::make_unique<QProcess>());
    // As root it says, harmlessly, that it may not raise its limit of open files.
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start("dbus-daemon", {"--config-file=" + config, "--print-address", "--nofork"});
    if (!QTest::qWaitFor([&] { return process->canReadLine(); }, 20000)) {
        qInfo("dbus-daemon did not start (Debian package dbus-daemon)");
        return {};
    }
    return QString::fromUtf8(process->readLine().trimmed());
}

bool DesktopBuses::startMock(const QDBusConnection &bus, const QString &service,
                             const QStringList &arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DBUS_SESSION_BUS_ADDRESS", m_sessionAddress);
    env.insert("DBUS_SYSTEM_BUS_ADDRESS", m_systemAddress);
    auto &process = m_processes.emplace_back(std::make_unique<QProcess>());
    process->setProcessEnvironment(env);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Debian's module is for Debian's Python; another python3 may come first on the PATH.
    process->start("/usr/bin/python3", QStringList{"-m", "dbusmock"} + arguments);
    const auto up = [&] { return bus.interface()->isServiceRegistered(service).value(); };
    if (QTest::qWaitFor([&] { return up() || process->state() == QProcess::NotRunning; }, 20000) &&
        up())
        return true;
    qInfo("python3-dbusmock did not start %s (Debian package python3-dbusmock)",
          qPrintable(service));
    return false;
}

bool DesktopBuses::startNotifications()
{
    return startMock(
        m_session, notifyService,
        {"--template", "notification_daemon", "--logfile", m_dir.filePath("notifications.log")});
}

bool DesktopBuses::startLogind()
{
    return startMock(m_system, "org.freedesktop.login1", {"--template", "logind"});
}

bool DesktopBuses::startPortal(bool canInhibit)
{
    if (!startMock(m_session, portal,
                   {"--session", portal, portalPath, "org.freedesktop.portal.Inhibit"}))
        return false;
    const auto addMethod = [this](const QVariantList &arguments) {
        QDBusMessage call =
            QDBusMessage::createMethodCall(portal, portalPath, mockInterface, "AddMethod");
        call.setArguments(arguments);
        return m_session.call(call).type() == QDBusMessage::ReplyMessage;
    };
    return addMethod({"com.example.Test", "Held", "", "as", portalHeld}) &&
           (!canInhibit || addMethod({"", "Inhibit", "sua{sv}", "o", portalInhibit}));
}

QStringList DesktopBuses::notifyCalls() const
{
    m_session.call(QDBusMessage::createMethodCall(notifyService, notifyPath, notifyService,
                                                  "GetServerInformation"));
    QStringList calls;
    QFile log(m_dir.filePath("notifications.log"));
    if (log.open(QIODevice::ReadOnly)) {
        // "<time> Notify <arguments>"
        for (const QByteArray &line : log.readAll().split('\n')) {
            if (line.contains(" Notify "))
                calls << QString::fromUtf8(line).section(' ', 1);
        }
    }
    return calls;
}

void DesktopBuses::sendAsNotifications(const QString &signal, uint id, const QString &text)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(notifyService, notifyPath, mockInterface, "EmitSignal");
    call.setArguments({notifyService, signal, "us", QVariantList{id, text}});
    m_session.send(call);
}

QStringList DesktopBuses::heldLocks() const
{
    QStringList locks;
    const QDBusMessage portalLocks = m_session.call(
        QDBusMessage::createMethodCall(portal, portalPath, "com.example.Test", "Held"));
    if (portalLocks.type() == QDBusMessage::ReplyMessage)
        locks = portalLocks.arguments().value(0).toStringList();
    const QDBusMessage logind = m_system.call(
        QDBusMessage::createMethodCall("org.freedesktop.login1", "/org/freedesktop/login1",
                                       "org.freedesktop.login1.Manager", "ListInhibitors"));
    if (logind.type() == QDBusMessage::ReplyMessage) {
        const auto list = logind.arguments().value(0).value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            QString what, who, why, mode;
            uint uid = 0, pid = 0;
            list.beginStructure();
            list >> what >> who >> why >> mode >> uid >> pid;
            list.endStructure();
            locks << QStringList{"logind", what, who, why, mode}.join(' ');
        }
        list.endArray();
    }
    return locks;
}
