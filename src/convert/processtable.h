#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <sys/types.h>

// The system's process table (/proc), read for what this program needs to know of other
// processes. Whatever it lists may end at any moment: every answer is as of its reading.

// What a process's "stat" line in the table tells of it.
struct ProcessStatus {
    // One letter: R running, S sleeping, Z ended and not yet reaped, X being removed, ...
    char state = 0;
    qint64 group = 0;
    // When it started, in seconds since the machine booted.
    double startedSinceBoot = 0;

    // Ended, whether or not its parent has reaped it yet.
    bool hasEnded() const { return state == 'Z' || state == 'X'; }
};

// The status of process `pid`; none when it is not listed or its line cannot be read.
std::optional<ProcessStatus> readProcessStatus(qint64 pid);

// The name the system lists process `pid` under; "" when it cannot be read.
QString programNameOf(qint64 pid);

// The user process `pid` belongs to; none when it is not listed.
std::optional<uid_t> processOwner(qint64 pid);

// The processes listed now; empty when the table cannot be read (processTableReadable()).
QList<qint64> listedProcesses();

// Whether the table can be read at all: without it, no process can be ruled out.
bool processTableReadable();
