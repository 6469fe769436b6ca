#include "convert/processrunner.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

constexpr int kPollIntervalMs = 100;
// After SIGKILL a process is gone within moments; this only bounds a wait on a hung kernel call.
constexpr int kAfterKillWaitMs = 5000;

// Why a start failed, judged after the fact from what the program path names.
int startErrorNumber(const QString &program)
{
    if (program.isEmpty())
        return kErrorInvalidArgument;
    QString path = program;
    if (!program.contains(QLatin1Char('/'))) {
        path = QStandardPaths::findExecutable(program);
        if (path.isEmpty())
            return kErrorFileNotFound;
    }
    const QFileInfo info(path);
    if (!info.exists())
        return kErrorFileNotFound;
    if (info.isDir() || !info.isExecutable())
        return kErrorPermissionDenied;
    return kErrorFileAccess;
}

int finishedCode(const QProcess &process)
{
    // For a process killed by a signal, QProcess reports the signal number as its exit code.
    return process.exitStatus() == QProcess::CrashExit ? -process.exitCode() : process.exitCode();
}

// Sends `sig` to every process in the converter's group; a wrapper's children go with it.
void signalGroup(pid_t group, int sig)
{
    if (group > 0)
        ::kill(-group, sig);
}

// Whether a process of the group still runs. One that has ended but waits to be reaped (a
// wrapper's orphan whose new parent is slow to reap) no longer runs and is not counted.
bool groupAlive(pid_t group)
{
    if (group <= 0 || ::kill(-group, 0) != 0)
        return false;
    QDirIterator it(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        QFile stat(it.next() + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid pgrp ...": the name may hold anything, so read after its end.
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        if (close < 0)
            continue;
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (fields.size() < 3 || fields[2].toLongLong() != group)
            continue;
        if (fields[0] != "Z" && fields[0] != "X")
            return true;
    }
    return false;
}

// Waits until no process of the group runs, or until `since` shows `limitMs`; true when gone.
bool waitForGroup(pid_t group, const QElapsedTimer &since, qint64 limitMs)
{
    while (groupAlive(group)) {
        if (since.elapsed() >= limitMs)
            return false;
        QThread::msleep(10);
    }
    return true;
}

void stopProcess(QProcess &process, std::chrono::milliseconds grace)
{
    if (process.state() == QProcess::NotRunning)
        return;
    // The converter leads a group of its own, so the group id is its process id.
    const pid_t group = static_cast<pid_t>(process.processId());
    QElapsedTimer waited;
    waited.start();
    signalGroup(group, SIGTERM);
    process.terminate();
    // Once the converter is gone, what it started gets the rest of the grace.
    if (process.waitForFinished(static_cast<int>(grace.count())) &&
        waitForGroup(group, waited, grace.count()))
        return;
    signalGroup(group, SIGKILL);
    process.kill();
    QElapsedTimer killed;
    killed.start();
    process.waitForFinished(kAfterKillWaitMs);
    // The kill is sent at once but takes effect as each process is scheduled: the converter's
    // children may still run after the converter itself has been reaped.
    waitForGroup(group, killed, kAfterKillWaitMs);
}

} // namespace

int settleWindowStyle(std::optional<int> windowStyle)
{
    if (!windowStyle || *windowStyle < 0 || *windowStyle > 6)
        return 6;
    return *windowStyle;
}

void RunControl::stop(std::chrono::milliseconds grace)
{
    m_stopRequested = true;
    if (m_process)
        stopProcess(*m_process, grace);
    if (m_pause)
        m_pause->quit();
}

int RunAndWait(const QString &program, const QStringList &arguments, std::optional<int> windowStyle,
               const std::function<void(const QString &)> &showText, RunControl *control,
               const std::function<void()> &inChild)
{
    // Processes started here never have a window, hidden or minimized alike.
    (void)settleWindowStyle(windowStyle);

    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // A converter that asks a question reads end-of-file at once instead of waiting forever, and
    // output nobody reads goes nowhere rather than into a pipe that could fill and stall it.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([parent, &inChild] {
        // Should this program die without its clean-up, the converter goes with it.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // A group of its own: stopping it reaches whatever it starts, and a terminal's Ctrl+C
        // goes to this program alone, which then stops the converter in order.
        ::setpgid(0, 0);
        if (::getppid() != parent)
            ::_exit(127);
        // Last: what it restricts applies to the program and to nothing done above.
        if (inChild)
            inChild();
    });
    process.start();
    if (!process.waitForStarted(-1))
        return kStartFailedBase + startErrorNumber(program);

    QEventLoop pause;
    QTimer pauseTimer;
    pauseTimer.setSingleShot(true);
    pauseTimer.setTimerType(Qt::PreciseTimer);
    pauseTimer.setInterval(kPollIntervalMs);
    QObject::connect(&pauseTimer, &QTimer::timeout, &pause, &QEventLoop::quit);

    QProcess *outerProcess = nullptr;
    QEventLoop *outerPause = nullptr;
    if (control) {
        outerProcess = std::exchange(control->m_process, &process);
        outerPause = std::exchange(control->m_pause, &pause);
    }
    auto stopWanted = [control] { return control && control->m_stopRequested; };

    int counter = 0;
    int exitCode = 0;
    bool running = true;
    while (running) {
        ++counter;
        if (showText)
            showText(QStringLiteral("Please wait.. ") + QString::number(counter));
        running = process.state() != QProcess::NotRunning;
        exitCode = running ? kStillActive : finishedCode(process);
        QCoreApplication::processEvents();
        if (stopWanted())
            break;
        pauseTimer.start();
        if (pause.exec() < 0) {
            // The program is ending and event loops no longer run: no converter outlives it.
            if (control)
                control->m_stopRequested = true;
            break;
        }
        if (stopWanted())
            break;
    }
    if (process.state() != QProcess::NotRunning) {
        stopProcess(process, RunControl::kDefaultGrace);
        exitCode = finishedCode(process);
    } else if (running) {
        exitCode = finishedCode(process);
    }

    if (control) {
        control->m_process = outerProcess;
        control->m_pause = outerPause;
    }
    return exitCode;
}
