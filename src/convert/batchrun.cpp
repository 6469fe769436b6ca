#include "convert/batchrun.h"

#include "convert/partialconversion.h"
#include "convert/processrunner.h"
#include "convert/workfolder.h"
#include "settings/errorreport.h"
#include "util/cleanuppool.h"
#include "util/fileutil.h"
#include "util/systemerror.h"
#include "util/whenfinished.h"

#include <QAbstractItemModel>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

QString converterPath(const QString &programFolder)
{
    const QString beside = programFolder + QStringLiteral("/ffmpeg");
    const QFileInfo info(beside);
    if (info.isFile() && info.isExecutable())
        return beside;
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    return onPath.isEmpty() ? beside : onPath;
}

QStringList converterArguments(const QString &sourcePath, const QString &workPath)
{
    return {QStringLiteral("-i"),
            sourcePath,
            QStringLiteral("-b"),
            QStringLiteral("600"),
            QStringLiteral("-vcodec"),
            QStringLiteral("mpeg4"),
            QStringLiteral("-ab"),
            QStringLiteral("128"),
            QStringLiteral("-acodec"),
            QStringLiteral("aac"),
            workPath};
}

QString displayNameFor(const QString &sourcePath)
{
    return StripExtension(FileNameFromPath(sourcePath)) + QStringLiteral(".mp4");
}

QString uniqueDisplayName(const QString &displayName, QSet<QString> &taken)
{
    const QString stem = displayName.chopped(4); // without ".mp4"
    QString name = displayName;
    for (int number = 2; taken.contains(name.toCaseFolded()); ++number)
        name = stem + QStringLiteral(" (%1).mp4").arg(number);
    taken.insert(name.toCaseFolded());
    return name;
}

namespace {

bool sameTime(const timespec &a, const timespec &b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Says on standard error why every source failed, which the run's one message box does not,
// in the plain words the error report box uses.
void tellCause(const QString &what, const QString &cause)
{
    if (cause.isEmpty())
        qWarning("Quenlide: %s.", qUtf8Printable(what));
    else
        qWarning("Quenlide: %s: %s.", qUtf8Printable(what), qUtf8Printable(cause));
}

} // namespace

bool looksLikeText(const QByteArray &head)
{
    for (const char c : head) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\f' && byte != '\r')
            return false;
    }
    return true;
}

OpenedSource::OpenedSource(const QString &sourcePath) : m_path(QFile::encodeName(sourcePath))
{
    const QByteArray &path = m_path;
    struct stat info {};
    if (::stat(path.constData(), &info) != 0)
        return;
    m_found = true;
    m_checked = info;
    m_refusal = Refusal::NotAFile;
    if (!S_ISREG(info.st_mode))
        return;
    // Not blocking: should a pipe have been put in its place meanwhile, it is not waited for.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        m_refusal = Refusal::None;
        return;
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return;
    }
    m_fd = fd;
    m_checked = info;
    // A write shows here even when its writer puts the times back, and so does the file being
    // moved (another put in its place for a while, then it back), while a change of metadata
    // alone (a tag, the permissions) does not; stat cannot tell these apart.
    m_writeWatch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_writeWatch >= 0 &&
        ::inotify_add_watch(m_writeWatch, QByteArray("/proc/self/fd/" + QByteArray::number(fd)),
                            IN_MODIFY | IN_MOVE_SELF) < 0) {
        ::close(m_writeWatch);
        m_writeWatch = -1;
    }
    QByteArray head(kSourceHeadBytes, Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < head.size()) {
        const ssize_t got = ::read(fd, head.data() + filled, size_t(head.size() - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            m_refusal = Refusal::None;
            return;
        }
        if (got == 0)
            break;
        filled += got;
    }
    head.truncate(filled);
    m_refusal = head.isEmpty()        ? Refusal::Empty
                : looksLikeText(head) ? Refusal::Text
                                      : Refusal::None;
}

OpenedSource::~OpenedSource()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_writeWatch >= 0)
        ::close(m_writeWatch);
}

bool OpenedSource::unchanged() const
{
    // Which file the name leads to now: another one put in its place shows here.
    struct stat now {};
    if (::stat(m_path.constData(), &now) != 0)
        return !m_found;
    if (!m_found || now.st_dev != m_checked.st_dev || now.st_ino != m_checked.st_ino)
        return false;
    // What became of the file that was checked: written in place, it shows here, whatever its
    // name leads to meanwhile.
    if (m_fd >= 0 && ::fstat(m_fd, &now) != 0)
        return false;
    alignas(inotify_event) char event[sizeof(inotify_event) + NAME_MAX + 1];
    if (m_writeWatch >= 0 && ::read(m_writeWatch, event, sizeof event) > 0)
        m_written = true; // the event is read once; the answer must hold for every call
    if (m_written)
        return false;
    return now.st_size == m_checked.st_size && sameTime(now.st_mtim, m_checked.st_mtim);
}

BatchRun::BatchRun(const QAbstractItemModel *inputs, MessageBoxes &messages, RandomSource &random,
                   Clock &clock, QString programFolder, QWidget *boxParent, QObject *parent)
    : QObject(parent), m_inputs(inputs), m_messages(messages), m_random(random), m_clock(clock),
      m_programFolder(std::move(programFolder)), m_boxParent(boxParent),
      m_runner(std::make_unique<ProcessRunner>()), m_sandbox(m_programFolder)
{
    m_recordWriter.setMaxThreadCount(1);
    // Runs in the converter's process, on its copy of this object, before the converter starts.
    m_runner->setChildSetup([this] { m_confinement.apply(); });
    connect(m_runner.get(), &ProcessRunner::progressText, this, &BatchRun::progressTextChanged);
    connect(m_runner.get(), &ProcessRunner::finished, this, &BatchRun::converterEnded);
    connect(m_runner.get(), &ProcessRunner::errorOutput, this, &BatchRun::converterSaid);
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
        this, [] { reclaimLeftoversInBackground(workFolderBase()); }, Qt::QueuedConnection);
}

BatchRun::~BatchRun()
{
    // The converter goes before the folder it writes into, and so does the record's writer.
    m_runner.reset();
    m_recordWriter.waitForDone();
    m_workAreas.clear();
}

int BatchRun::rowCount() const
{
    return m_inputs->rowCount();
}

void BatchRun::discardWorkFiles()
{
    m_discarded = true;
    // No record may come after its folder has gone.
    m_recordWriter.waitForDone();
    QStringList bases{workFolderBase()};
    for (const auto &area : m_workAreas) {
        if (!bases.contains(area->base()))
            bases.append(area->base());
    }
    // This run's folders go off the window's thread too. Instances that ended while this one ran
    // may have left theirs; the next start may be far.
    auto areas = std::make_shared<std::vector<std::unique_ptr<WorkArea>>>(std::move(m_workAreas));
    m_workAreas.clear();
    const QFuture<void> reclaiming =
        QtConcurrent::run(&cleanUpPool(), [areas, bases, name = ownProgramName()] {
            areas->clear();
            for (const QString &base : bases)
                reclaimLeftovers(base, name);
        });
    // A folder that does not answer holds the way out up only until the deadline; the folders
    // left then go at the next start.
    auto told = std::make_shared<bool>(false);
    const auto tell = [this, told] {
        if (!std::exchange(*told, true))
            emit workFilesDiscarded();
    };
    whenFinished(this, reclaiming, tell);
    QTimer::singleShot(kCleanUpDeadline, this, tell);
}

QString BatchRun::workFolderIn(const QString &base)
{
    if (m_discarded)
        return QString();
    for (const auto &area : m_workAreas) {
        // One removed from outside meanwhile (a temp cleaner) is replaced.
        if (area->base() == base && QFileInfo(area->path()).isDir())
            return area->path();
    }
    std::erase_if(m_workAreas, [](const auto &area) { return area->path().isEmpty(); });
    // What dead instances left there goes meanwhile; the new folder is this one's own.
    reclaimLeftoversInBackground(base);
    m_workAreas.push_back(std::make_unique<WorkArea>(base));
    const WorkArea &area = *m_workAreas.back();
    if (area.path().isEmpty()) {
        const QString error = area.error() != 0 ? systemErrorText(area.error()) : QString();
        tellCause(QStringLiteral("no work folder can be made in %1").arg(base), error);
        m_workFolderFailure = error.isEmpty()
                                  ? tr("no work folder can be made in %1").arg(base)
                                  : tr("no work folder can be made in %1: %2").arg(base, error);
    }
    return area.path();
}

void BatchRun::start()
{
    // A run begun from inside an error box of a stopped run would share its state with the
    // steps still suspended there.
    if (m_state != State::Idle || m_stretches > 0 || m_discarded)
        return;
    const auto stretch = beginStretch();
    m_state = State::Running;
    m_handler = std::make_unique<TrappingHandler>(
        m_messages, m_boxParent,
        handlerLabel(QStringLiteral("Form1"), QStringLiteral("PushButton2_Click")));
    m_queue.clear();
    m_current = -1;
    m_doneBytes = 0;
    m_sourceBytes = 0;
    m_waitingBytes = 0;
    m_unsized = 0;
    m_report = BatchReport();
    m_takenNames.clear();
    m_pendingWorkPath.clear();
    m_workFolderChosen = false;
    m_workFolderFailure.clear();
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
    m_measured = false;
    m_startedAtMs = m_clock.monotonicMs();
    m_startedAt = QDateTime::currentDateTime();
    walkRows();
}

void BatchRun::takeRows(int first, int last)
{
    const qsizetype from = m_queue.size();
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = m_inputs->index(row, 0);
        m_queue.append({QPersistentModelIndex(index), index.data(Qt::DisplayRole).toString(),
                        m_nextSerial++, -1});
        emit fileStateChanged(m_queue.last().row, ConversionState::Waiting, -1, QString());
    }
    m_unsized += m_queue.size() - from;
    readSizesOffThread(from);
}

void BatchRun::readSizesOffThread(qsizetype from)
{
    if (from >= m_queue.size())
        return;
    // On a network share a stat may take a while; thousands of them would freeze the window.
    auto paths = std::make_shared<QStringList>();
    for (qsizetype i = from; i < m_queue.size(); ++i)
        paths->append(m_queue[i].path);
    auto sizes = std::make_shared<QList<qint64>>();
    const qint64 firstSerial = m_queue[from].serial;
    const QFuture<void> reading = QtConcurrent::run([paths, sizes] {
        for (const QString &path : std::as_const(*paths))
            sizes->append(std::max<qint64>(QFileInfo(path).size(), 0));
    });
    whenFinished(this, reading, [this, sizes, firstSerial] {
        for (qsizetype i = 0; i < sizes->size(); ++i) {
            // Serials only grow: a file of an earlier run, or one removed, is not found.
            const qint64 serial = firstSerial + i;
            const auto file = std::lower_bound(
                m_queue.begin(), m_queue.end(), serial,
                [](const QueuedFile &queued, qint64 wanted) { return queued.serial < wanted; });
            if (file == m_queue.end() || file->serial != serial || file->bytes >= 0)
                continue;
            file->bytes = sizes->at(i);
            if (file - m_queue.begin() > m_current) {
                --m_unsized;
                m_waitingBytes += file->bytes;
            }
        }
    });
}

void BatchRun::dropRemovedRows()
{
    if (m_state != State::Running)
        return;
    // What is done, and the file under way, stay the run's: their results are kept.
    const auto firstWaiting = m_queue.begin() + (m_current + 1);
    const auto gone = std::remove_if(firstWaiting, m_queue.end(), [this](const QueuedFile &file) {
        if (file.row.isValid())
            return false;
        if (file.bytes < 0)
            --m_unsized;
        else
            m_waitingBytes -= file.bytes;
        return true;
    });
    m_queue.erase(gone, m_queue.end());
}

bool BatchRun::advanceToNextFile()
{
    if (m_current + 1 >= m_queue.size())
        return false;
    const QueuedFile &file = m_queue[++m_current];
    if (file.bytes < 0)
        --m_unsized;
    else
        m_waitingBytes -= file.bytes;
    m_sourceBytes = file.bytes;
    return true;
}

void BatchRun::setState(ConversionState state, int percent, const QString &note)
{
    emit fileStateChanged(m_queue[m_current].row, state, percent, note);
}

void BatchRun::walkRows()
{
    const auto stretch = beginStretch();
    for (;;) {
        if (!going())
            return;
        if (!advanceToNextFile())
            break;
        QString program;
        QStringList arguments;
        const RowStep next = prepareRow(program, arguments);
        if (next == RowStep::Skip || !going())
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
        account(FileOutcome::failure(m_sourcePath, tr("the converter could not be started")),
                false);
    }
    endRun();
}

BatchRun::RowStep BatchRun::prepareRow(QString &program, QStringList &arguments)
{
    m_handler->step(110, [&] { emit pointerChanged(11); });
    m_handler->step(112, [&] {
        // The run's files are counted again here: files added or removed meanwhile count. The
        // bar holds whole numbers; a fraction is rounded half to even.
        const double value = static_cast<double>(m_current + 1) / fileCount() * 100.0;
        emit progressValueChanged(static_cast<int>(std::nearbyint(value)));
    });
    emit rowStarted(int(m_current), fileCount());
    // A step's error box runs the event loop: the row may have been removed behind it.
    const QPersistentModelIndex row = m_queue[m_current].row;
    if (!row.isValid()) {
        m_queue.removeAt(m_current--);
        return RowStep::Skip;
    }
    m_handler->step(114, [&] { m_sourcePath = row.data(Qt::DisplayRole).toString(); });
    setState(ConversionState::Converting);
    tellProgress(-1);
    QString extension;
    m_handler->step(116, [&] { extension = QStringLiteral("mp4"); });

    QString workPath;
    bool usable = true;
    bool taken = false;
    do {
        QString name;
        m_handler->step(118, [&] { name = QStringLiteral("tvorin"); });
        for (int digitIndex = 0; digitIndex < 8; ++digitIndex) {
            int digit = 0;
            m_handler->step(122, [&] { m_random.seedFromTimeOfDay(); });
            m_handler->step(124, [&] {
                digit = std::clamp(static_cast<int>(m_random.next() * 9.0) + 1, 1, 9);
            });
            m_handler->step(126, [&] { name += QString::number(digit); });
        }
        m_handler->step(130, [&] {
            if (!m_workFolderChosen) {
                m_workFolder = workFolderIn(workFolderBase());
                m_workFolderChosen = true;
                writeRecord();
            }
            // Without a private folder nothing is converted rather than written unsafely.
            usable = !m_workFolder.isEmpty();
            workPath = m_workFolder + QLatin1Char('/') + name + QLatin1Char('.') + extension;
        });
        taken = false;
        m_handler->step(132, [&] { taken = FileExists(workPath); });
    } while (taken);
    if (!usable) {
        account(FileOutcome::failure(m_sourcePath, m_workFolderFailure), false);
        return RowStep::Skip;
    }

    m_handler->step(134, [&] { arguments = converterArguments(m_sourcePath, workPath); });
    m_handler->step(136, [&] { program = m_converter; });
    // Text is never a video: such a source fails as a corrupt one does, unconverted.
    m_openedSource = std::make_unique<OpenedSource>(m_sourcePath);
    m_sourceBytes = std::max<qint64>(m_openedSource->size(), 0);
    if (!m_openedSource->mayBeVideo() && !m_sourceCheckSkipped) {
        const auto refusal = m_openedSource->refusal();
        account(FileOutcome::failure(
                    m_sourcePath, refusal == OpenedSource::Refusal::Empty ? tr("the file is empty")
                                  : refusal == OpenedSource::Refusal::Text
                                      ? tr("not a video: the file holds plain text")
                                      : tr("not an ordinary file")),
                false);
        return RowStep::Skip;
    }
    m_confinement = m_sandbox.prepare(program, m_openedSource->fd(), m_workFolder);
    m_runner->setEnvironment(m_confinement.environment());
    m_pendingWorkPath = workPath;
    return RowStep::Convert;
}

void BatchRun::converterSaid(const QByteArray &bytes)
{
    m_output.append(bytes);
    const double fraction = m_output.fraction();
    if (fraction >= 0 && int(fraction * 100) != m_percentTold && going()) {
        m_percentTold = int(fraction * 100);
        tellProgress(fraction);
        setState(ConversionState::Converting, m_percentTold);
    }
}

void BatchRun::tellProgress(double fraction)
{
    if (fraction >= 0)
        m_measured = true;
    BatchProgress progress;
    progress.file = int(m_current + 1);
    progress.files = fileCount();
    progress.fraction = fraction;
    // By the sources' sizes: the bytes done so far against the time they took. Until the
    // converter has told how far it is within a file, and every size is known, nothing here
    // can be estimated.
    const double done = m_doneBytes + std::max(fraction, 0.0) * double(m_sourceBytes);
    const double total = double(m_doneBytes + std::max<qint64>(m_sourceBytes, 0) + m_waitingBytes);
    const qint64 elapsedMs = m_clock.monotonicMs() - m_startedAtMs;
    if (m_measured && m_unsized == 0 && m_sourceBytes >= 0 && done > 0 &&
        elapsedMs >= kShortestEstimateMs && done >= 0.01 * total) {
        const double left = std::max(0.0, total - done);
        progress.secondsLeft = qint64(std::llround(double(elapsedMs) * left / done / 1000.0));
    }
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

void BatchRun::account(FileOutcome outcome, bool withConverterOutput)
{
    // A failed file's bytes need no more time.
    if (outcome.converted())
        m_doneBytes += std::max<qint64>(m_sourceBytes, 0);
    m_sourceBytes = 0;
    if (outcome.convertedInPart())
        setState(ConversionState::ConvertedInPart, -1, outcome.shortfall);
    else if (outcome.converted())
        setState(ConversionState::Converted);
    else
        setState(ConversionState::NotConverted, -1, outcome.cause);
    m_log.add(outcome, withConverterOutput ? m_output.text() : QByteArray());
    m_report.files.append(std::move(outcome));
    writeRecord();
}

void BatchRun::writeRecord()
{
    if (m_workFolder.isEmpty())
        return;
    RunRecord record;
    record.started = m_startedAt;
    record.files.reserve(m_report.files.size() + m_queue.size() - m_current);
    for (const FileOutcome &done : std::as_const(m_report.files)) {
        RecordedFile file;
        file.sourcePath = done.sourcePath;
        file.state = done.convertedInPart() ? ConversionState::ConvertedInPart
                     : done.converted()     ? ConversionState::Converted
                                            : ConversionState::NotConverted;
        file.note = done.converted() ? done.shortfall : done.cause;
        if (done.converted()) {
            file.displayName = done.displayName;
            file.workName = QFileInfo(done.workPath).fileName();
        }
        record.files.append(file);
    }
    // The file under way and those waiting: what the run still had to do.
    for (qsizetype i = m_report.files.size() <= m_current ? m_current : m_current + 1;
         i < m_queue.size(); ++i) {
        RecordedFile file;
        file.sourcePath = m_queue[i].path;
        record.files.append(std::move(file));
    }
    // Written off the window's thread (a long list makes a large record), one after another in
    // the order they were made.
    m_recordWriter.start([folder = m_workFolder, record = std::move(record)]() mutable {
        for (RecordedFile &file : record.files) {
            if (file.isResult())
                identifyResult(folder, file);
        }
        writeRunRecord(folder, record);
    });
}

void BatchRun::keepFinishedResults()
{
    m_discarded = true;
    // The record must tell the last file finished.
    m_recordWriter.waitForDone();
    for (const auto &area : m_workAreas)
        area->keep();
    m_workAreas.clear();
    if (m_unshown.area)
        m_unshown.area->keep();
    m_unshown = UnshownRun();
    QMetaObject::invokeMethod(this, &BatchRun::workFilesDiscarded, Qt::QueuedConnection);
}

void BatchRun::lookForUnshownResults()
{
    auto found = std::make_shared<UnshownRun>();
    const QFuture<void> claiming = QtConcurrent::run(
        &cleanUpPool(), [found, base = workFolderBase()] { *found = claimUnshownRun(base); });
    whenFinished(this, claiming, [this, found] {
        if (!found->area)
            return;
        // Not offered now, still to be offered next time.
        if (m_discarded || m_unshown.area)
            found->area->keep();
        else
            m_unshown = std::move(*found);
        if (m_unshown.area)
            emit unshownResultsFound(m_unshown.record);
    });
}

void BatchRun::showUnshownResults()
{
    if (!m_unshown.area || isActive())
        return;
    const QString folder = m_unshown.area->path();
    BatchReport report;
    for (const RecordedFile &file : std::as_const(m_unshown.record.files)) {
        if (file.isResult()) {
            FileOutcome outcome;
            outcome.sourcePath = file.sourcePath;
            outcome.displayName = file.displayName;
            outcome.workPath = folder + QLatin1Char('/') + file.workName;
            if (file.state == ConversionState::ConvertedInPart)
                outcome.shortfall = file.note;
            report.files.append(outcome);
        } else {
            report.files.append(FileOutcome::failure(
                file.sourcePath, file.state == ConversionState::NotConverted
                                     ? file.note
                                     : tr("Quenlide ended before it was converted")));
        }
    }
    // Its folder is now this instance's own, gone with the others when the program ends.
    m_workAreas.push_back(std::move(m_unshown.area));
    m_unshown = UnshownRun();
    emit resultsCleared();
    for (const FileOutcome &file : std::as_const(report.files)) {
        if (file.converted())
            emit resultAdded(file.displayName, file.workPath, file.shortfall);
    }
    emit unshownResultsShown(report);
}

void BatchRun::discardUnshownResults()
{
    // A slow temp folder holds up the pool, not the window.
    auto area = std::make_shared<std::unique_ptr<WorkArea>>(std::move(m_unshown.area));
    m_unshown = UnshownRun();
    cleanUpPool().start([area] { area->reset(); });
}

void BatchRun::converterEnded(int exitCode)
{
    const auto stretch = beginStretch();
    const QString workPath = std::exchange(m_pendingWorkPath, QString());
    m_confinement = ConverterSandbox::Prepared();
    const std::unique_ptr<OpenedSource> source = std::move(m_openedSource);
    if (const QString cause = m_runner->startFailure();
        !cause.isEmpty() && !std::exchange(m_startFailureTold, true))
        tellCause(QStringLiteral("the converter %1 cannot be started").arg(m_converter), cause);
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
            // A namesake of an earlier result would take its place in the output folder.
            m_handler->step(144, [&] {
                displayName = uniqueDisplayName(displayNameFor(m_sourcePath), m_takenNames);
            });
            if (!going())
                return;
            shortfall = shortfallOf(*source);
            m_handler->step(146, [&] { emit resultAdded(displayName, workPath, shortfall); });
            kept = true;
        }
    }
    if (kept) {
        account({m_sourcePath, displayName, workPath, {}, shortfall}, !shortfall.isEmpty());
    } else {
        // A failed converter's partial MP4 is unplayable; nothing refers to it.
        DeleteFileQuietly(workPath);
        account(FileOutcome::failure(m_sourcePath, failureCause(exitCode, source.get())), true);
    }
    walkRows();
}

void BatchRun::endRun()
{
    m_handler->step(150, [&] { emit pointerChanged(0); });
    m_handler->step(152, [&] { emit progressValueChanged(0); });
    m_handler->step(154, [&] { emit progressTextChanged(tr("Progress Bar")); });
    if (!going())
        return;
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
        // Between two converters (a step's box is open) the runner has nothing to stop and
        // says so from the event loop; the suspended steps give up when they go on.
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
