#include "convert/processrunner.h"

#include "convert/processtable.h"
#include "util/systemerror.h"
#include "util/whenfinished.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <cerrno>
#include <csignal>
#include <memory>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// How often a stop looks whether the group is gone yet.
constexpr std::chrono::milliseconds kGroupWatchInterval{10};
// After SIGKILL a group is gone within moments; this only bounds a wait on a hung kernel call.
constexpr qint64 kAfterKillWaitMs = 5000;

// Why a start failed, judged after the fact from what the program path names: the system's
// error number, or 0 when the path shows no reason (the file is not a program it can run).
int startFailureCause(const QString &program)
{
    if (program.isEmpty())
        return EINVAL;
    QString path = program;
    if (!program.contains(QLatin1Char('/'))) {
        path = QStandardPaths::findExecutable(program);
        if (path.isEmpty())
            return ENOENT;
    }
    const QFileInfo info(path);
    if (!info.exists())
        return ENOENT;
    if (info.isDir())
        return EISDIR;
    if (!info.isExecutable())
        return EACCES;
    return 0;
}

int startErrorNumber(int cause)
{
    switch (cause) {
    case EINVAL:
        return kErrorInvalidArgument;
    case ENOENT:
        return kErrorFileNotFound;
    case EISDIR:
    case EACCES:
        return kErrorPermissionDenied;
    default:
        return kErrorFileAccess;
    }
}

int finishedCode(const QProcess &process)
{
    // For a process killed by a signal, QProcess reports the signal number as its exit code.
    return process.exitStatus() == QProcess::CrashExit ? -process.exitCode() : process.exitCode();
}

// Sends `sig` to every process in the program's group; a wrapper's children go with it.
void signalGroup(pid_t group, int sig)
{
    if (group > 0)
        ::kill(-group, sig);
}

// Whether the group has members, zombies included: one system call.
bool groupHasMembers(pid_t group)
{
    return group > 0 && ::kill(-group, 0) == 0;
}

// Whether a process of the group still runs. One that has ended but waits to be reaped (a
// wrapper's orphan whose new parent is slow to reap, or never reaps) no longer runs and is not
// counted. Only /proc tells a zombie from a running member.
bool groupRuns(pid_t group)
{
    for (const qint64 pid : listedProcesses()) {
        const std::optional<ProcessStatus> status = readProcessStatus(pid);
        if (status && status->group == group && !status->hasEnded())
            return true;
    }
    return false;
}

} // namespace

int settleWindowStyle(std::optional<int> windowStyle)
{
    if (!windowStyle || *windowStyle < 0 || *windowStyle > 6)
        return 6;
    return *windowStyle;
}

ProcessRunner::ProcessRunner(QObject *parent) : QObject(parent), m_process(new QProcess(this))
{
    m_poll.setInterval(kPollInterval);
    m_poll.setTimerType(Qt::PreciseTimer);
    m_pause.setSingleShot(true);
    m_pause.setTimerType(Qt::PreciseTimer);
    m_graceTimer.setSingleShot(true);
    // A coarse timer may fire 5 % early; the grace is a promise to the converter.
    m_graceTimer.setTimerType(Qt::PreciseTimer);
    m_groupWatch.setInterval(kGroupWatchInterval);
    connect(&m_poll, &QTimer::timeout, this, &ProcessRunner::showNextCount);
    connect(&m_pause, &QTimer::timeout, this, [this] {
        // Its number may go to another process group from now on.
        m_group = 0;
        m_state = State::Idle;
        emit finished(m_result);
    });
    connect(&m_graceTimer, &QTimer::timeout, this, [this] {
        signalGroup(m_group, SIGKILL);
        m_killed = true;
        m_sinceKill.start();
    });
    connect(&m_groupWatch, &QTimer::timeout, this, &ProcessRunner::watchGroup);
    connect(m_process, &QProcess::started, this, &ProcessRunner::onStarted);
    connect(m_process, &QProcess::finished, this, &ProcessRunner::onProcessEnded);
    connect(m_process, &QProcess::readyReadStandardError, this,
            [this] { emit errorOutput(m_process->readAllStandardError()); });
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            onFailedToStart();
    });
}

ProcessRunner::~ProcessRunner()
{
    m_process->disconnect(this);
    // Only when the program ends without its orderly way out (which waits for stopped()).
    if (m_group > 0)
        signalGroup(m_group, SIGKILL);
    if (m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(1000); // reaps what was just killed
    }
}

bool ProcessRunner::RunAndWait(const QString &program, const QStringList &arguments,
                               std::optional<int> windowStyle)
{
    if (m_state != State::Idle)
        return false;
    // Processes started here never have a window, hidden or minimized alike.
    (void)settleWindowStyle(windowStyle);

    m_state = State::Starting;
    m_counter = 0;
    m_result = 0;
    m_startFailure.clear();
    m_group = 0;
    m_ended = false;
    m_stopWanted = false;
    m_process->setProgram(program);
    m_process->setArguments(arguments);
    m_process->setProcessEnvironment(m_environment);
    // A converter that asks a question reads end-of-file at once instead of waiting forever, and
    // output nobody reads goes nowhere rather than into a pipe that could fill and stall it.
    // Its standard error, which says what went wrong, is read as it comes.
    m_process->setStandardInputFile(QProcess::nullDevice());
    m_process->setStandardOutputFile(QProcess::nullDevice());
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    const pid_t parent = ::getpid();
    m_process->setChildProcessModifier([parent, setup = m_childSetup] {
        // Should this program die without its clean-up, the converter goes with it.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // A group of its own: stopping it reaches whatever it starts, and a terminal's Ctrl+C
        // goes to this program alone, which then stops the converter in order.
        ::setpgid(0, 0);
        // The parent died before the death signal was armed: nobody would stop this child.
        if (::getppid() != parent)
            ::_exit(127);
        if (setup)
            setup();
    });
    m_process->start();
    return true;
}

void ProcessRunner::onStarted()
{
    // The converter leads a group of its own, so the group id is its process id.
    m_group = static_cast<pid_t>(m_process->processId());
    if (m_stopWanted) {
        beginStop();
        return;
    }
    m_state = State::Running;
    showNextCount();
    m_poll.start();
}

void ProcessRunner::onFailedToStart()
{
    const int cause = startFailureCause(m_process->program());
    m_result = kStartFailedBase + startErrorNumber(cause);
    m_startFailure = cause != 0 ? systemErrorText(cause) : m_process->errorString();
    m_ended = true; // nothing runs that a stop would wait for
    if (m_stopWanted) {
        endStop();
        return;
    }
    // Reported from the event loop, never from inside RunAndWait() (an empty program name
    // fails there), and without a pause.
    m_state = State::Pausing;
    m_pause.start(0);
}

void ProcessRunner::onProcessEnded()
{
    m_ended = true;
    m_result = finishedCode(*m_process);
    if (m_state == State::Stopping) {
        watchGroup();
        return;
    }
    m_poll.stop();
    showNextCount();
    m_state = State::Pausing;
    m_pause.start(kPollInterval);
}

void ProcessRunner::showNextCount()
{
    ++m_counter;
    emit progressText(tr("Please wait.. ") + QString::number(m_counter));
}

void ProcessRunner::stop(std::chrono::milliseconds grace)
{
    m_grace = grace;
    switch (m_state) {
    case State::Idle:
        QMetaObject::invokeMethod(this, &ProcessRunner::stopped, Qt::QueuedConnection);
        break;
    case State::Starting:
        // Until the program runs its group may not exist yet; the stop follows the start.
        m_stopWanted = true;
        break;
    case State::Running:
    case State::Pausing:
        beginStop();
        break;
    case State::Stopping:
        break;
    }
}

void ProcessRunner::beginStop()
{
    m_state = State::Stopping;
    ++m_stopCount;
    m_poll.stop();
    m_pause.stop();
    m_killed = false;
    // Also after the program itself has ended: what it started may still run.
    signalGroup(m_group, SIGTERM);
    m_graceTimer.start(m_grace);
    m_groupWatch.start();
    watchGroup();
}

void ProcessRunner::watchGroup()
{
    if (m_killed && m_sinceKill.elapsed() > kAfterKillWaitMs) {
        endStop();
        return;
    }
    if (!m_ended)
        return;
    if (!groupHasMembers(m_group)) {
        endStop();
        return;
    }
    // Members are left; whether any still runs takes reading all of /proc, done on the pool,
    // one reading at a time. A reading that comes back after this stop has ended is dropped.
    if (m_groupReading)
        return;
    m_groupReading = true;
    auto runs = std::make_shared<bool>(true);
    const QFuture<void> reading =
        QtConcurrent::run([group = m_group, runs] { *runs = groupRuns(group); });
    whenFinished(this, reading, [this, runs, stop = m_stopCount] {
        m_groupReading = false;
        if (m_state == State::Stopping && stop == m_stopCount && !*runs)
            endStop();
    });
}

void ProcessRunner::endStop()
{
    m_graceTimer.stop();
    m_groupWatch.stop();
    m_group = 0;
    m_state = State::Idle;
    // Queued: whoever asked for the stop hears of it from the event loop, as when nothing ran.
    QMetaObject::invokeMethod(this, &ProcessRunner::stopped, Qt::QueuedConnection);
}
