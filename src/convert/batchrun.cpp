#include "convert/batchrun.h"

#include "convert/processrunner.h"
#include "convert/workfolder.h"
#include "settings/errorreport.h"
#include "util/fileutil.h"
#include "util/offthread.h"
#include "util/systemerror.h"

#include <QAbstractItemModel>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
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
    // name leads to meanwhile; a change time set back is beyond an ordinary user's reach.
    if (m_fd >= 0 && ::fstat(m_fd, &now) != 0)
        return false;
    return now.st_size == m_checked.st_size && sameTime(now.st_mtim, m_checked.st_mtim) &&
           sameTime(now.st_ctim, m_checked.st_ctim);
}

BatchRun::BatchRun(const QAbstractItemModel *inputs, MessageBoxes &messages, RandomSource &random,
                   Clock &clock, QString programFolder, QWidget *boxParent, QObject *parent)
    : QObject(parent), m_inputs(inputs), m_messages(messages), m_random(random), m_clock(clock),
      m_programFolder(std::move(programFolder)), m_boxParent(boxParent),
      m_runner(std::make_unique<ProcessRunner>()), m_sandbox(m_programFolder)
{
    // Runs in the converter's process, on its copy of this object, before the converter starts.
    m_runner->setChildSetup([this] { m_confinement.apply(); });
    connect(m_runner.get(), &ProcessRunner::progressText, this, &BatchRun::progressTextChanged);
    connect(m_runner.get(), &ProcessRunner::finished, this, &BatchRun::converterEnded);
    connect(m_runner.get(), &ProcessRunner::errorOutput, this, &BatchRun::converterSaid);
    connect(m_runner.get(), &ProcessRunner::stopped, this, &BatchRun::endStop);
    // From the event loop: the program's start (its window mapping) need not share the
    // processor with it.
    QMetaObject::invokeMethod(
        this, [] { reclaimLeftoversInBackground(workFolderBase()); }, Qt::QueuedConnection);
}

BatchRun::~BatchRun()
{
    // The converter goes before the folder it writes into.
    m_runner.reset();
    m_workAreas.clear();
}

int BatchRun::rowCount() const
{
    return m_inputs->rowCount();
}

void BatchRun::discardWorkFiles()
{
    m_discarded = true;
    QStringList bases{workFolderBase()};
    for (const auto &area : m_workAreas) {
        if (!bases.contains(area->base()))
            bases.append(area->base());
    }
    m_workAreas.clear();
    // Instances that ended while this one ran may have left theirs; the next start may be far.
    // A slow temp folder holds up the pool, not the window.
    runOffThread(
        this,
        [bases, name = ownProgramName()] {
            for (const QString &base : bases)
                reclaimLeftovers(base, name);
        },
        [this] { emit workFilesDiscarded(); });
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
    m_rowCount = 0;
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
    m_handler->step(108, [&] { m_rowCount = rowCount(); });
    m_log.begin(lastRunLogPath(), m_sandbox.summary());
    m_totalBytes = 0;
    m_doneBytes = 0;
    m_measured = false;
    for (int row = 0; row < m_rowCount; ++row)
        m_totalBytes += QFileInfo(m_inputs->index(row, 0).data().toString()).size();
    m_startedAtMs = m_clock.monotonicMs();
    m_row = 1;
    walkRows();
}

void BatchRun::walkRows()
{
    const auto stretch = beginStretch();
    for (; m_row <= m_rowCount; ++m_row) {
        if (!going())
            return;
        QString program;
        QStringList arguments;
        const RowStep next = prepareRow(program, arguments);
        if (next == RowStep::End)
            break;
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
        account({m_sourcePath, {}, {}, tr("the converter could not be started")}, false);
    }
    endRun();
}

BatchRun::RowStep BatchRun::prepareRow(QString &program, QStringList &arguments)
{
    // Rows removed while a converter ran must not make the walk read past the end.
    if (m_row > rowCount())
        return RowStep::End;
    m_handler->step(110, [&] { emit pointerChanged(11); });
    m_handler->step(112, [&] {
        // The row count is read again here: rows added meanwhile count. The bar holds whole
        // numbers; a fraction is rounded half to even.
        const double value = static_cast<double>(m_row) / rowCount() * 100.0;
        emit progressValueChanged(static_cast<int>(std::nearbyint(value)));
    });
    emit rowStarted(m_row - 1, rowCount());
    bool rowGone = false;
    m_handler->step(114, [&] {
        if (m_row > rowCount()) {
            rowGone = true;
            return;
        }
        m_sourcePath = m_inputs->index(m_row - 1, 0).data(Qt::DisplayRole).toString();
    });
    if (rowGone)
        return RowStep::End;
    m_sourceBytes = QFileInfo(m_sourcePath).size();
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
            }
            // Without a private folder nothing is converted rather than written unsafely.
            usable = !m_workFolder.isEmpty();
            workPath = m_workFolder + QLatin1Char('/') + name + QLatin1Char('.') + extension;
        });
        taken = false;
        m_handler->step(132, [&] { taken = FileExists(workPath); });
    } while (taken);
    if (!usable) {
        account({m_sourcePath, {}, {}, m_workFolderFailure}, false);
        return RowStep::Skip;
    }

    m_handler->step(134, [&] { arguments = converterArguments(m_sourcePath, workPath); });
    m_handler->step(136, [&] { program = m_converter; });
    // Text is never a video: such a source fails as a corrupt one does, unconverted.
    m_openedSource = std::make_unique<OpenedSource>(m_sourcePath);
    if (!m_openedSource->mayBeVideo() && !m_sourceCheckSkipped) {
        const auto refusal = m_openedSource->refusal();
        account({m_sourcePath,
                 {},
                 {},
                 refusal == OpenedSource::Refusal::Empty ? tr("the file is empty")
                 : refusal == OpenedSource::Refusal::Text
                     ? tr("not a video: the file holds plain text")
                     : tr("not an ordinary file")},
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
    }
}

void BatchRun::tellProgress(double fraction)
{
    if (fraction >= 0)
        m_measured = true;
    BatchProgress progress;
    progress.file = m_row;
    progress.files = rowCount();
    progress.fraction = fraction;
    // By the sources' sizes: the bytes done so far against the time they took. Until the
    // converter has told how far it is within a file, nothing here can be estimated.
    const double done = m_doneBytes + std::max(fraction, 0.0) * double(m_sourceBytes);
    const qint64 elapsedMs = m_clock.monotonicMs() - m_startedAtMs;
    if (m_measured && done > 0 && elapsedMs >= kShortestEstimateMs &&
        done >= 0.01 * double(m_totalBytes)) {
        const double left = std::max(0.0, double(m_totalBytes) - done);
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
        const QString message = m_output.lastMessage(m_sourcePath);
        return message.isEmpty() ? tr("the converter failed with exit code %1").arg(exitCode)
                                 : message;
    }
    return tr("the converter reported success but wrote nothing");
}

void BatchRun::account(FileOutcome outcome, bool withConverterOutput)
{
    if (outcome.converted())
        m_doneBytes += m_sourceBytes;
    else // its bytes need no more time
        m_totalBytes -= m_sourceBytes;
    m_log.add(outcome, withConverterOutput ? m_output.text() : QByteArray());
    m_report.files.append(std::move(outcome));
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
            m_handler->step(146, [&] { emit resultAdded(displayName, workPath); });
            kept = true;
        }
    }
    if (kept) {
        account({m_sourcePath, displayName, workPath, {}}, false);
    } else {
        // A failed converter's partial MP4 is unplayable; nothing refers to it.
        DeleteFileQuietly(workPath);
        account({m_sourcePath, {}, {}, failureCause(exitCode, source.get())}, true);
    }
    ++m_row;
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
