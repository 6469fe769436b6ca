#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>

class QEventLoop;
class QProcess;

// RunAndWait's result when the program could not be started: this base plus an error number.
inline constexpr int kStartFailedBase = -2147221504;
// Error numbers added to kStartFailedBase.
inline constexpr int kErrorInvalidArgument = 5;   // no program named at all
inline constexpr int kErrorFileNotFound = 53;     // the program does not exist (or is not on PATH)
inline constexpr int kErrorPermissionDenied = 70; // a folder, or a file without execute permission
inline constexpr int kErrorFileAccess = 75;       // any other refusal (not a program, no resources)
// What a process that is still running reports as its exit code.
inline constexpr int kStillActive = 259;

// A process killed by a signal yields minus the signal number (a normal exit code is 0..255,
// a failed start is far below), e.g. -11 for a segmentation fault and -15 after terminate.

// Window style 0..6; left out, below 0 or above 6 means 6. Child processes here have no
// window, so the settled style is accepted and otherwise ignored.
int settleWindowStyle(std::optional<int> windowStyle);

// Lets the caller stop the process that RunAndWait is waiting for. One control serves one
// caller; a stop requested while nothing runs is remembered until reset().
class RunControl {
public:
    static constexpr std::chrono::milliseconds kDefaultGrace{2000};

    // Terminates the running process, kills it when it has not ended after `grace`, and waits
    // until it is gone. RunAndWait then returns without its last pause.
    void stop(std::chrono::milliseconds grace = kDefaultGrace);
    bool stopRequested() const { return m_stopRequested; }
    bool running() const { return m_process != nullptr; }
    void reset() { m_stopRequested = false; }

private:
    friend int RunAndWait(const QString &, const QStringList &, std::optional<int>,
                          const std::function<void(const QString &)> &, RunControl *,
                          const std::function<void()> &);

    QProcess *m_process = nullptr;
    QEventLoop *m_pause = nullptr;
    bool m_stopRequested = false;
};

// Starts `program` with `arguments` (no shell; every argument reaches it unchanged), standard
// input from the null device and its output discarded, then polls it every 100 ms: each poll
// counts, shows "Please wait.. <count>" through `showText`, reads the exit code (kStillActive
// while running), processes pending events and pauses 100 ms while events keep being handled.
// The poll after the process ended is the last one. Returns the exit code, minus the signal
// number for a process that was killed, or kStartFailedBase plus an error number at once (the
// text is then left alone) when the program cannot be started.
// `inChild`, when given, runs in the new process just before the program replaces it (to
// confine it); it may make only async-signal-safe calls: nothing that allocates or locks.
int RunAndWait(const QString &program, const QStringList &arguments,
               std::optional<int> windowStyle = std::nullopt,
               const std::function<void(const QString &)> &showText = {},
               RunControl *control = nullptr, const std::function<void()> &inChild = {});
