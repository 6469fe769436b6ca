#include "convert/batchrun.h"

#include "convert/processrunner.h"
#include "convert/workfolder.h"
#include "settings/errorreport.h"
#include "util/fileutil.h"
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
    m_mayBeVideo = false;
    if (!S_ISREG(info.st_mode))
        return;
    // Not blocking: should a pipe have been put in its place meanwhile, it is not waited for.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        m_mayBeVideo = true;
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
            m_mayBeVideo = true;
            return;
        }
        if (got == 0)
            break;
        filled += got;
    }
    head.truncate(filled);
    m_mayBeVideo = !head.isEmpty() && !looksLikeText(head);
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
                   QString programFolder, QWidget *boxParent, QObject *parent)
    : QObject(parent), m_inputs(inputs), m_messages(messages), m_random(random),
      m_programFolder(std::move(programFolder)), m_boxParent(boxParent),
      m_runner(std::make_unique<ProcessRunner>()), m_sandbox(m_programFolder)
{
    // Runs in the converter's process, on its copy of this object, before the converter starts.
    m_runner->setChildSetup([this] { m_confinement.apply(); });
    connect(m_runner.get(), &ProcessRunner::progressText, this, &BatchRun::progressTextChanged);
    connect(m_runner.get(), &ProcessRunner::finished, this, &BatchRun::converterEnded);
    connect(m_runner.get(), &ProcessRunner::stopped, this, &BatchRun::endStop);
    reclaimLeftoversInBackground(workFolderBase());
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
    for (const QString &base : std::as_const(bases))
        reclaimLeftovers(base);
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
    m_workAreas.push_back(std::make_unique<WorkArea>(base));
    const WorkArea &area = *m_workAreas.back();
    if (area.path().isEmpty()) {
        tellCause(QStringLiteral("no work folder can be made in %1").arg(base),
                  area.error() != 0 ? systemErrorText(area.error()) : QString());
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
    m_taken = 0;
    m_converted = 0;
    m_firstWorkPath.clear();
    m_pendingWorkPath.clear();
    m_workFolderChosen = false;
    m_startFailureTold = false;

    m_handler->step(100, [&] { m_converter = converterPath(m_programFolder); });
    if (m_handler->test(102, [&] { return !(rowCount() > 0); })) {
        m_handler->step(166, [&] {
            showPlainMessage(m_messages, m_boxParent, QStringLiteral("No files added."),
                             MessageIcon::None);
        });
        if (going())
            m_state = State::Idle;
        return;
    }
    // The rows and their work paths are one list, emptied in one step.
    m_handler->step(104, [&] { emit resultsCleared(); });
    m_handler->step(106, [] {});
    m_handler->step(108, [&] { m_rowCount = rowCount(); });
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
        m_handler->step(138, [&] { started = m_runner->RunAndWait(program, arguments, 0); });
        // The converter's end goes on with the walk.
        if (started)
            return;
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
    ++m_taken;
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
    if (!usable)
        return RowStep::Skip;

    m_handler->step(134, [&] { arguments = converterArguments(m_sourcePath, workPath); });
    m_handler->step(136, [&] { program = m_converter; });
    // Text is never a video: such a source fails as a corrupt one does, unconverted.
    m_openedSource = std::make_unique<OpenedSource>(m_sourcePath);
    if (!m_openedSource->mayBeVideo() && !m_sourceCheckSkipped)
        return RowStep::Skip;
    m_confinement = m_sandbox.prepare(program, m_openedSource->fd(), m_workFolder);
    m_pendingWorkPath = workPath;
    return RowStep::Convert;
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
    bool kept = false;
    if (m_handler->test(140, [&] {
            return exitCode == 0 && isOrdinaryFile(workPath) && source && source->unchanged();
        })) {
        if (m_handler->test(142, [&] { return GetFileSizeBytes(workPath) >= 1; })) {
            QString displayName;
            m_handler->step(144, [&] { displayName = displayNameFor(m_sourcePath); });
            if (!going())
                return;
            m_handler->step(146, [&] {
                emit resultAdded(displayName, workPath);
                if (m_converted++ == 0)
                    m_firstWorkPath = workPath;
            });
            kept = true;
        }
    }
    // A failed converter's partial MP4 is unplayable; nothing refers to it.
    if (!kept)
        DeleteFileQuietly(workPath);
    ++m_row;
    walkRows();
}

void BatchRun::endRun()
{
    m_handler->step(150, [&] { emit pointerChanged(0); });
    m_handler->step(152, [&] { emit progressValueChanged(0); });
    m_handler->step(154, [&] { emit progressTextChanged(QStringLiteral("Progress Bar")); });
    if (!going())
        return;
    emit ended(m_converted, m_taken);
    if (m_handler->test(156, [&] { return m_converted > 0; }))
        emit resultsReady(m_firstWorkPath);
    else
        m_handler->step(164, [&] {
            showPlainMessage(m_messages, m_boxParent, QStringLiteral("Failed to convert."),
                             MessageIcon::Warning);
        });
    if (!going())
        return;
    m_state = State::Idle;
    emit finished(m_converted, m_taken);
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
    emit pointerChanged(0);
    emit progressValueChanged(0);
    emit progressTextChanged(QStringLiteral("Progress Bar"));
    m_state = State::Idle;
    emit stopped();
}
