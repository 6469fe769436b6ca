#pragma once

#include "convert/batchreport.h"
#include "convert/converteroutput.h"
#include "convert/convertersandbox.h"
#include "convert/resultnames.h"
#include "convert/runlog.h"
#include "convert/runqueue.h"
#include "convert/runrecord.h"
#include "convert/timeleft.h"
#include "convert/workfilepaths.h"
#include "convert/workfolder.h"
#include "platform/services.h"
#include "util/conversionstate.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QPersistentModelIndex>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class OpenedSource;
class ProcessRunner;
class InstanceRunFolders;
class QAbstractItemModel;
class TrappingHandler;

// "Start Converting": converts every row of the input list, one converter at a time, into
// fresh work files, and tells the windows through its signals what to show; at the end it hands
// over what became of every source. It reacts to the converter's end and never waits for it, so
// the windows stay alive meanwhile. Only a failing step's error report opens a box here.
class BatchRun : public QObject {
    Q_OBJECT

public:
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
    // The steps before the converter of the row under way starts; Skip when the row ends without
    // one (removed meanwhile, or failed already).
    RowStep prepareRow(QString &program, QStringList &arguments);
    // Shows that the row under way begins; false when its row was removed meanwhile.
    bool beginRow();
    // A free path for the row's work file in this run's folder; nothing when there is no folder.
    std::optional<QString> chooseWorkPath();
    // Opens the row's source for its check; false when it is no video, which is then its outcome.
    bool openSource();
    void converterEnded(int exitCode);
    // Follows the converter's standard error, which tells how far it is.
    void readConverterOutput(const QByteArray &bytes);
    QString failureCause(int exitCode, const OpenedSource *source);
    // What a result holds of a source that declares more (a download cut short); "" when it
    // holds all of it, or the source declares nothing.
    QString shortfallOf(const OpenedSource &source) const;
    // What became of the file under way: shown on its row, logged, and written to the record.
    void recordOutcome(FileOutcome outcome, bool withConverterOutput);
    // `fraction` of the file under way is done (-1 while not known).
    void reportProgress(double fraction);
    void endRun();
    void endStop();
    int rowCount() const;
    void takeRows(int first, int last);
    void dropRemovedRows();
    void setState(ConversionState state, int percent = -1, const QString &note = QString());
    // What the run has done so far, beside its work files.
    void writeRecord();

    const QAbstractItemModel *m_inputs;
    MessageBoxes &m_messages;
    RandomSource &m_random;
    Clock &m_clock;
    QString m_programFolder;
    QWidget *m_boxParent;
    std::unique_ptr<ProcessRunner> m_runner;
    std::unique_ptr<TrappingHandler> m_handler;
    State m_state = State::Idle;

    // The current run.
    QString m_converter;
    TimeLeftEstimate m_timeLeft;
    RunQueue m_queue{m_timeLeft};
    QString m_sourcePath;
    BatchReport m_report;
    RunLog m_log;
    ResultNames m_resultNames;
    ConverterOutput m_output; // of the converter in hand
    int m_percentTold = -1;   // of the file in hand
    QDateTime m_startedAt;
    QString m_pendingWorkPath; // the file a running converter writes
    bool m_startFailureTold = false;
    std::unique_ptr<InstanceRunFolders> m_runFolders;
    WorkFilePaths m_workPaths;
    RunRecordWriter m_recordWriter;
    ConverterSandbox m_sandbox;
    bool m_sourceCheckSkipped = false;
    // The source of the converter in hand, and its confinement (applied in the child).
    std::unique_ptr<OpenedSource> m_openedSource;
    ConverterSandbox::Prepared m_confinement;
};
