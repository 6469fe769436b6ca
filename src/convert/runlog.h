#pragma once

#include "convert/batchreport.h"

#include <QByteArray>
#include <QSaveFile>
#include <QString>
#include <memory>

// "$XDG_STATE_HOME/quenlide/last-run.log" (XDG_STATE_HOME defaults to ~/.local/state).
QString lastRunLogPath();

// The log of the run under way: every source's outcome and, for those that failed, what the
// converter said about them. It replaces the previous run's log only once it is complete, so a
// log always tells one whole run. Nothing here ever fails the run: a log that cannot be written
// is simply not there.
class RunLog {
public:
    // Begins a new log at `path`, its first line followed by `preamble` (whole lines: what
    // confined the converter); the old one stays until finish(). What writes killed half-way
    // left beside it goes first.
    void begin(const QString &path, const QByteArray &preamble = QByteArray());
    void add(const FileOutcome &outcome, const QByteArray &converterOutput);
    // Puts the log in place of the old one; returns its path, or "" when it could not be written.
    QString finish(const BatchReport &report);

private:
    std::unique_ptr<QSaveFile> m_file;
};
