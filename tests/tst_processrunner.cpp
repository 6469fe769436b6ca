#include "convert/processrunner.h"
#include "fakeconverterenv.h"
#include "testenv.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cerrno>
#include <climits>
#include <csignal>
#include <sys/stat.h>

// The program a case runs, given the test's folder.
using Program = QString (*)(const QString &dir);
Q_DECLARE_METATYPE(Program)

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
    void argumentsArriveUnchanged();
    void neitherInputNorOutputCanStall();
    void stopEndsTheProcess_data();
    void stopEndsTheProcess();
    void stopWithNothingRunning();

private:
    // Runs the stand-in converter, recording every text shown; the result once it is reported.
    int run(const QStringList &arguments = {}, int timeoutMs = 10000);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScopedEnv> m_env;
    std::unique_ptr<ProcessRunner> m_runner;
    QStringList m_texts;
};

void TestProcessRunner::init()
{
    QVERIFY(QFileInfo(fakeConverterPath()).isExecutable());
    m_dir = std::make_unique<QTemporaryDir>();
    m_env = std::make_unique<ScopedEnv>();
    m_runner = std::make_unique<ProcessRunner>();
    m_texts.clear();
    connect(m_runner.get(), &ProcessRunner::progressText, this,
            [this](const QString &text) { m_texts.append(text); });
}

void TestProcessRunner::cleanup()
{
    m_runner.reset();
    m_env.reset();
    m_dir.reset();
}

int TestProcessRunner::run(const QStringList &arguments, int timeoutMs)
{
    QSignalSpy finished(m_runner.get(), &ProcessRunner::finished);
    if (!m_runner->RunAndWait(fakeConverterPath(), arguments, 0))
        return INT_MIN;
    if (!finished.wait(timeoutMs))
        return INT_MIN + 1;
    return finished.first().first().toInt();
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
    QTest::addColumn<Program>("program"); // made in the test's folder
    QTest::addColumn<int>("errorNumber");
    QTest::addColumn<QString>("cause"); // in the words of the error report box
    QTest::newRow("missing file") << Program([](const QString &dir) { return dir + "/ffmpeg"; })
                                  << kErrorFileNotFound << "File or path not found";
    QTest::newRow("missing folder on the way")
        << Program([](const QString &dir) { return dir + "/no/such/ffmpeg"; }) << kErrorFileNotFound
        << "File or path not found";
    QTest::newRow("not on PATH") << Program([](const QString &) {
        return QStringLiteral("quenlide-no-such-converter");
    }) << kErrorFileNotFound << "File or path not found";
    QTest::newRow("a folder") << Program([](const QString &dir) { return dir; })
                              << kErrorPermissionDenied << "Is a folder";
    QTest::newRow("not executable") << Program([](const QString &dir) {
        const QString program = dir + "/ffmpeg";
        const bool made = writeFile(program, "#!/bin/sh\nexit 0\n") &&
                          ::chmod(QFile::encodeName(program).constData(), 0644) == 0;
        return made ? program : QStringLiteral("not made");
    }) << kErrorPermissionDenied << "Permission denied";
    QTest::newRow("nothing named") << Program([](const QString &) { return QString(); })
                                   << kErrorInvalidArgument << "Invalid argument";
}

void TestProcessRunner::startFailures()
{
    QFETCH(Program, program);
    QFETCH(int, errorNumber);
    QFETCH(QString, cause);
    const QString path = program(m_dir->path());
    QSignalSpy finished(m_runner.get(), &ProcessRunner::finished);
    // No pause before the result: found out inside the call (nothing named), it comes before
    // a timer shorter than the pause, however late the event loop runs.
    QTimer shorterThanAPause;
    shorterThanAPause.setSingleShot(true);
    shorterThanAPause.setTimerType(Qt::PreciseTimer);
    bool withoutPause = false;
    connect(m_runner.get(), &ProcessRunner::finished, this,
            [&] { withoutPause = shorterThanAPause.isActive(); });
    shorterThanAPause.start(90);
    QVERIFY(m_runner->RunAndWait(path, {}, 0));
    QVERIFY(finished.isEmpty()); // reported from the event loop, not from inside the call
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.first().first().toInt(), kStartFailedBase + errorNumber);
    QCOMPARE(m_runner->startFailure(), cause);
    if (path.isEmpty())
        QVERIFY(withoutPause);
    QVERIFY(m_texts.isEmpty()); // the bar's text untouched
    // The next program that starts leaves no cause behind.
    QCOMPARE(run({m_dir->filePath(QStringLiteral("out.mp4"))}), 0);
    QCOMPARE(m_runner->startFailure(), QString());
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
    QTest::addColumn<int>("leastTicks"); // of a 10 ms timer while the program runs
    QTest::newRow("ends at once") << 0 << 1 << 2 << 0;
    QTest::newRow("about a second") << 1000 << 10 << 12 << 50;
}

void TestProcessRunner::pollCounter()
{
    QFETCH(int, sleepMs);
    QFETCH(int, lowest);
    QFETCH(int, highest);
    QFETCH(int, leastTicks);
    m_env->set("FAKECONVERTER_SLEEP_MS", QByteArray::number(sleepMs));
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);
    QElapsedTimer timer;
    qint64 elapsed = -1;
    connect(m_runner.get(), &ProcessRunner::finished, this, [&] { elapsed = timer.elapsed(); });
    timer.start();
    QCOMPARE(run(), 0);
    QVERIFY2(elapsed >= 100, qPrintable(QString::number(elapsed)));
    // The timer keeps firing while the program runs: the wait never blocks the thread.
    QVERIFY2(ticks >= leastTicks, qPrintable(QString::number(ticks)));
    QVERIFY(!m_texts.isEmpty());
    // Every poll shows the next number, with nothing but the text's own blank in between.
    for (int i = 0; i < m_texts.size(); ++i)
        QCOMPARE(m_texts[i], QStringLiteral("Please wait.. %1").arg(i + 1));
    // A start slowed by a loaded machine shows a count more for every 100 ms it took; the
    // result itself always comes a pause after the last count.
    const qsizetype most = std::max<qsizetype>(highest, elapsed / 100 + 1);
    QVERIFY2(m_texts.size() >= lowest && m_texts.size() <= most,
             qPrintable(m_texts.constLast() + QStringLiteral(" in %1 ms").arg(elapsed)));
}

void TestProcessRunner::eachCallCountsFromOne()
{
    m_env->set("FAKECONVERTER_SLEEP_MS", "150");
    QSignalSpy finished(m_runner.get(), &ProcessRunner::finished);
    QVERIFY(m_runner->RunAndWait(fakeConverterPath(), {}));
    // One program at a time: a second call meanwhile starts nothing.
    QVERIFY(!m_runner->RunAndWait(fakeConverterPath(), {}));
    QVERIFY(finished.wait(5000));
    const qsizetype first = m_texts.size();
    QCOMPARE(run(), 0);
    QCOMPARE(finished.size(), 2); // none for the refused call
    QVERIFY(m_texts.size() > first);
    QCOMPARE(m_texts[first], QStringLiteral("Please wait.. 1"));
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
    QCOMPARE(run({}, 20000), 0); // a stalled converter fails the test
}

void TestProcessRunner::stopEndsTheProcess_data()
{
    QTest::addColumn<QByteArray>("ignoring"); // who ignores terminate: its variable, or none
    QTest::addColumn<int>("stopAfterMs");     // 0: while it is still being started
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("afterGrace");
    QTest::newRow("ends on terminate") << QByteArray() << 400 << -SIGTERM << false;
    QTest::newRow("killed after the grace")
        << QByteArray("FAKECONVERTER_IGNORE_TERM") << 400 << -SIGKILL << true;
    // The converter is gone at once; the group is waited for and killed after the grace.
    QTest::newRow("its child ignores terminate")
        << QByteArray("FAKECONVERTER_CHILD_IGNORE_TERM") << 400 << -SIGTERM << true;
    QTest::newRow("stopped while starting") << QByteArray() << 0 << -SIGTERM << false;
}

void TestProcessRunner::stopEndsTheProcess()
{
    QFETCH(QByteArray, ignoring);
    QFETCH(int, stopAfterMs);
    QFETCH(int, expected);
    QFETCH(bool, afterGrace);
    const QString pidFile = m_dir->filePath(QStringLiteral("pid"));
    const QString childPidFile = m_dir->filePath(QStringLiteral("child"));
    m_env->set("FAKECONVERTER_PIDFILE", QFile::encodeName(pidFile));
    // As a wrapper script would, the converter has started a process of its own.
    m_env->set("FAKECONVERTER_CHILD_PIDFILE", QFile::encodeName(childPidFile));
    m_env->set("FAKECONVERTER_SLEEP_MS", "30000");
    if (!ignoring.isEmpty())
        m_env->set(ignoring.constData(), "1");
    QSignalSpy finished(m_runner.get(), &ProcessRunner::finished);
    QSignalSpy stopped(m_runner.get(), &ProcessRunner::stopped);
    QElapsedTimer timer;
    qint64 stopReturnedAfter = -1;
    qint64 stoppedAfter = -1;
    bool goneWhenStopped = false;
    bool childGoneWhenStopped = false;
    connect(m_runner.get(), &ProcessRunner::stopped, this, [&] {
        stoppedAfter = timer.elapsed();
        goneWhenStopped = processGone(pidFrom(pidFile));
        childGoneWhenStopped = processGone(pidFrom(childPidFile));
    });
    auto stop = [&] {
        timer.start();
        m_runner->stop(std::chrono::milliseconds(500));
        stopReturnedAfter = timer.elapsed();
    };
    QVERIFY(m_runner->RunAndWait(fakeConverterPath(), {}, 0));
    if (stopAfterMs == 0) {
        stop();
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(pidFrom(childPidFile) > 0, 5000);
        QTest::qWait(stopAfterMs);
        QVERIFY(m_runner->isBusy());
        QVERIFY(!processGone(pidFrom(childPidFile)));
        stop();
    }
    QVERIFY(stopped.wait(10000));
    QCOMPARE(m_runner->result(), expected);
    QVERIFY(!m_runner->isBusy());
    QVERIFY(goneWhenStopped);
    QVERIFY(childGoneWhenStopped);
    // Stopping never blocks: terminate is answered at once, and a converter that ignores it is
    // killed after the grace, from a timer.
    QVERIFY2(stopReturnedAfter < 50, qPrintable(QString::number(stopReturnedAfter)));
    if (afterGrace)
        QVERIFY2(stoppedAfter >= 500, qPrintable(QString::number(stoppedAfter)));
    else
        QVERIFY2(stoppedAfter < 500, qPrintable(QString::number(stoppedAfter)));
    // And no result follows a stop.
    QTest::qWait(150);
    QCOMPARE(finished.size(), 0);
    QCOMPARE(stopped.size(), 1);
}

void TestProcessRunner::stopWithNothingRunning()
{
    QSignalSpy stopped(m_runner.get(), &ProcessRunner::stopped);
    m_runner->stop();
    QVERIFY(stopped.isEmpty()); // from the event loop, as after a real stop
    QVERIFY(stopped.wait(1000));
}

QTEST_GUILESS_MAIN(TestProcessRunner)
#include "tst_processrunner.moc"
