#include "convert/processrunner.h"
#include "fakeconverterenv.h"
#include "testenv.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>

class TestProcessRunner : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void windowStyle_data();
    void windowStyle();
    void startFailures_data();
    void startFailures();
    void exitCodes_data();
    void exitCodes();
    void pollCounter_data();
    void pollCounter();
    void eachCallCountsFromOne();
    void windowEventsGoOnWhileWaiting();
    void argumentsArriveUnchanged();
    void neitherInputNorOutputCanStall();
    void stopEndsTheProcess_data();
    void stopEndsTheProcess();

private:
    // Runs the stand-in converter, recording every text it shows.
    int run(const QStringList &arguments = {}, RunControl *control = nullptr);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScopedEnv> m_env;
    QStringList m_texts;
};

void TestProcessRunner::init()
{
    QVERIFY(QFileInfo(fakeConverterPath()).isExecutable());
    m_dir = std::make_unique<QTemporaryDir>();
    m_env = std::make_unique<ScopedEnv>();
    m_texts.clear();
}

void TestProcessRunner::cleanup()
{
    m_env.reset();
    m_dir.reset();
}

int TestProcessRunner::run(const QStringList &arguments, RunControl *control)
{
    return RunAndWait(
        fakeConverterPath(), arguments, 0, [this](const QString &text) { m_texts.append(text); },
        control);
}

void TestProcessRunner::windowStyle_data()
{
    QTest::addColumn<std::optional<int>>("given");
    QTest::addColumn<int>("settled");
    QTest::newRow("left out") << std::optional<int>() << 6;
    QTest::newRow("-1") << std::optional<int>(-1) << 6;
    QTest::newRow("7") << std::optional<int>(7) << 6;
    QTest::newRow("0") << std::optional<int>(0) << 0;
    QTest::newRow("3") << std::optional<int>(3) << 3;
    QTest::newRow("6") << std::optional<int>(6) << 6;
}

void TestProcessRunner::windowStyle()
{
    QFETCH(std::optional<int>, given);
    QFETCH(int, settled);
    QCOMPARE(settleWindowStyle(given), settled);
}

void TestProcessRunner::startFailures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("errorNumber");
    QTest::newRow("missing file") << "missing" << kErrorFileNotFound;
    QTest::newRow("missing folder on the way") << "missing folder" << kErrorFileNotFound;
    QTest::newRow("not on PATH") << "bare name" << kErrorFileNotFound;
    QTest::newRow("a folder") << "folder" << kErrorPermissionDenied;
    QTest::newRow("not executable") << "plain file" << kErrorPermissionDenied;
    QTest::newRow("nothing named") << "empty" << kErrorInvalidArgument;
}

void TestProcessRunner::startFailures()
{
    QFETCH(QString, kind);
    QFETCH(int, errorNumber);
    QString program;
    if (kind == QLatin1String("missing"))
        program = m_dir->filePath(QStringLiteral("ffmpeg"));
    else if (kind == QLatin1String("missing folder"))
        program = m_dir->filePath(QStringLiteral("no/such/ffmpeg"));
    else if (kind == QLatin1String("bare name"))
        program = QStringLiteral("quenlide-no-such-converter");
    else if (kind == QLatin1String("folder"))
        program = m_dir->path();
    else if (kind == QLatin1String("plain file")) {
        program = m_dir->filePath(QStringLiteral("ffmpeg"));
        QVERIFY(writeFile(program, "#!/bin/sh\nexit 0\n"));
        QVERIFY(::chmod(QFile::encodeName(program).constData(), 0644) == 0);
    }
    int shown = 0;
    const int result = RunAndWait(program, {}, 0, [&](const QString &) { ++shown; });
    QCOMPARE(result, kStartFailedBase + errorNumber);
    QCOMPARE(shown, 0); // returned at once, the bar's text untouched
}

void TestProcessRunner::exitCodes_data()
{
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("exit 0") << QByteArray("FAKECONVERTER_EXIT") << QByteArray("0") << 0;
    QTest::newRow("exit 3") << QByteArray("FAKECONVERTER_EXIT") << QByteArray("3") << 3;
    QTest::newRow("exit 255") << QByteArray("FAKECONVERTER_EXIT") << QByteArray("255") << 255;
    QTest::newRow("crash") << QByteArray("FAKECONVERTER_CRASH") << QByteArray("1") << -SIGABRT;
}

void TestProcessRunner::exitCodes()
{
    QFETCH(QByteArray, variable);
    QFETCH(QByteArray, value);
    QFETCH(int, expected);
    m_env->set(variable.constData(), value);
    QCOMPARE(run({m_dir->filePath(QStringLiteral("out.mp4"))}), expected);
}

void TestProcessRunner::pollCounter_data()
{
    QTest::addColumn<int>("sleepMs");
    QTest::addColumn<int>("lowest");
    QTest::addColumn<int>("highest");
    QTest::newRow("ends at once") << 0 << 1 << 2;
    QTest::newRow("about a second") << 1000 << 10 << 12;
}

void TestProcessRunner::pollCounter()
{
    QFETCH(int, sleepMs);
    QFETCH(int, lowest);
    QFETCH(int, highest);
    m_env->set("FAKECONVERTER_SLEEP_MS", QByteArray::number(sleepMs));
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(run(), 0);
    const qint64 elapsed = timer.elapsed();
    QVERIFY2(elapsed >= 100, qPrintable(QString::number(elapsed)));
    QVERIFY(!m_texts.isEmpty());
    // Every poll shows the next number, with nothing but the text's own blank in between.
    for (int i = 0; i < m_texts.size(); ++i)
        QCOMPARE(m_texts[i], QStringLiteral("Please wait.. %1").arg(i + 1));
    QVERIFY2(m_texts.size() >= lowest && m_texts.size() <= highest,
             qPrintable(m_texts.constLast()));
}

void TestProcessRunner::eachCallCountsFromOne()
{
    QCOMPARE(run(), 0);
    const qsizetype first = m_texts.size();
    QCOMPARE(run(), 0);
    QVERIFY(m_texts.size() > first);
    QCOMPARE(m_texts[first], QStringLiteral("Please wait.. 1"));
}

void TestProcessRunner::windowEventsGoOnWhileWaiting()
{
    m_env->set("FAKECONVERTER_SLEEP_MS", "600");
    int ticks = 0;
    QTimer ticker;
    ticker.setInterval(10);
    connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start();
    QCOMPARE(run(), 0);
    // A 10 ms timer keeps firing through the 100 ms pauses: the wait never blocks the thread.
    QVERIFY2(ticks >= 30, qPrintable(QString::number(ticks)));
}

void TestProcessRunner::argumentsArriveUnchanged()
{
    const QString log = m_dir->filePath(QStringLiteral("argv.log"));
    m_env->set("FAKECONVERTER_LOG", QFile::encodeName(log));
    const QStringList arguments{QStringLiteral("two  blanks"),
                                QStringLiteral("\"quoted\" 'and' `this`"),
                                QStringLiteral("$HOME; rm -rf * | cat > x"),
                                QString(),
                                QStringLiteral("-leading dash"),
                                QStringLiteral("Fjörd Ωmega 映画"),
                                QStringLiteral("line\nbreak"),
                                m_dir->filePath(QStringLiteral("out put.mp4"))};
    QCOMPARE(run(arguments), 0);
    const auto calls = readConverterLog(log);
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0], encodedArgv(fakeConverterPath(), arguments));
}

void TestProcessRunner::neitherInputNorOutputCanStall()
{
    // Reads its input to the end and writes far more than a pipe holds, on both channels.
    m_env->set("FAKECONVERTER_READ_STDIN", "1");
    m_env->set("FAKECONVERTER_NOISE", QByteArray::number(4 * 1024 * 1024));
    RunControl control;
    QTimer::singleShot(20000, [&] { control.stop(); }); // a stalled converter fails the test
    QCOMPARE(run({}, &control), 0);
    QVERIFY(!control.stopRequested());
}

void TestProcessRunner::stopEndsTheProcess_data()
{
    QTest::addColumn<bool>("ignoresTerminate");
    QTest::addColumn<int>("expected");
    QTest::newRow("ends on terminate") << false << -SIGTERM;
    QTest::newRow("killed after the grace") << true << -SIGKILL;
}

void TestProcessRunner::stopEndsTheProcess()
{
    QFETCH(bool, ignoresTerminate);
    QFETCH(int, expected);
    const QString pidFile = m_dir->filePath(QStringLiteral("pid"));
    const QString childPidFile = m_dir->filePath(QStringLiteral("child"));
    m_env->set("FAKECONVERTER_PIDFILE", QFile::encodeName(pidFile));
    // As a wrapper script would, the converter has started a process of its own.
    m_env->set("FAKECONVERTER_CHILD_PIDFILE", QFile::encodeName(childPidFile));
    m_env->set("FAKECONVERTER_SLEEP_MS", "30000");
    if (ignoresTerminate)
        m_env->set("FAKECONVERTER_IGNORE_TERM", "1");
    RunControl control;
    // Long enough that a converter answering terminate is seen to end within it under load.
    const std::chrono::milliseconds grace(1500);
    QElapsedTimer timer;
    qint64 stoppedAt = -1;
    bool goneWhenStopReturned = false;
    bool childGoneWhenStopReturned = false;
    QTimer trigger;
    trigger.setInterval(20);
    connect(&trigger, &QTimer::timeout, [&] {
        // Once the converter has started its own process.
        const pid_t child = pidFrom(childPidFile);
        if (child <= 0)
            return;
        trigger.stop();
        QVERIFY(control.running());
        QVERIFY(!processGone(child));
        timer.start();
        control.stop(grace);
        stoppedAt = timer.elapsed();
        goneWhenStopReturned = processGone(pidFrom(pidFile));
        childGoneWhenStopReturned = processGone(child);
    });
    trigger.start();
    const int result = run({}, &control);
    const qint64 returnedAfter = timer.elapsed();
    QCOMPARE(result, expected);
    QVERIFY(control.stopRequested());
    QVERIFY(!control.running());
    QVERIFY(goneWhenStopReturned);
    QVERIFY(childGoneWhenStopReturned);
    // Terminate is answered at once; a converter that ignores it is killed after the grace.
    if (ignoresTerminate)
        QVERIFY2(stoppedAt >= grace.count(), qPrintable(QString::number(stoppedAt)));
    else
        QVERIFY2(stoppedAt < grace.count(), qPrintable(QString::number(stoppedAt)));
    // And the runner returns without another pause.
    QVERIFY2(returnedAfter - stoppedAt < 100, qPrintable(QString::number(returnedAfter)));
}

QTEST_GUILESS_MAIN(TestProcessRunner)
#include "tst_processrunner.moc"
