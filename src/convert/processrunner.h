#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>
#include <sys/types.h>

class QProcess;

// The result when the program could not be started: this base plus an error number.
inline constexpr int kStartFailedBase = -2147221504;
// Error numbers added to kStartFailedBase.
inline constexpr int kErrorInvalidArgument = 5;   // no program named at all
inline constexpr int kErrorFileNotFound = 53;     // the program does not exist (or is not on PATH)
inline constexpr int kErrorPermissionDenied = 70; // a folder, or a file without execute permission
inline constexpr int kErrorFileAccess = 75;       // any other refusal (not a program, no resources)

// A process killed by a signal yields minus the signal number (a normal exit code is 0..255,
// a failed start is far below), e.g. -11 for a segmentation fault and -15 after terminate.

// Window style 0..6; left out, below 0 or above 6 means 6. Child processes here have no
// window, so the settled style is accepted and otherwise ignored.
int settleWindowStyle(std::optional<int> windowStyle);

// Runs one outside program at a time, without ever blocking the thread: it reacts to the
// process's own signals and to timers. While the program runs it shows "Please wait.. <count>"
// through progressText(), on start and every 100 ms, once more when the program has ended,
// and reports the result one pause (100 ms) after that.
class ProcessRunner : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kPollInterval{100};
    static constexpr std::chrono::milliseconds kDefaultGrace{2000};

    explicit ProcessRunner(QObject *parent = nullptr);
    // Kills what still runs; nothing outlives the runner.
    ~ProcessRunner() override;

    // Runs in the child after fork, once it has its own group and its parent-death signal, just
    // before the program is executed: the place to confine the program. Only calls that are
    // safe after fork belong there. Applies to the programs started from now on.
    void setChildSetup(std::function<void()> setup) { m_childSetup = std::move(setup); }
    // The environment of the programs started from now on; this program's own until set.
    void setEnvironment(QProcessEnvironment environment) { m_environment = std::move(environment); }

    // Starts `program` with `arguments` (no shell; every argument reaches it unchanged),
    // standard input from the null device, its standard output discarded and its standard error
    // read through a pipe (errorOutput()), and returns at once.
    // finished() follows with the exit code, minus the signal number for a process that was
    // killed, or kStartFailedBase plus an error number (at once, with no text shown) when the
    // program cannot be started. False, starting nothing, while a program is still in hand.
    bool RunAndWait(const QString &program, const QStringList &arguments,
                    std::optional<int> windowStyle = std::nullopt);

    // Ends the program with everything it started: terminate to its process group, kill the
    // group when it has not ended after `grace`, then watch until the whole group is gone.
    // Returns at once; stopped() follows (queued when nothing runs) and no finished() does.
    void stop(std::chrono::milliseconds grace = kDefaultGrace);

    // True from RunAndWait() until finished(), or until a stop is done.
    bool isBusy() const { return m_state != State::Idle; }
    // How the last program ended, as finished() reports it; also after a stop.
    int result() const { return m_result; }
    // Why the last program could not be started, in plain words; "" when it was started.
    QString startFailure() const { return m_startFailure; }

signals:
    void progressText(const QString &text);
    // What the program wrote on its standard error since the last time, as it comes; all of it
    // has come before finished().
    void errorOutput(const QByteArray &bytes);
    void finished(int result);
    void stopped();

private:
    enum class State { Idle, Starting, Running, Pausing, Stopping };

    void onStarted();
    void onFailedToStart();
    void onProcessEnded();
    void showNextCount();
    void beginStop();
    void watchGroup();
    void endStop();

    QProcess *m_process;
    State m_state = State::Idle;
    std::function<void()> m_childSetup;
    QProcessEnvironment m_environment{QProcessEnvironment::InheritFromParent};
    int m_counter = 0;
    int m_result = 0;
    QString m_startFailure;
    pid_t m_group = 0;
    bool m_ended = false;
    bool m_stopWanted = false; // asked while the program was still being started
    bool m_killed = false;
    bool m_groupReading = false; // a reading of /proc for the group is under way
    quint64 m_stopCount = 0;
    std::chrono::milliseconds m_grace = kDefaultGrace;
    QTimer m_poll;       // the count while the program runs
    QTimer m_pause;      // the last pause before the result
    QTimer m_graceTimer; // terminate, then kill
    QTimer m_groupWatch; // until the group is gone
    QElapsedTimer m_sinceKill;
};
