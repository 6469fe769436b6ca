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

const QString notifyService = QStringLiteral("org.freedesktop.Notifications");
const QString notifyPath = QStringLiteral("/org/freedesktop/Notifications");
const QString portal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString login = QStringLiteral("org.freedesktop.login1");
const QString mockInterface = QStringLiteral("org.freedesktop.DBus.Mock");

// A lock as the mocks hold it: who granted it, then the arguments it was asked with.
const QString portalConverting = QStringLiteral("portal||12|Converting videos");
const QString portalSaving = QStringLiteral("portal||12|Saving videos");
const QString logindConverting =
    QStringLiteral("logind|sleep:idle|Quenlide|Converting videos|block");
const QString logindSaving = QStringLiteral("logind|sleep:idle|Quenlide|Saving videos|block");

// The portal has no dbusmock template: its Inhibit hands out a request object whose Close lets
// the lock go, and Held lists the locks not let go yet.
const QString portalInhibit = QStringLiteral(R"(
self.held = getattr(self, 'held', {})
self.requests = getattr(self, 'requests', 0) + 1
path = '/org/freedesktop/portal/desktop/request/1_1/t%d' % self.requests
self.AddObject(path, 'org.freedesktop.portal.Request', {}, [('Close', '', '',
    'objects["/org/freedesktop/portal/desktop"].held.pop(self.path)')])
self.held[path] = 'portal|%s|%d|%s' % (args[0], args[1], args[2]['reason'])
ret = dbus.ObjectPath(path)
)");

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
    // Starts a dbus-daemon of the test's own; "" when it did not start.
    QString startBus(const QString &name);
    // Starts python3-dbusmock with `arguments` and waits until it owns `service`.
    bool startMock(const QDBusConnection &bus, const QString &service,
                   const QStringList &arguments);
    QDBusMessage callMock(const QString &service, const QString &path, const QString &method,
                          const QVariantList &arguments);
    QStringList notifyCalls() const;
    // Every lock the mocks hold now. Asked on the connections the session uses, so the answer
    // comes after every message the session sent before.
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
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    m_dir = std::make_unique<QTemporaryDir>();
    m_sessionAddress = startBus(QStringLiteral("session"));
    m_systemAddress = startBus(QStringLiteral("system"));
    QVERIFY2(!m_sessionAddress.isEmpty() && !m_systemAddress.isEmpty(),
             "dbus-daemon did not start (Debian package dbus-daemon)");
    m_session = QDBusConnection::connectToBus(m_sessionAddress, QStringLiteral("test-session"));
    m_system = QDBusConnection::connectToBus(m_systemAddress, QStringLiteral("test-system"));
    QVERIFY(m_session.isConnected() && m_system.isConnected());
    m_updates.clear();
}

void TestDesktopSession::cleanup()
{
    m_desktop.reset();
    m_session = QDBusConnection(QString());
    m_system = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(QStringLiteral("test-session"));
    QDBusConnection::disconnectFromBus(QStringLiteral("test-system"));
    // Mocks first, then the buses they are on.
    for (auto it = m_processes.rbegin(); it != m_processes.rend(); ++it) {
        (*it)->terminate();
        if (!(*it)->waitForFinished(5000))
            (*it)->kill();
    }
    m_processes.clear();
    m_dir.reset();
}

QString TestDesktopSession::startBus(const QString &name)
{
    const QString config = m_dir->filePath(name + QStringLiteral(".conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(QStringLiteral(R"(<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)")
                   .arg(m_dir->path())
                   .toUtf8());
    file.close();
    auto &process = m_processes.emplace_back(std::make_unique<QProcess>());
    // As root it says, harmlessly, that it may not raise its limit of open files.
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--config-file=") + config, QStringLiteral("--print-address"),
                    QStringLiteral("--nofork")});
    if (!QTest::qWaitFor([&] { return process->canReadLine(); }, 20000))
        return {};
    return QString::fromUtf8(process->readLine().trimmed());
}

bool TestDesktopSession::startMock(const QDBusConnection &bus, const QString &service,
                                   const QStringList &arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_sessionAddress);
    env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), m_systemAddress);
    auto &process = m_processes.emplace_back(std::make_unique<QProcess>());
    process->setProcessEnvironment(env);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Debian's module is for Debian's Python; another python3 may come first on the PATH.
    process->start(QStringLiteral("/usr/bin/python3"),
                   QStringList{QStringLiteral("-m"), QStringLiteral("dbusmock")} + arguments);
    return QTest::qWaitFor(
               [&] {
                   return bus.interface()->isServiceRegistered(service).value() ||
                          process->state() == QProcess::NotRunning;
               },
               20000) &&
           process->state() == QProcess::Running;
}

QDBusMessage TestDesktopSession::callMock(const QString &service, const QString &path,
                                          const QString &method, const QVariantList &arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, mockInterface, method);
    call.setArguments(arguments);
    return (service == login ? m_system : m_session).call(call);
}

QStringList TestDesktopSession::notifyCalls() const
{
    QStringList calls;
    QFile log(m_dir->filePath(QStringLiteral("notifications.log")));
    if (!log.open(QIODevice::ReadOnly))
        return calls;
    // "<time> Notify <arguments>"
    for (const QByteArray &line : log.readAll().split('\n')) {
        const QString call = QString::fromUtf8(line).section(QLatin1Char(' '), 1);
        if (call.startsWith(QStringLiteral("Notify ")))
            calls << call;
    }
    return calls;
}

QStringList TestDesktopSession::held() const
{
    QStringList locks;
    const QDBusMessage portalLocks = m_session.call(QDBusMessage::createMethodCall(
        portal, portalPath, QStringLiteral("com.example.Test"), QStringLiteral("Held")));
    if (portalLocks.type() == QDBusMessage::ReplyMessage)
        locks += portalLocks.arguments().value(0).toStringList();
    const QDBusMessage logindLocks = m_system.call(QDBusMessage::createMethodCall(
        login, QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("ListInhibitors")));
    if (logindLocks.type() == QDBusMessage::ReplyMessage) {
        const auto list = logindLocks.arguments().value(0).value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            QString what, who, why, mode;
            uint uid = 0, pid = 0;
            list.beginStructure();
            list >> what >> who >> why >> mode >> uid >> pid;
            list.endStructure();
            locks << QStringList{QStringLiteral("logind"), what, who, why, mode}.join('|');
        }
        list.endArray();
    }
    return locks;
}

void TestDesktopSession::onUpdate(const QString &uri, const QVariantMap &properties)
{
    const bool visible = properties.value(QStringLiteral("progress-visible")).toBool();
    m_updates << uri + QLatin1Char(' ') +
                     (visible
                          ? QString::number(properties.value(QStringLiteral("progress")).toDouble())
                          : QStringLiteral("hidden"));
}

void TestDesktopSession::progress()
{
    QVERIFY(
        m_session.connect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
                          QStringLiteral("Update"), this, SLOT(onUpdate(QString, QVariantMap))));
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
        expected << QStringLiteral("application://quenlide.desktop ") + QLatin1String(value);
    QTRY_COMPARE_WITH_TIMEOUT(m_updates, expected, 10000);
}

void TestDesktopSession::notifications_data()
{
    // Signals sent once the notification (id 1) shows: "token ID TOKEN", "action ID KEY", as
    // the notification service sends them, or "foreign ..." from another sender. Then the
    // service sends "action 1 default" once more; `activations` are the tokens the clicks
    // brought.
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QStringList>("activations");

    QTest::newRow("clicked") << QStringList{QStringLiteral("token 1 abc"),
                                            QStringLiteral("action 1 default")}
                             << QStringList{QStringLiteral("abc"), QString()};
    QTest::newRow("clicked without token")
        << QStringList{QStringLiteral("action 1 default")} << QStringList{QString(), QString()};
    QTest::newRow("another notification")
        << QStringList{QStringLiteral("token 2 abc"), QStringLiteral("action 2 default")}
        << QStringList{QString()};
    QTest::newRow("another action")
        << QStringList{QStringLiteral("action 1 reply")} << QStringList{QString()};
    QTest::newRow("another sender") << QStringList{QStringLiteral("foreign token 1 abc"),
                                                   QStringLiteral("foreign action 1 default")}
                                    << QStringList{QString()};
}

void TestDesktopSession::notifications()
{
    QFETCH(QStringList, sent);
    QFETCH(QStringList, activations);
    const QString log = m_dir->filePath(QStringLiteral("notifications.log"));
    QVERIFY(startMock(m_session, notifyService,
                      {QStringLiteral("--template"), QStringLiteral("notification_daemon"),
                       QStringLiteral("--logfile"), log}));
    m_desktop = std::make_unique<DesktopSession>(m_session, m_system);
    QSignalSpy activated(m_desktop.get(), &DesktopSession::activated);

    const QString first = QStringLiteral(
        R"(Notify "Quenlide" 0 "quenlide" "12 videos converted" "" ["default", "Show"] )"
        R"({"desktop-entry": "quenlide"} -1)");
    m_desktop->notify(QStringLiteral("12 videos converted"));
    QTRY_COMPARE_WITH_TIMEOUT(notifyCalls(), QStringList{first}, 10000);

    // Sends one line of `sent`, without waiting.
    const auto send = [this](const QString &line) {
        QStringList words = line.split(QLatin1Char(' '));
        const bool foreign = words.first() == QStringLiteral("foreign");
        if (foreign)
            words.removeFirst();
        const QString name = words[0] == QStringLiteral("token") ? QStringLiteral("ActivationToken")
                                                                 : QStringLiteral("ActionInvoked");
        const QVariantList arguments{words[1].toUInt(), words[2]};
        QDBusMessage message =
            foreign ? QDBusMessage::createSignal(notifyPath, notifyService, name)
                    : QDBusMessage::createMethodCall(notifyService, notifyPath, mockInterface,
                                                     QStringLiteral("EmitSignal"));
        message.setArguments(
            foreign ? arguments
                    : QVariantList{notifyService, name, QStringLiteral("us"), QVariant(arguments)});
        m_session.send(message);
    };
    // Qt may hand over the reply that names the notification after signals that came later.
    // Click until a click counts; the signals after the marked one come in order after it.
    QTRY_VERIFY_WITH_TIMEOUT((send(QStringLiteral("action 1 default")), !activated.isEmpty()),
                             10000);
    send(QStringLiteral("token 1 marked"));
    send(QStringLiteral("action 1 default"));
    QTRY_COMPARE_WITH_TIMEOUT(activated.last().value(0).toString(), QStringLiteral("marked"),
                              10000);
    activated.clear();

    for (const QString &line : sent + QStringList{QStringLiteral("action 1 default")})
        send(line);
    QTRY_COMPARE_WITH_TIMEOUT(activated.size(), activations.size(), 10000);
    for (qsizetype i = 0; i < activations.size(); ++i)
        QCOMPARE(activated[i].value(0).toString(), activations[i]);

    // The second takes the place of the first.
    m_desktop->notify(QStringLiteral("3 of 12 could not be converted"));
    QTRY_COMPARE_WITH_TIMEOUT(notifyCalls().value(1),
                              QStringLiteral(R"(Notify "Quenlide" 1 "quenlide" )"
                                             R"("3 of 12 could not be converted" "" )"
                                             R"(["default", "Show"] {"desktop-entry": )"
                                             R"("quenlide"} -1)"),
                              10000);
}

void TestDesktopSession::inhibitor_data()
{
    // `steps` are run one after another; the actions of one step, split by "; ", in one go
    // (so before any reply). `locks` is what the mocks hold after each step.
    QTest::addColumn<QStringList>("services");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("locks");

    const QString converting = QStringLiteral("inhibit Converting videos");
    const QString saving = QStringLiteral("inhibit Saving videos");
    const QString release = QStringLiteral("release");
    const QString destroy = QStringLiteral("destroy");
    const QString portalAndLogind[] = {QStringLiteral("portal"), QStringLiteral("logind")};

    QTest::newRow("portal before logind")
        << QStringList(std::begin(portalAndLogind), std::end(portalAndLogind))
        << QStringList{converting, release} << QStringList{portalConverting, QString()};
    QTest::newRow("logind without portal")
        << QStringList{QStringLiteral("logind")} << QStringList{converting, release}
        << QStringList{logindConverting, QString()};
    QTest::newRow("portal without inhibiting")
        << QStringList{QStringLiteral("bare portal"), QStringLiteral("logind")}
        << QStringList{saving, destroy} << QStringList{logindSaving, QString()};
    QTest::newRow("portal: new reason replaces")
        << QStringList{QStringLiteral("portal")} << QStringList{converting, saving, saving, destroy}
        << QStringList{portalConverting, portalSaving, portalSaving, QString()};
    QTest::newRow("logind: new reason replaces")
        << QStringList{QStringLiteral("logind")} << QStringList{converting, saving, release}
        << QStringList{logindConverting, logindSaving, QString()};
    QTest::newRow("portal: released before granted")
        << QStringList{QStringLiteral("portal")}
        << QStringList{converting + "; " + release, saving, release}
        << QStringList{QString(), portalSaving, QString()};
    QTest::newRow("portal: destroyed before granted")
        << QStringList{QStringLiteral("portal")} << QStringList{converting + "; " + destroy}
        << QStringList{QString()};
    QTest::newRow("portal: asked again before granted")
        << QStringList{QStringLiteral("portal")}
        << QStringList{converting + "; " + release + "; " + converting, release}
        << QStringList{portalConverting, QString()};
    QTest::newRow("logind: released before granted")
        << QStringList{QStringLiteral("no session bus"), QStringLiteral("logind")}
        << QStringList{converting + "; " + release, saving, destroy}
        << QStringList{QString(), logindSaving, QString()};
    QTest::newRow("no service") << QStringList() << QStringList{converting, release}
                                << QStringList{QString(), QString()};
}

void TestDesktopSession::inhibitor()
{
    QFETCH(QStringList, services);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, locks);

    if (services.contains(QStringLiteral("portal")) ||
        services.contains(QStringLiteral("bare portal"))) {
        QVERIFY(startMock(m_session, portal,
                          {QStringLiteral("--session"), portal, portalPath,
                           QStringLiteral("org.freedesktop.portal.Inhibit")}));
        const QString test = QStringLiteral("com.example.Test");
        const QVariantList list{test, QStringLiteral("Held"), QString(), QStringLiteral("as"),
                                QStringLiteral("ret = sorted(getattr(self, 'held', {}).values())")};
        QCOMPARE(callMock(portal, portalPath, QStringLiteral("AddMethod"), list).errorMessage(),
                 QString());
        if (services.contains(QStringLiteral("portal"))) {
            const QVariantList inhibit{QString(), QStringLiteral("Inhibit"),
                                       QStringLiteral("sua{sv}"), QStringLiteral("o"),
                                       portalInhibit};
            QCOMPARE(
                callMock(portal, portalPath, QStringLiteral("AddMethod"), inhibit).errorMessage(),
                QString());
        }
    }
    if (services.contains(QStringLiteral("logind")))
        QVERIFY(
            startMock(m_system, login, {QStringLiteral("--template"), QStringLiteral("logind")}));
    const QDBusConnection none(QStringLiteral("no bus"));
    m_desktop = std::make_unique<DesktopSession>(
        services.contains(QStringLiteral("no session bus")) ? none : m_session, m_system);

    for (qsizetype i = 0; i < steps.size(); ++i) {
        for (const QString &action : steps[i].split(QStringLiteral("; "))) {
            if (action.startsWith(QStringLiteral("inhibit ")))
                m_desktop->inhibit(action.section(QLatin1Char(' '), 1));
            else if (action == QStringLiteral("release"))
                m_desktop->release();
            else
                m_desktop.reset();
        }
        QTRY_COMPARE_WITH_TIMEOUT(held().join(QStringLiteral(" + ")), locks[i], 10000);
    }
}

// Fails on any warning printed (see init()).
void TestDesktopSession::withoutBus()
{
    const QDBusConnection none(QStringLiteral("no bus"));
    m_desktop = std::make_unique<DesktopSession>(none, none);
    m_desktop->setProgress(0.5);
    m_desktop->notify(QStringLiteral("12 videos converted"));
    m_desktop->inhibit(QStringLiteral("Converting videos"));
    m_desktop->release();
    m_desktop->inhibit(QStringLiteral("Saving videos"));
    m_desktop.reset();
}

QTEST_GUILESS_MAIN(TestDesktopSession)
#include "tst_desktopsession.moc"
