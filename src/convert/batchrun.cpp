#include "convert/batchrun.h"

#include "convert/convertercommand.h"
#include "convert/instancerunfolders.h"
#include "convert/openedsource.h"
#include "convert/partialconversion.h"
#include "convert/processrunner.h"
#include "settings/errorreport.h"
#include "util/fileutil.h"
#include "util/systemerror.h"

#include <QAbstractItemModel>

#include <cmath>
#include <utility>

BatchRun::BatchRun(const QAbstractItemModel *inputs, MessageBoxes &messages, RandomSource &random,
                   Clock &clock, QString programFolder, QWidget *boxParent, QObject *parent)
    : QObject(parent), m_inputs(inputs), m_messages(messages), m_random(random), m_clock(clock),
      m_programFolder(std::move(programFolder)), m_boxParent(boxParent),
      m_runner(std::make_unique<ProcessRunner>()),
      m_runFolders(std::make_unique<InstanceRunFolders>()), m_workPaths(random, *m_runFolders),
      m_sandbox(m_programFolder)
{
    connect(m_runFolders.get(), &InstanceRunFolders::allHandled, this,
            &BatchRun::workFilesDiscarded);
    connect(m_runFolders.get(), &InstanceRunFolders::unshownRunFound, this,
            &BatchRun::unshownResultsFound);
    // Runs in the converter's process, on its copy of this object, before the converter starts.
    m_runner->setChildSetup([this] { m_confinement.apply(); });
    connect(m_runner.get(), &ProcessRunner::progressText, this, &BatchRun::progressTextChanged);
    connect(m_runner.get(), &ProcessRunner::finished, this, &BatchRun::converterEnded);
    connect(m_runner.get(), &ProcessRunner::errorOutput, this, &BatchRun::readConverterOutput);
    connect(m_runner.get(), &ProcessRunner::stopped, this, &BatchRun::endStop);
    // Rows added while the run works join it; rows removed before their turn leave it.
    connect(m_inputs, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &parent, int first, int last) {
                if (m_state == State::Running && !parent.isValid())
                    takeRows(first, last);
            });
    connect(m_inputs, &QAbstractItemModel::rowsRemoved, this, &BatchRun::dropRemovedRows);
    connect(m_inputs, &QAbstractItemModel::modelReset, this, &BatchRun::dropRemovedRows);
    // From the event loop: the program's start (its window mapping) need not share the
    // processor with it.
    QMetaObject::invokeMethod(
        this, [] { reclaimLeftoversInBackground(tempFolder()); }, Qt::QueuedConnection);
}

BatchRun::~BatchRun()
{
    // The converter goes before the folder it writes into, and so does the record's writer.
    m_runner.reset();
    m_recordWriter.waitForDone();
    m_runFolders.reset();
}

int BatchRun::rowCount() const
{
    return m_inputs->rowCount();
}

void BatchRun::discardWorkFiles()
{
    // No record may come after its folder has gone.
    m_recordWriter.waitForDone();
    m_runFolders->removeAll();
}

void BatchRun::start()
{
    if (m_state != State::Idle || m_runFolders->closed())
        return;
    m_state = State::Running;
    m_handler = std::make_unique<TrappingHandler>(
        m_messages, m_boxParent,
        handlerLabel(QStringLiteral("Form1"), QStringLiteral("PushButton2_Click")));
    m_queue.clear();
    m_timeLeft = TimeLeftEstimate();
    m_report = BatchReport();
    m_resultNames.clear();
    m_pendingWorkPath.clear();
    m_workPaths.reset();
    m_startFailureTold = false;

    m_handler->step(100, [&] { m_converter = converterPath(m_programFolder); });
    if (m_handler->test(102, [&] { return !(rowCount() > 0); })) {
        // Over before it is told: the box that says so is the window's to show.
        m_state = State::Idle;
        emit nothingToConvert();
        return;
    }
    // The rows and their work paths are one list, emptied in one step.
    m_handler->step(104, [&] { emit resultsCleared(); });
    m_handler->step(106, [] {});
    m_handler->step(108, [&] { takeRows(0, rowCount() - 1); });
    m_log.begin(lastRunLogPath(), m_sandbox.summary());
    m_timeLeft.begin(m_clock.monotonicMs());
    m_startedAt = QDateTime::currentDateTime();
    walkRows();
}

void BatchRun::takeRows(int first, int last)
{
    for (const QPersistentModelIndex &row : m_queue.take(*m_inputs, first, last))
        emit fileStateChanged(row, ConversionState::Waiting, -1, QString());
}

void BatchRun::dropRemovedRows()
{
    if (m_state == State::Running)
        m_queue.dropRemovedRows();
}

void BatchRun::setState(ConversionState state, int percent, const QString &note)
{
    emit fileStateChanged(m_queue.currentRow(), state, percent, note);
}

void BatchRun::walkRows()
{
    for (;;) {
        if (!m_queue.advance())
            break;
        QString program;
        QStringList arguments;
        const RowStep next = prepareRow(program, arguments);
        if (next == RowStep::Skip)
            continue;
        bool started = false;
        m_output.clear();
        m_percentTold = -1;
        m_handler->step(138, [&] { started = m_runner->RunAndWait(program, arguments, 0); });
        // The converter's end goes on with the walk.
        if (started)
            return;
        DeleteFileQuietly(std::exchange(m_pendingWorkPath, QString()));
        m_openedSource.reset();
        recordOutcome(FileOutcome::failure(m_sourcePath, tr("the converter could not be started")),
                      false);
    }
    endRun();
}

BatchRun::RowStep BatchRun::prepareRow(QString &program, QStringList &arguments)
{
    if (!beginRow())
        return RowStep::Skip;
    const std::optional<QString> workPath = chooseWorkPath();
    if (!workPath) {
        recordOutcome(FileOutcome::failure(m_sourcePath, m_workPaths.failure()), false);
        return RowStep::Skip;
    }
    m_handler->step(134, [&] { arguments = converterArguments(m_sourcePath, *workPath); });
    m_handler->step(136, [&] { program = m_converter; });
    if (!openSource())
        return RowStep::Skip;
    m_confinement = m_sandbox.prepare(program, m_openedSource->fd(), m_workPaths.folder());
    m_runner->setEnvironment(m_confinement.environment());
    m_pendingWorkPath = *workPath;
    return RowStep::Convert;
}

bool BatchRun::beginRow()
{
    m_handler->step(110, [&] { emit pointerChanged(11); });
    m_handler->step(112, [&] {
        // The run's files are counted again here: files added or removed meanwhile count. The
        // bar holds whole numbers; a fraction is rounded half to even.
        const double value = static_cast<double>(m_queue.current() + 1) / m_queue.count() * 100.0;
        emit progressValueChanged(static_cast<int>(std::nearbyint(value)));
    });
    emit rowStarted(int(m_queue.current()), m_queue.count());
    // Whoever heard of the file's turn may have removed its row.
    const QPersistentModelIndex row = m_queue.currentRow();
    if (!row.isValid()) {
        m_queue.dropCurrent();
        return false;
    }
    m_handler->step(114, [&] { m_sourcePath = row.data(Qt::DisplayRole).toString(); });
    setState(ConversionState::Converting);
    reportProgress(-1);
    return true;
}

std::optional<QString> BatchRun::chooseWorkPath()
{
    const bool firstFile = !m_workPaths.folderChosen();
    std::optional<QString> workPath = m_workPaths.choose(*m_handler);
    // What the run is to do is on record from its first file on.
    if (firstFile)
        writeRecord();
    return workPath;
}

bool BatchRun::openSource()
{
    // Text is never a video: such a source fails as a corrupt one does, unconverted.
    m_openedSource = std::make_unique<OpenedSource>(m_sourcePath);
    m_timeLeft.currentSized(m_openedSource->size());
    if (m_openedSource->mayBeVideo() || m_sourceCheckSkipped)
        return true;
    recordOutcome(FileOutcome::failure(m_sourcePath, m_openedSource->refusalText()), false);
    return false;
}

void BatchRun::readConverterOutput(const QByteArray &bytes)
{
    m_output.append(bytes);
    const double fraction = m_output.fraction();
    // A converter being stopped may still print; its file is no longer under way.
    if (fraction >= 0 && int(fraction * 100) != m_percentTold && m_state == State::Running) {
        m_percentTold = int(fraction * 100);
        reportProgress(fraction);
        setState(ConversionState::Converting, m_percentTold);
    }
}

void BatchRun::reportProgress(double fraction)
{
    BatchProgress progress;
    progress.file = int(m_queue.current() + 1);
    progress.files = m_queue.count();
    progress.fraction = fraction;
    progress.secondsLeft = m_timeLeft.secondsLeft(fraction, m_clock.monotonicMs());
    emit progressed(progress);
}

QString BatchRun::failureCause(int exitCode, const OpenedSource *source)
{
    if (const QString failure = m_runner->startFailure(); !failure.isEmpty())
        return tr("the converter %1 could not be started: %2").arg(m_converter, failure);
    if (exitCode < 0)
        return tr("the converter ended by signal %1").arg(-exitCode);
    if (!source || !source->unchanged())
        return tr("the file changed while it was converted");
    if (exitCode != 0) {
        if (const QString refusal = m_sandbox.libraryRefusal(m_output.text()); !refusal.isEmpty())
            return refusal;
        const QString message = m_output.failureCause(m_sourcePath);
        return message.isEmpty() ? tr("the converter failed with exit code %1").arg(exitCode)
                                 : message;
    }
    return tr("the converter reported success but wrote nothing");
}

QString BatchRun::shortfallOf(const OpenedSource &source) const
{
    // The size is the one the converter read: the source is unchanged since its check.
    return partialConversionText(
        judgeConversion(readDeclaredSource(source.fd()), source.size(), m_output));
}

void BatchRun::recordOutcome(FileOutcome outcome, bool withConverterOutput)
{
    m_timeLeft.fileEnds(outcome.converted());
    setState(outcome.state(), -1, outcome.note());
    m_log.add(outcome, withConverterOutput ? m_output.text() : QByteArray());
    m_report.files.append(std::move(outcome));
    writeRecord();
}

void BatchRun::writeRecord()
{
    const QString folder = m_workPaths.folder();
    if (folder.isEmpty())
        return;
    // The file under way and those waiting: what the run still had to do.
    const qsizetype current = m_queue.current();
    RunRecord record =
        runRecordOf(m_startedAt, m_report.files,
                    m_queue.pathsFrom(m_report.files.size() <= current ? current : current + 1));
    m_recordWriter.write(folder, std::move(record));
}

void BatchRun::keepFinishedResults()
{
    // The record must tell the last file finished.
    m_recordWriter.waitForDone();
    m_runFolders->keepAll();
}

void BatchRun::lookForUnshownResults()
{
    m_runFolders->lookForUnshownRun();
}

void BatchRun::showUnshownResults()
{
    if (isActive())
        return;
    const std::optional<BatchReport> report = m_runFolders->takeUnshownRun();
    if (!report)
        return;
    emit resultsCleared();
    for (const FileOutcome &file : std::as_const(report->files)) {
        if (file.converted())
            emit resultAdded(file.displayName, file.workPath, file.shortfall);
    }
    emit unshownResultsShown(*report);
}

void BatchRun::discardUnshownResults()
{
    m_runFolders->discardUnshownRun();
}

void BatchRun::converterEnded(int exitCode)
{
    const QString workPath = std::exchange(m_pendingWorkPath, QString());
    m_confinement = ConverterSandbox::Prepared();
    const std::unique_ptr<OpenedSource> source = std::move(m_openedSource);
    if (const QString cause = m_runner->startFailure();
        !cause.isEmpty() && !std::exchange(m_startFailureTold, true))
        warnWhyAllSourcesFail(QStringLiteral("the converter %1 cannot be started").arg(m_converter),
                              cause);
    // MP4 files are finished only at the end: a converter that failed or crashed leaves an
    // unplayable file, which is no result. Nor is the output of a source that changed while it
    // was converted: the converter may have read something else than what was checked (a
    // playlist renamed over it, the file rewritten in place).
    QString displayName;
    QString shortfall;
    bool kept = false;
    if (m_handler->test(140, [&] {
            return exitCode == 0 && isOrdinaryFile(workPath) && source && source->unchanged();
        })) {
        if (m_handler->test(142, [&] { return GetFileSizeBytes(workPath) >= 1; })) {
            m_handler->step(144, [&] { displayName = m_resultNames.claim(m_sourcePath); });
            shortfall = shortfallOf(*source);
            m_handler->step(146, [&] { emit resultAdded(displayName, workPath, shortfall); });
            kept = true;
        }
    }
    if (kept) {
        recordOutcome({m_sourcePath, displayName, workPath, {}, shortfall}, !shortfall.isEmpty());
    } else {
        // A failed converter's partial MP4 is unplayable; nothing refers to it.
        DeleteFileQuietly(workPath);
        recordOutcome(FileOutcome::failure(m_sourcePath, failureCause(exitCode, source.get())),
                      true);
    }
    walkRows();
}

void BatchRun::endRun()
{
    m_handler->step(150, [&] { emit pointerChanged(0); });
    m_handler->step(152, [&] { emit progressValueChanged(0); });
    m_handler->step(154, [&] { emit progressTextChanged(tr("Progress Bar")); });
    m_report.logPath = m_log.finish(m_report);
    m_state = State::Idle;
    const BatchReport report = std::exchange(m_report, BatchReport());
    emit ended(report);
    emit finished(report);
}

void BatchRun::stop()
{
    switch (m_state) {
    case State::Idle:
        QMetaObject::invokeMethod(this, &BatchRun::stopped, Qt::QueuedConnection);
        break;
    case State::Running:
        m_state = State::Stopping;
        m_runner->stop();
        break;
    case State::Stopping:
        break;
    }
}

void BatchRun::endStop()
{
    // A stopped converter's partial MP4 is unplayable; nothing refers to it.
    if (!m_pendingWorkPath.isEmpty())
        DeleteFileQuietly(std::exchange(m_pendingWorkPath, QString()));
    m_confinement = ConverterSandbox::Prepared();
    m_openedSource.reset();
    // What the run did until it was stopped is its log all the same.
    m_log.finish(m_report);
    m_report = BatchReport();
    emit pointerChanged(0);
    emit progressValueChanged(0);
    emit progressTextChanged(tr("Progress Bar"));
    m_state = State::Idle;
    emit stopped();
}
