#pragma once

#include "convert/batchreport.h"
#include "convert/converteroutput.h"
#include "convert/convertersandbox.h"
#include "convert/runlog.h"
#include "convert/workfolder.h"
#include "platform/seams.h"
#include "util/conversionstate.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QPersistentModelIndex>
#include <QScopeGuard>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <memory>
#include <sys/stat.h>
#include <vector>

class ProcessRunner;
class QAbstractItemModel;
class TrappingHandler;

// ffmpeg beside the program when it is there and executable, else the one on PATH, else the
// path beside the program (which then fails to start, so every source fails).
QString converterPath(const QString &programFolder);
// The converter's fixed options around the two paths, each path one argument.
QStringList converterArguments(const QString &sourcePath, const QString &workPath);
// The source file's name without its last extension, followed by ".mp4".
QString displayNameFor(const QString &sourcePath);
// `displayName`, or when a name in `taken` already stands for it, the first free of
// "<name> (2).mp4", "<name> (3).mp4" ...; the name returned is added to `taken`. Names that
// differ only in case are the same name: many file systems would merge them into one file.
QString uniqueDisplayName(const QString &displayName, QSet<QString> &taken);

// How much of a source's beginning is read to judge whether it may be a video.
inline constexpr int kSourceHeadBytes = 4096;
// Whether these first bytes of a file read as plain text: no byte below 0x20 other than tab,
// line feed, form feed and carriage return. Every video container has such bytes in its
// header; text (a playlist, a session description) has none.
bool looksLikeText(const QByteArray &head);
// A source opened once, both to judge it and to name it in the converter's confinement: a file
// put in its place after the check is then out of the converter's reach.
class OpenedSource {
public:
    explicit OpenedSource(const QString &sourcePath);
    ~OpenedSource();
    OpenedSource(const OpenedSource &) = delete;
    OpenedSource &operator=(const OpenedSource &) = delete;

    // The open file; -1 when it could not be opened or is no ordinary file.
    int fd() const { return m_fd; }
    // Whether it may be handed to the converter. An empty file, one whose beginning is plain
    // text, and anything but an ordinary file (a pipe, a device) are no video: the converter
    // would follow what a playlist names, local files or network addresses alike. A source that
    // cannot be looked at is left to the converter, which fails on it.
    bool mayBeVideo() const { return m_refusal == Refusal::None; }
    enum class Refusal { None, NotAFile, Empty, Text };
    Refusal refusal() const { return m_refusal; }
    // Whether the source is still what was checked: the same file under its name (a file
    // renamed over it is not), neither rewritten nor changed since (size and modification time
    // of the file the descriptor holds). A change of its metadata alone (tags, permissions)
    // leaves what the converter read as it was. A source that was not there at the check is
    // unchanged only while it is still not there.
    bool unchanged() const;
    // Its size at the check; -1 when it was not there.
    qint64 size() const { return m_found ? qint64(m_checked.st_size) : -1; }

private:
    QByteArray m_path;
    int m_fd = -1;
    int m_writeWatch =
        -1; // an inotify descriptor told of every write to the file and every move of it
    mutable bool m_written = false;
    Refusal m_refusal = Refusal::None;
    bool m_found = false;
    struct stat m_checked {}; // the file at the check
};

// "Start Converting": converts every row of the input list, one converter at a time, into
// fresh work files, and tells the windows through its signals what to show; at the end it hands
// over what became of every source. It reacts to the converter's end and never waits for it, so
// the windows stay alive meanwhile. Only a failing step's error report opens a box here.
class BatchRun : public QObject {
    Q_OBJECT

public:
    // The time left is estimated only once the run has gone on this long: the first seconds of
    // a converter say little about its speed.
    static constexpr qint64 kShortestEstimateMs = 5000;

    // The sources are column 0 of `inputs`, as displayed; error reports get `boxParent`;
    // `clock` times the run for its estimate of the time left. What instances that no longer
    // run left in the work folder is removed meanwhile, off the window's thread.
    BatchRun(const QAbstractItemModel *inputs, MessageBoxes &messages, RandomSource &random,
             Clock &clock, QString programFolder, QWidget *boxParent = nullptr,
             QObject *parent = nullptr);
    // Kills a converter still running and removes every work file this program made.
    ~BatchRun() override;

    // Begins a run; does nothing while one is going on (the button stays enabled).
    void start();
    bool isActive() const { return m_state != State::Idle; }

    // Ends an active run: its converter and all it started are stopped (terminate, kill after
    // a grace) and its partial work file removed; no report is handed over. Returns at once;
    // stopped() follows, queued when no run is active.
    void stop();

    // For the end of the program, once no run is active: removes, off this thread, every work
    // file this program made, finished ones included, with their folders, and then what
    // instances that no longer run left beside them; workFilesDiscarded() follows, at the
    // latest after kCleanUpDeadline, what is left then being the next start's. No run starts
    // after it.
    void discardWorkFiles();
    // For an end the user did not choose (the session ends, the system asks the program to
    // go), once no run is active: the finished results stay where they are with the run's
    // record, for the next start to offer; workFilesDiscarded() follows. No run starts after it.
    void keepFinishedResults();

    // Looks, off the window's thread, for the finished results of a run that an ended instance
    // could not show; unshownResultsFound() follows when there are some, which are then this
    // instance's to show or discard.
    void lookForUnshownResults();
    // They become this run's results, as if it had just made them: resultsCleared(),
    // resultAdded() for each, then unshownResultsShown().
    void showUnshownResults();
    void discardUnshownResults();

    // For the tests only: the converter confined as on a kernel without Landlock or seccomp,
    // and sources handed over unchecked, to show what the confinement holds on its own.
    void setFileSandboxForcedOff(bool off) { m_sandbox.setFileSandboxForcedOff(off); }
    void setSocketFilterForcedOff(bool off) { m_sandbox.setSocketFilterForcedOff(off); }
    void setSourceCheckSkipped(bool skipped) { m_sourceCheckSkipped = skipped; }
    // For the tests only: the converter holds `fd` as well, a file it was told to write to.
    void passDescriptorToConverter(int fd) { m_sandbox.passDescriptor(fd); }

signals:
    // "Start Converting" with an empty list: nothing else happens.
    void nothingToConvert();
    // The results are emptied: the first time in a program run this loads the results window.
    void resultsCleared();
    // `shortfall`: what was converted of a source that declares more ("converted 0:43 of
    // 1:51"); "" for a whole result.
    void resultAdded(const QString &displayName, const QString &workPath, const QString &shortfall);
    void progressValueChanged(int value);
    // A file's turn begins: `done` of the run's `files` are behind it. The bar's value counts the
    // file that begins, rounded; this is what a display of the work done needs.
    void rowStarted(int done, int files);
    // Where the file of input row `row` stands in this run: waiting once the run takes it,
    // converting (with `percent` of it done, -1 while unknown), then its outcome, with the cause
    // or the shortfall in `note`. A row removed meanwhile comes as an invalid index.
    void fileStateChanged(const QPersistentModelIndex &row, ConversionState state, int percent,
                          const QString &note);
    // As each row begins, and whenever the converter's own output moves its file on by a whole
    // percent.
    void progressed(const BatchProgress &progress);
    // "Please wait.. <count>" while a converter runs; "Progress Bar" when the run ends.
    void progressTextChanged(const QString &text);
    // The main window's pointer: 11 (hourglass) while converting, 0 at the end.
    void pointerChanged(int value);
    // The walk is over and the run no longer active, not after a stop: `ended` for what must
    // happen before the user is shown anything, then `finished` for showing it.
    void ended(const BatchReport &report);
    void finished(const BatchReport &report);
    void stopped();
    // What discardWorkFiles() or keepFinishedResults() began is done.
    void workFilesDiscarded();
    // `record`: the run, with only the results that are still intact counted as converted.
    void unshownResultsFound(const RunRecord &record);
    // What became of each file of that run, as a run's report tells it.
    void unshownResultsShown(const BatchReport &report);

private:
    enum class State { Idle, Running, Stopping };
    enum class RowStep { Convert, Skip };

    // Each of these runs a stretch of steps without waiting; a converter's end resumes the run.
    void walkRows();
    RowStep prepareRow(QString &program, QStringList &arguments);
    void converterEnded(int exitCode);
    void converterSaid(const QByteArray &bytes);
    QString failureCause(int exitCode, const OpenedSource *source);
    // What a result holds of a source that declares more (a download cut short); "" when it
    // holds all of it, or the source declares nothing.
    QString shortfallOf(const OpenedSource &source) const;
    void account(FileOutcome outcome, bool withConverterOutput);
    void tellProgress(double fraction);
    void endRun();
    void endStop();
    // Counts the stretch under way for as long as the guard lives.
    [[nodiscard]] auto beginStretch()
    {
        ++m_stretches;
        return qScopeGuard([this] { --m_stretches; });
    }
    // Whether the run that began the current stretch is still going: a step's error report runs
    // the event loop, and the run may be stopped meanwhile.
    bool going() const { return m_state == State::Running; }
    int rowCount() const;
    // The rows the run has taken, in their order: those done, the one under way and those
    // waiting. Rows removed before their turn leave it; rows added while it works join its end.
    void takeRows(int first, int last);
    void dropRemovedRows();
    // Moves on to the next file waiting; false when none is left.
    bool advanceToNextFile();
    int fileCount() const { return int(m_queue.size()); }
    void readSizesOffThread(qsizetype from);
    void setState(ConversionState state, int percent = -1, const QString &note = QString());
    // What the run has done so far, beside its work files.
    void writeRecord();
    // This program's work folder in `base`, made on first use; "" when none can be had.
    QString workFolderIn(const QString &base);

    const QAbstractItemModel *m_inputs;
    MessageBoxes &m_messages;
    RandomSource &m_random;
    Clock &m_clock;
    QString m_programFolder;
    QWidget *m_boxParent;
    std::unique_ptr<ProcessRunner> m_runner;
    std::unique_ptr<TrappingHandler> m_handler;
    State m_state = State::Idle;
    int m_stretches = 0; // stretches of steps under way (an error report nests them)
    bool m_discarded = false;

    // The current run.
    QString m_converter;
    struct QueuedFile {
        QPersistentModelIndex row;
        QString path;      // its text when it was taken: a row's text never changes
        qint64 serial = 0; // in the order taken, to find the file again when its size comes
        qint64 bytes = -1; // the source's size, once read off the window's thread
    };
    QList<QueuedFile> m_queue;
    qsizetype m_current = -1; // in m_queue: the file under way, or the last one done
    qint64 m_nextSerial = 0;
    QString m_sourcePath;
    BatchReport m_report;
    RunLog m_log;
    QSet<QString> m_takenNames; // case-folded display names of the results so far
    ConverterOutput m_output;   // of the converter in hand
    int m_percentTold = -1;     // of the file in hand
    bool m_measured = false;    // the converter has told how far it was within a file
    // For the time left: the bytes of the files converted, of the one under way and of those
    // waiting (of those whose size is known; m_unsized counts the others), and when the run began.
    qint64 m_doneBytes = 0;
    qint64 m_sourceBytes = 0;
    qint64 m_waitingBytes = 0;
    qsizetype m_unsized = 0;
    qint64 m_startedAtMs = 0;
    QDateTime m_startedAt;
    QString m_pendingWorkPath; // the file a running converter writes
    QString m_workFolder;
    QString m_workFolderFailure; // why there is none
    bool m_workFolderChosen = false;
    bool m_startFailureTold = false;
    std::vector<std::unique_ptr<WorkArea>> m_workAreas;
    UnshownRun m_unshown;       // an ended instance's run, until it is shown or discarded
    QThreadPool m_recordWriter; // one thread: the run's records are written in their order
    ConverterSandbox m_sandbox;
    bool m_sourceCheckSkipped = false;
    // The source of the converter in hand, and its confinement (applied in the child).
    std::unique_ptr<OpenedSource> m_openedSource;
    ConverterSandbox::Prepared m_confinement;
};
