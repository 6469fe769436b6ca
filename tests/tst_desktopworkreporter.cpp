#include "app/endsignals.h"
#include "app/mainwindow.h"
#include "convert/batchrun.h"
#include "desktopbuses.h"
#include "fakeconverterenv.h"
#include "fakeservices.h"
#include "inputlist/inputlist.h"
#include "platform/desktopsession.h"
#include "results/playerwidget.h"
#include "results/resultswindow.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QVideoWidget>
#include <QWindow>
#include <QtTest>

#include <csignal>

// Runs of the sample files and saves, told to a desktop on private buses with the notification
// service and the portal standing in.
class TestDesktopWorkReporter : public QObject {
    Q_OBJECT

private slots:
    void runsAndSaves_data();
    void runsAndSaves();
    void onUpdate(const QString &, const QVariantMap &properties)
    {
        m_updates << (properties.value("progress-visible").toBool()
                          ? QString::number(properties.value("progress").toDouble())
                          : "hidden");
    }

private:
    IsolatedUserDirs m_dirs;
    QStringList m_updates;
};

void TestDesktopWorkReporter::runsAndSaves_data()
{
    // `sources`: how many samples are converted; the stand-in fails those whose path holds
    // `failFor`. `way`: "end" lets the run end, "progress" too, each converter telling it is 40 %
    // through its file at once; "close" and "SIGTERM" end the program during the
    // second conversion; after the run, "save" saves the results, "blocked save" where one file
    // cannot be written, "closed save" closes the results window as the save begins.
    // `updates`: the task-bar progress; `notifications`: their texts.
    QTest::addColumn<int>("sources");
    QTest::addColumn<QByteArray>("failFor");
    QTest::addColumn<bool>("active");
    QTest::addColumn<QString>("way");
    QTest::addColumn<QStringList>("updates");
    QTest::addColumn<QStringList>("notifications");

    const QStringList thirds{"0", "0.333333", "0.666667", "hidden"};
    const QStringList stopped{"0", "0.333333", "hidden"};
    const QStringList one{"0", "hidden"};
    const QStringList none;
    QTest::newRow("samples") << 3 << QByteArray() << false << "end" << thirds
                             << QStringList{"3 videos converted"};
    QTest::newRow("window active") << 3 << QByteArray() << true << "end" << thirds << none;
    QTest::newRow("one failed") << 3 << QByteArray("countdown") << false << "end" << thirds
                                << QStringList{"1 of 3 could not be converted"};
    QTest::newRow("none converted") << 3 << QByteArray(".wmv") << false << "end" << thirds
                                    << QStringList{"3 of 3 could not be converted"};
    QTest::newRow("window closed") << 3 << QByteArray() << false << "close" << stopped << none;
    QTest::newRow("SIGTERM") << 3 << QByteArray() << false << "SIGTERM" << stopped << none;
    QTest::newRow("save") << 1 << QByteArray() << false << "save" << one
                          << QStringList{"1 video converted", "1 file saved to <out>"};
    QTest::newRow("save, results window active")
        << 1 << QByteArray() << true << "save" << one << none;
    QTest::newRow("blocked save") << 3 << QByteArray() << false << "blocked save" << thirds
                                  << QStringList{"3 videos converted",
                                                 "2 of 3 files saved to <out>"};
    QTest::newRow("save cut short")
        << 1 << QByteArray() << false << "closed save" << one << QStringList{"1 video converted"};
    QTest::newRow("progress within a file")
        << 3 << QByteArray() << false << "progress"
        << QStringList{"0", "0.133333", "0.333333", "0.466667", "0.666667", "0.8", "hidden"}
        << QStringList{"3 videos converted"};
}

void TestDesktopWorkReporter::runsAndSaves()
{
    QFETCH(int, sources);
    QFETCH(QByteArray, failFor);
    QFETCH(bool, active);
    QFETCH(QString, way);
    QFETCH(QStringList, updates);
    QFETCH(QStringList, notifications);
    const bool stop = way == "close" || way == "SIGTERM";
    QTemporaryDir program, temp, out;
    QVERIFY(installFakeConverter(program.path()));
    ScopedEnv env;
    env.set("temp", QFile::encodeName(temp.path()));
    env.set("FAKECONVERTER_FAIL_FOR", failFor.isEmpty() ? "no source" : failFor);
    env.set("FAKECONVERTER_SLEEP_MS", stop ? "30000" : "0");
    env.set("FAKECONVERTER_SLEEP_FOR", "countdown");
    if (way == "progress")
        env.set("FAKECONVERTER_STDERR", "  Duration: 00:20:00.00, start: 0.000000\nframe=  1 "
                                        "time=00:08:00.00 bitrate=N/A\r");
    DesktopBuses buses;
    QVERIFY(buses.isUp() && buses.startNotifications() && buses.startPortal());
    QVERIFY(buses.session().connect({}, {}, "com.canonical.Unity.LauncherEntry", "Update", this,
                                    SLOT(onUpdate(QString, QVariantMap))));
    m_updates.clear();
    DesktopSession desktop(buses.session(), buses.system());
    FakeServices services;
    for (int i = 0; i < 100; ++i)
        services.random.values.append(QRandomGenerator::global()->generateDouble());
    MainWindow form(services.context(program.path()));
    form.setDesktopSession(desktop);
    EndSignals endSignals;
    connect(&endSignals, &EndSignals::received, &form, &MainWindow::endOnSignal);
    QSignalSpy ended(&form, &MainWindow::programEndRequested);
    const QDir samples(runtimeDir() + "/Samples");
    for (const QString &name : samples.entryList({"*.wmv"}, QDir::Files).mid(0, sources))
        form.inputList().AddInputFile(samples.filePath(name));

    // The lock before the run and as each row starts; whether it has gone by the time the
    // run's or the save's closing message shows.
    QStringList locks{buses.heldLocks().join(" + ")};
    connect(&form.batchRun(), &BatchRun::rowStarted, this, [&](int done) {
        locks << buses.heldLocks().join(" + ");
        if (done == 1 && way == "close")
            QTimer::singleShot(0, &form, &QWidget::close);
        if (done == 1 && way == "SIGTERM")
            QTimer::singleShot(0, [] { ::raise(SIGTERM); });
    });
    QStringList heldAtBox;
    services.messages.onShow = [&](const MessageRequest &box) {
        if ((box.text == "Failed to convert." || box.text == "Done.") &&
            !QTest::qWaitFor([&] { return buses.heldLocks().isEmpty(); }))
            heldAtBox << box.text;
    };
    // The user at work in another program's window: none of this program's is active.
    QWindow elsewhere;
    const auto lookAway = [&] {
        elsewhere.isVisible() ? elsewhere.requestActivate() : elsewhere.show();
        return QTest::qWaitForWindowActive(&elsewhere) && !QApplication::activeWindow();
    };
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form) && (active || lookAway()));
    form.PushButton2->click();
    QTRY_VERIFY_WITH_TIMEOUT(!form.batchRun().isActive(), 20000);
    QCOMPARE(locks,
             QStringList{""} + QStringList(stop ? 2 : sources, "portal [] 12 Converting videos"));
    QTRY_COMPARE_WITH_TIMEOUT(buses.heldLocks(), QStringList(), 10000);

    ResultsWindow *results = form.resultsWindow();
    if (way.endsWith("save")) {
        // The picture goes on screen once its area is painted; on the test's platform showing
        // it activates its window, which must not happen behind the user's back below.
        QVERIFY(QTest::qWaitForWindowActive(results));
        QTRY_VERIFY(results->WindowsMediaPlayer1->videoWidget()->isVisible());
        QVERIFY(active || lookAway());
        results->Text1->setText(out.path() + "/");
        QVERIFY(way != "blocked save" || QDir().mkpath(out.filePath("countdown.mp4")));
        QSignalSpy saved(results, &ResultsWindow::saveFinished);
        results->PushButton6->click();
        QCOMPARE(buses.heldLocks(), QStringList{"portal [] 12 Saving videos"});
        if (way == "closed save")
            results->close();
        else
            QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, 20000);
    }
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), int(way.startsWith("close") || stop), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(buses.heldLocks(), QStringList(), 10000);
    QCOMPARE(heldAtBox, QStringList());
    QTRY_COMPARE_WITH_TIMEOUT(m_updates, updates, 10000);
    QStringList texts;
    const QRegularExpression notify(R"re(^Notify "Quenlide" \d+ "quenlide" "(.*)" "" )re");
    for (const QString &call : buses.notifyCalls())
        texts << notify.match(call).captured(1).replace(out.path(), "<out>");
    QCOMPARE(texts, notifications);

    // A click on the notification brings the visible window back, out of the task bar too.
    // (Minimized, the results window may still show its picture anew, and with it come active
    // on the test's platform; only the click takes it out of the task bar.)
    QWidget *shown = form.isVisible() ? static_cast<QWidget *>(&form) : results;
    if (!texts.isEmpty() && shown->isVisible()) {
        shown->setWindowState(Qt::WindowMinimized);
        QTRY_VERIFY(lookAway());
        QTRY_VERIFY_WITH_TIMEOUT((buses.sendAsNotifications("ActionInvoked", 1, "default"),
                                  QApplication::activeWindow() == shown && !shown->isMinimized()),
                                 10000);
    }

    // Once the program is on its way out, a click shows neither window again.
    if (!texts.isEmpty()) {
        form.endProgram();
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 20000);
        QSignalSpy clicked(&desktop, &DesktopSession::activated);
        buses.sendAsNotifications("ActionInvoked", 1, "default");
        QTRY_VERIFY_WITH_TIMEOUT(!clicked.isEmpty(), 10000);
        QVERIFY(!form.isVisible() && !results->isVisible());
    }
}

QTEST_MAIN(TestDesktopWorkReporter)
#include "tst_desktopworkreporter.moc"
