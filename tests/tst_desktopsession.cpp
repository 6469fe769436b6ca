#include "platform/desktopsession.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

const QString notifyService = "org.freedesktop.Notifications";
const QString notifyPath = "/org/freedesktop/Notifications";
const QString portal = "org.freedesktop.portal.Desktop";
const QString portalPath = "/org/freedesktop/portal/desktop";
const QString mockInterface = "org.freedesktop.DBus.Mock";

// The portal has no dbusmock template: Inhibit hands out a request object whose Close lets the
// lock go; Held lists the locks not let go, with the window, flags and reason they were asked
// with.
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

} // namespace

class TestDesktopSession : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void progress();
    void notifications_data();
    void notifications();
    void inhibitor_data();
    void inhibitor();
    void withoutBus();

    void onUpdate(const QString &uri, const QVariantMap &properties);

private:
    QString startBus(const QString &name);
    // Starts python3-dbusmock with `arguments` and waits until it owns `service`.
    bool startMock(const QDBusConnection &bus, const QString &service,
                   const QStringList &arguments);
    QStringList notifyCalls() const;
    // Every lock the mocks hold. Asked on the connections the session uses, so the answer
    // comes after everything the session sent before.
    QStringList held() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_sessionAddress;
    QString m_systemAddress;
    std::vector<std::unique_ptr<QProcess>> m_processes;
    QDBusConnection m_session{QString()};
    QDBusConnection m_system{QString()};
    std::unique_ptr<DesktopSession> m_desktop;
    QStringList m_updates;
};

void TestDesktopSession::init()
{
    // Nothing may be printed: a missing bus or service is no news to the user.
    QTest::failOnWarning(QRegularExpression(".*"));
    m_dir = std::make_unique<QTemporaryDir>();
    m_sessionAddress = startBus("session");
    m_systemAddress = startBus("system");
    QVERIFY2(!m_sessionAddress.isEmpty() && !m_systemAddress.isEmpty(),
             "dbus-daemon did not start (Debian package dbus-daemon)");
    m_session = QDBusConnection::connectToBus(m_sessionAddress, "test-session");
    m_system = QDBusConnection::connectToBus(m_systemAddress, "test-system");
    QVERIFY(m_session.isConnected() && m_system.isConnected());
    m_updates.clear();
}

void TestDesktopSession::cleanup()
{
    m_desktop.reset();
    m_session = m_system = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus("test-session");
    QDBusConnection::disconnectFromBus("test-system");
    // Mocks first, then the buses they are on.
    for (auto it = m_processes.rbegin(); it != m_processes.rend(); ++it) {
        (*it)->terminate();
        if (!(*it)->waitForFinished(5000))
            (*it)->kill();
    }
    m_processes.clear();
    m_dir.reset();
}

// A message bus of the test's own, without the services installed on the machine.
QString TestDesktopSession::startBus(const QString &name)
{
    const QString config = m_dir->filePath(name + ".conf");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(QString(R"(<busconfig><type>session</type><listen>unix:dir=%1</listen>
<auth>EXTERNAL</auth><policy context="default"><allow send_destination="*" eavesdrop="true"/>
<allow eavesdrop="true"/><allow own="*"/></policy></busconfig>)")
                   .arg(m_dir->path())
                   .toUtf8());
    file.close();
    auto &process = m_processes.emplace_back(std::make_unique<QProcess>());
    // As root it says, harmlessly, that it may not raise its limit of open files.
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start("dbus-daemon", {"--config-file=" + config, "--print-address", "--nofork"});
    if (!QTest::qWaitFor([&] { return process->canReadLine(); }, 20000))
        return {};
    return QString::fromUtf8(process->readLine().trimmed());
}

bool TestDesktopSession::startMock(const QDBusConnection &bus, const QString &service,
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
    return QTest::qWaitFor([&] { return up() || process->state() == QProcess::NotRunning; },
                           20000) &&
           up();
}

QStringList TestDesktopSession::notifyCalls() const
{
    QStringList calls;
    QFile log(m_dir->filePath("notifications.log"));
    if (log.open(QIODevice::ReadOnly)) {
        // "<time> Notify <arguments>"
        for (const QByteArray &line : log.readAll().split('\n')) {
            if (line.contains(" Notify "))
                calls << QString::fromUtf8(line).section(' ', 1);
        }
    }
    return calls;
}

QStringList TestDesktopSession::held() const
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

void TestDesktopSession::onUpdate(const QString &uri, const QVariantMap &properties)
{
    const bool visible = properties.value("progress-visible").toBool();
    m_updates << uri + ' ' +
                     (visible ? QString::number(properties.value("progress").toDouble())
                              : "hidden");
}

void TestDesktopSession::progress()
{
    QVERIFY(m_session.connect({}, {}, "com.canonical.Unity.LauncherEntry", "Update", this,
                              SLOT(onUpdate(QString, QVariantMap))));
    m_desktop = std::make_unique<DesktopSession>(m_session, m_system);
    for (const double fraction : {0.25, 0.25, 0.5, 2.0})
        m_desktop->setProgress(fraction);
    m_desktop->hideProgress();
    m_desktop->hideProgress();
    m_desktop->setProgress(0.5);
    m_desktop->setProgress(-1);
    m_desktop.reset();

    QStringList expected;
    for (const char *value : {"0.25", "0.5", "1", "hidden", "0.5", "0", "hidden"})
        expected << QString("application://quenlide.desktop ") + value;
    QTRY_COMPARE_WITH_TIMEOUT(m_updates, expected, 10000);
}

void TestDesktopSession::notifications_data()
{
    // Signals once the notification (id 1) shows: "token ID TOKEN" and "action ID KEY" from
    // the notification service, or "foreign ..." from another sender. Then the service sends
    // "action 1 default" once more. `activations`: the tokens the clicks brought.
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QStringList>("activations");

    QTest::newRow("clicked") << QStringList{"token 1 abc", "action 1 default"}
                             << QStringList{"abc", ""};
    QTest::newRow("clicked without token")
        << QStringList{"action 1 default"} << QStringList{"", ""};
    QTest::newRow("another notification")
        << QStringList{"token 2 abc", "action 2 default"} << QStringList{""};
    QTest::newRow("another action") << QStringList{"action 1 reply"} << QStringList{""};
    QTest::newRow("another sender")
        << QStringList{"foreign token 1 abc", "foreign action 1 default"} << QStringList{""};
}

void TestDesktopSession::notifications()
{
    QFETCH(QStringList, sent);
    QFETCH(QStringList, activations);
    QVERIFY(startMock(
        m_session, notifyService,
        {"--template", "notification_daemon", "--logfile", m_dir->filePath("notifications.log")}));
    m_desktop = std::make_unique<DesktopSession>(m_session, m_system);
    QSignalSpy activated(m_desktop.get(), &DesktopSession::activated);

    m_desktop->notify("12 videos converted");
    QTRY_COMPARE_WITH_TIMEOUT(notifyCalls(),
                              QStringList{R"(Notify "Quenlide" 0 "quenlide" "12 videos converted" )"
                                          R"("" ["default", "Show"] {"desktop-entry": "quenlide"} )"
                                          R"(-1)"},
                              10000);

    const auto send = [this](const QString &line) {
        QStringList words = line.split(' ');
        const bool foreign = words.first() == "foreign";
        if (foreign)
            words.removeFirst();
        const QString name = words[0] == "token" ? "ActivationToken" : "ActionInvoked";
        const QVariantList arguments{words[1].toUInt(), words[2]};
        QDBusMessage message = foreign
                                   ? QDBusMessage::createSignal(notifyPath, notifyService, name)
                                   : QDBusMessage::createMethodCall(notifyService, notifyPath,
                                                                    mockInterface, "EmitSignal");
        message.setArguments(foreign ? arguments
                                     : QVariantList{notifyService, name, "us", arguments});
        m_session.send(message);
    };
    // Qt may hand over the reply that names the notification after signals that came later.
    // Click until a click counts; the signals after the marked one come in order after it.
    QTRY_VERIFY_WITH_TIMEOUT((send("action 1 default"), !activated.isEmpty()), 10000);
    send("token 1 marked");
    send("action 1 default");
    QTRY_COMPARE_WITH_TIMEOUT(activated.last().value(0).toString(), "marked", 10000);
    activated.clear();

    for (const QString &line : sent + QStringList{"action 1 default"})
        send(line);
    QTRY_COMPARE_WITH_TIMEOUT(activated.size(), activations.size(), 10000);
    for (qsizetype i = 0; i < activations.size(); ++i)
        QCOMPARE(activated[i].value(0).toString(), activations[i]);

    // The second takes the place of the first.
    m_desktop->notify("3 of 12 could not be converted");
    QTRY_COMPARE_WITH_TIMEOUT(notifyCalls().value(1),
                              R"(Notify "Quenlide" 1 "quenlide" "3 of 12 could not be converted" )"
                              R"("" ["default", "Show"] {"desktop-entry": "quenlide"} -1)",
                              10000);
}

void TestDesktopSession::inhibitor_data()
{
    // The `steps` run one after another, the actions of one step (split by "; ") in one go, so
    // before any reply. `locks`: what the mocks hold after each step.
    QTest::addColumn<QString>("services");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("locks");

    const QString portalConverting = "portal [] 12 Converting videos";
    const QString portalSaving = "portal [] 12 Saving videos";
    const QString logindConverting = "logind sleep:idle Quenlide Converting videos block";
    const QString logindSaving = "logind sleep:idle Quenlide Saving videos block";

    QTest::newRow("portal before logind")
        << "portal logind" << QStringList{"inhibit Converting videos", "release"}
        << QStringList{portalConverting, ""};
    QTest::newRow("logind without portal")
        << "logind" << QStringList{"inhibit Converting videos", "release"}
        << QStringList{logindConverting, ""};
    QTest::newRow("portal that cannot inhibit")
        << "bare-portal logind" << QStringList{"inhibit Saving videos", "destroy"}
        << QStringList{logindSaving, ""};
    QTest::newRow("portal: new reason replaces")
        << "portal"
        << QStringList{"inhibit Converting videos", "inhibit Saving videos",
                       "inhibit Saving videos", "destroy"}
        << QStringList{portalConverting, portalSaving, portalSaving, ""};
    QTest::newRow("logind: new reason replaces")
        << "logind" << QStringList{"inhibit Converting videos", "inhibit Saving videos", "release"}
        << QStringList{logindConverting, logindSaving, ""};
    QTest::newRow("portal: released before granted")
        << "portal"
        << QStringList{"inhibit Converting videos; release", "inhibit Saving videos", "release"}
        << QStringList{"", portalSaving, ""};
    QTest::newRow("portal: destroyed before granted")
        << "portal" << QStringList{"inhibit Converting videos; destroy"} << QStringList{""};
    QTest::newRow("portal: asked again before granted")
        << "portal"
        << QStringList{"inhibit Converting videos; release; inhibit Converting videos", "release"}
        << QStringList{portalConverting, ""};
    QTest::newRow("logind: released before granted")
        << "no-session-bus logind"
        << QStringList{"inhibit Converting videos; release", "inhibit Saving videos", "destroy"}
        << QStringList{"", logindSaving, ""};
    QTest::newRow("no service") << "" << QStringList{"inhibit Converting videos", "release"}
                                << QStringList{"", ""};
}

void TestDesktopSession::inhibitor()
{
    QFETCH(QString, services);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, locks);

    if (services.contains("portal")) {
        QVERIFY(startMock(m_session, portal,
                          {"--session", portal, portalPath, "org.freedesktop.portal.Inhibit"}));
        const auto addMethod = [this](const QVariantList &arguments) {
            QDBusMessage call =
                QDBusMessage::createMethodCall(portal, portalPath, mockInterface, "AddMethod");
            call.setArguments(arguments);
            return m_session.call(call).errorMessage();
        };
        QCOMPARE(addMethod({"com.example.Test", "Held", "", "as", portalHeld}), "");
        if (!services.contains("bare-portal"))
            QCOMPARE(addMethod({"", "Inhibit", "sua{sv}", "o", portalInhibit}), "");
    }
    if (services.contains("logind"))
        QVERIFY(startMock(m_system, "org.freedesktop.login1", {"--template", "logind"}));
    const QDBusConnection none("no bus");
    m_desktop = std::make_unique<DesktopSession>(
        services.contains("no-session-bus") ? none : m_session, m_system);

    for (qsizetype i = 0; i < steps.size(); ++i) {
        for (const QString &action : steps[i].split("; ")) {
            if (action.startsWith("inhibit "))
                m_desktop->inhibit(action.section(' ', 1));
            else if (action == "release")
                m_desktop->release();
            else
                m_desktop.reset();
        }
        QTRY_COMPARE_WITH_TIMEOUT(held().join(" + "), locks[i], 10000);
    }
}

// Fails on any warning printed (see init()).
void TestDesktopSession::withoutBus()
{
    const QDBusConnection none("no bus");
    m_desktop = std::make_unique<DesktopSession>(none, none);
    m_desktop->setProgress(0.5);
    m_desktop->notify("12 videos converted");
    m_desktop->inhibit("Converting videos");
    m_desktop->release();
    m_desktop->inhibit("Saving videos");
    m_desktop.reset();
}

QTEST_GUILESS_MAIN(TestDesktopSession)
#include "tst_desktopsession.moc"
