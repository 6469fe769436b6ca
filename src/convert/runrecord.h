#pragma once

#include "convert/batchreport.h"
#include "util/conversionstate.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QThreadPool>
#include <optional>

// The file beside a run's work files that says what the run has done so far. It is written
// whole (a torn one is never read) as the run takes its files and as each one finishes, so the
// finished results outlive an end of the program that the user did not choose (a crash, a
// kill, the end of the session) and can be offered at the next start.
inline constexpr QLatin1StringView kRunRecordName("run-record.json");
// Results older than this are not offered: their folder goes as any leftover does.
inline constexpr qint64 kRunRecordKeptDays = 7;

struct RecordedFile {
    QString sourcePath;
    ConversionState state = ConversionState::Waiting;
    QString note;        // why it was not converted, or what a result holds of its source
    QString displayName; // of a result
    QString workName;    // a result's file name in the run's folder
    // A result's work file as it was written: one that no longer matches is not offered.
    qint64 size = -1;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 modifiedNs = 0;
    bool isResult() const
    {
        return state == ConversionState::Converted || state == ConversionState::ConvertedInPart;
    }
};

struct RunRecord {
    QDateTime started;
    QList<RecordedFile> files; // in the run's order
    qsizetype results() const;
};

// The record of a run begun at `started` that has done `done` and has `toDo` still to do.
RunRecord runRecordOf(const QDateTime &started, const QList<FileOutcome> &done,
                      const QStringList &toDo);
// Writes `record` into `folder` in place of the one there; false when it could not be written.
bool writeRunRecord(const QString &folder, const RunRecord &record);
// Writes a run's records off the window's thread (a long list makes a large record), one after
// another in the order they were given, each with its results' identities.
class RunRecordWriter {
public:
    RunRecordWriter() { m_pool.setMaxThreadCount(1); }
    void write(const QString &folder, RunRecord record);
    // Until every record given so far is written.
    void waitForDone() { m_pool.waitForDone(); }

private:
    QThreadPool m_pool;
};
// The record in `folder`; nothing when there is none, or it is torn, foreign or unreadable.
std::optional<RunRecord> readRunRecord(const QString &folder);
// Fills in `file`'s identity from its work file in `folder`.
void identifyResult(const QString &folder, RecordedFile &file);
// Whether `file`'s work file in `folder` is still the one the record names.
bool resultIsIntact(const QString &folder, const RecordedFile &file);
// `record` with the results whose work files are gone or replaced counted as not converted;
// nothing when no result is left or the run is older than kRunRecordKeptDays.
std::optional<RunRecord> offerableRun(const QString &folder, RunRecord record,
                                      const QDateTime &now = QDateTime::currentDateTime());
