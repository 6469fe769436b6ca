/*
 * Tests DesktopSession against private D-Bus buses with mock services from DesktopBuses. The areas
 * covered are launcher progress signals, desktop notifications and their clicks, sleep inhibition
 * through the portal or logind, and how the user's session bus is found. init starts fresh buses
 * for each test function and makes any printed warning a failure, and cleanup destroys the session
 * before its buses. Results are awaited with QTRY_* macros, since replies and signals arrive
 * through the event loop.
 */
#include "desktopbuses.h"
#include "fakeconverterenv.h"
#include "platform/desktopsession.h"

#include <QDBusMessage>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

class TestDesktopSession : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    // Runs once at the end, removing the buses kept across the rows of sessionBusOnlyWhereNamed.
    void cleanupTestCase() { m_lastingBuses.reset(); }
    void progress();
    void notifications_data();
    void notifications();
    void inhibitor_data();
    void inhibitor();
    void sessionBusOnlyWhereNamed_data();
    void sessionBusOnlyWhereNamed();

    void onUpdate(const QString &uri, const QVariantMap &properties);

private:
    std::unique_ptr<DesktopBuses> m_buses;
    std::unique_ptr<DesktopBuses> m_lastingBuses; // for the whole run, as Qt keeps its session bus
    std::unique_ptr<DesktopSession> m_desktop;
    // Updates as onUpdate records them, in order of arrival.
    QStringList m_updates;
};

void TestDesktopSession::init()
{
    // Nothing may be printed: a missing bus or service is no news to the user.
    QTest::failOnWarning(QRegularExpression(".*"));
    m_buses = std::make_unique<DesktopBuses>();
    QVERIFY(m_buses->isUp());
    m_updates.clear();
}

void TestDesktopSession::cleanup()
{
    // The session goes first, so whatever it sends while being destroyed still has a bus to go out
    // on.
    m_desktop.reset();
    m_buses.reset();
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
    // Listens for the signal from any sender and any path on the private session bus.
    QVERIFY(m_buses->session().connect({}, {}, "com.canonical.Unity.LauncherEntry", "Update", this,
                                       SLOT(onUpdate(QString, QVariantMap))));
    m_desktop = std::make_unique<DesktopSession>(m_buses->session(), m_buses->system());
    // Expected trace: 0.25 is sent, the repeated 0.25 is not, 0.5 is, and 2.0 is clamped to 1. The
    // first hide is sent and the second is not. Then -1 is clamped to 0, and destroying the
    // session hides the progress once more.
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
    // The mock notification service must be running before the session is made.
    QVERIFY(m_buses->startNotifications());
    m_desktop = std::make_unique<DesktopSession>(m_buses->session(), m_buses->system());
    QSignalSpy activated(m_desktop.get(), &DesktopSession::activated);

    m_desktop->notify("12 videos converted");
    // The first Notify replaces nothing (id 0), carries a "default" action labelled "Show", and
    // never expires (-1).
    QTRY_COMPARE_WITH_TIMEOUT(m_buses->notifyCalls(),
                              QStringList{R"(Notify "Quenlide" 0 "quenlide" "12 videos converted" )"
                                          R"("" ["default", "Show"] {"desktop-entry": "quenlide"} )"
                                          R"(-1)"},
                              10000);

    // Parses a line from its end: the third-last word picks ActivationToken or ActionInvoked, the
    // second-last is the id, and the last is the token or action key. E.g. "foreign token 1 abc"
    // sends ActivationToken(1, "abc") from the test's own connection instead of from the service's
    // name.
    const auto send = [this](const QString &line) {
        const QStringList words = line.split(' ');
        const QString name =
            words[words.size() - 3] == "token" ? "ActivationToken" : "ActionInvoked";
        const uint id = words[words.size() - 2].toUInt();
        if (words.first() != "foreign")
            return m_buses->sendAsNotifications(name, id, words.last());
        QDBusMessage message = QDBusMessage::createSignal("/org/freedesktop/Notifications",
                                                          "org.freedesktop.Notifications", name);
        message.setArguments({id, words.last()});
        m_buses->session().send(message);
    };
    // Qt may hand over the reply that names the notification after signals that came later.
    // Click until a click counts; the signals after the marked one come in order after it.
    QTRY_VERIFY_WITH_TIMEOUT((send("action 1 default"), !activated.isEmpty()), 10000);
    // The "marked" token pairs with the next click. Once it arrives, every earlier stray
    // activation has been counted, and those are cleared.
    send("token 1 marked");
    send("action 1 default");
    QTRY_COMPARE_WITH_TIMEOUT(activated.last().value(0).toString(), "marked", 10000);
    activated.clear();

    // In "clicked", "abc" comes first and then "" for the extra click, so a token serves one click
    // only. In the other rows, only the extra click counts.
    for (const QString &line : sent + QStringList{"action 1 default"})
        send(line);
    QTRY_COMPARE_WITH_TIMEOUT(activated.size(), activations.size(), 10000);
    for (qsizetype i = 0; i < activations.size(); ++i)
        QCOMPARE(activated[i].value(0).toString(), activations[i]);

    // The second takes the place of the first.
    m_desktop->notify("3 of 12 could not be converted");
    // The second call passes the first notification's id 1, so it replaces that notification.
    QTRY_COMPARE_WITH_TIMEOUT(m_buses->notifyCalls().value(1),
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

    // Lock descriptions as the mocks report them. Several held locks would be joined with " + ".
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
    // Nothing is printed (see init()) for what there is no bus at all to tell.
    QTest::newRow("no bus") << "no-session-bus no-system-bus"
                            << QStringList{"progress; notify; inhibit Converting videos; release; "
                                           "inhibit Saving videos; destroy"}
                            << QStringList{""};
}

void TestDesktopSession::inhibitor()
{
    QFETCH(QString, services);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, locks);

    if (services.contains("portal"))
        QVERIFY(m_buses->startPortal(!services.contains("bare-portal")));
    if (services.contains("logind"))
        QVERIFY(m_buses->startLogind());
    // A connection looked up by a name that was never opened, so it is never connected and the
    // session gets a bus it cannot use.
    const QDBusConnection none("no bus");
    m_desktop = std::make_unique<DesktopSession>(
        services.contains("no-session-bus") ? none : m_buses->session(),
        services.contains("no-system-bus") ? none : m_buses->system());

    for (qsizetype i = 0; i < steps.size(); ++i) {
        // From the event loop, as the program acts: objects deleted later go at its next turn.
        bool acted = false;
        QTimer::singleShot(0, this, [&] {
            for (const QString &action : steps[i].split("; ")) {
                // All actions of one step run in a single callback, so none of them sees a D-Bus
                // reply in between. Any word other than those tested, such as "destroy", deletes
                // the session.
                if (action.startsWith("inhibit "))
                    m_desktop->inhibit(action.section(' ', 1));
                else if (action == "release")
                    m_desktop->release();
                else if (action == "progress")
                    m_desktop->setProgress(0.5);
                else if (action == "notify")
                    m_desktop->notify("12 videos converted");
                else
                    m_desktop.reset();
            }
            acted = true;
        });
        // Waits for the callback, then up to 10 s for the mocks' locks to match the step's
        // expected state.
        QTRY_VERIFY(acted);
        QTRY_COMPARE_WITH_TIMEOUT(m_buses->heldLocks().join(" + "), locks[i], 10000);
    }
}

void TestDesktopSession::sessionBusOnlyWhereNamed_data()
{
    QTest::addColumn<QString>("named"); // where the bus is named
    QTest::addColumn<bool>("connected");
    // Qt keeps the first session bus for the process, so one bus serves every row, and the row
    // without one comes last: were the bus asked for there, it would be the kept one, connected.
    QTest::newRow("in the environment") << "environment" << true;
    QTest::newRow("in the runtime folder") << "runtime folder" << true;
    QTest::newRow("nowhere: none is launched") << "" << false;
}

void TestDesktopSession::sessionBusOnlyWhereNamed()
{
    QFETCH(QString, named);
    QFETCH(bool, connected);
    // Each row gets an empty runtime folder and no bus address in the environment, so only what
    // the row sets up can name a bus.
    QTemporaryDir runtime;
    ScopedEnv env;
    env.set("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    env.unset("DBUS_SESSION_BUS_ADDRESS");
    // Launched once for all rows; see the comment in the data function.
    if (!m_lastingBuses)
        m_lastingBuses = std::make_unique<DesktopBuses>();
    const QString address = m_lastingBuses->sessionAddress();
    if (named == "environment")
        env.set("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
    // From an address of the form "unix:path=SOCKET,guid=...", takes SOCKET, up to the next comma.
    const QString socket = QRegularExpression("path=([^,]+)").match(address).captured(1);
    if (named == "runtime folder")
        QVERIFY(QFile::link(socket, runtime.filePath("bus")));
    // When no bus is named, userSessionBus() must not launch one, so the last row stays
    // unconnected.
    QCOMPARE(DesktopSession::userSessionBus().isConnected(), connected);
}

QTEST_GUILESS_MAIN(TestDesktopSession)
#include "tst_desktopsession.moc"
