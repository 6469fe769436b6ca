#include "convert/batchrun.h"

#include "convert/workfolder.h"
#include "settings/errorreport.h"
#include "settings/quenlideerror.h"
#include "util/fileutil.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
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

bool looksLikeText(const QByteArray &head)
{
    for (const char c : head) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\f' && byte != '\r')
            return false;
    }
    return true;
}

OpenedSource::OpenedSource(const QString &sourcePath)
{
    const QByteArray path = QFile::encodeName(sourcePath);
    struct stat info {};
    if (::stat(path.constData(), &info) != 0)
        return;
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

BatchRun::BatchRun(BatchRunHost &host, MessageBoxes &messages, RandomSource &random,
                   QString programFolder)
    : m_host(host), m_messages(messages), m_random(random),
      m_programFolder(std::move(programFolder)), m_sandbox(m_programFolder)
{
}

BatchRun::~BatchRun()
{
    discardWorkFiles();
}

void BatchRun::discardWorkFiles()
{
    stop();
    m_discarded = true;
    m_workAreas.clear();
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
    return m_workAreas.back()->path();
}

void BatchRun::stop()
{
    if (!m_active)
        return;
    m_stopRequested = true;
    m_control.stop();
    if (!m_pendingWorkPath.isEmpty())
        discard(m_pendingWorkPath);
}

void BatchRun::discard(const QString &workPath)
{
    // A failed converter's partial MP4 is unplayable; nothing refers to it any more.
    DeleteFileQuietly(workPath);
    if (m_pendingWorkPath == workPath)
        m_pendingWorkPath.clear();
}

void BatchRun::start()
{
    // Events are processed while a converter runs, so the button can be pressed again.
    if (m_active || m_discarded)
        return;
    m_active = true;
    m_stopRequested = false;
    m_control.reset();
    m_workFolderChosen = false;
    struct ActiveScope {
        bool &active;
        ~ActiveScope() { active = false; }
    } activeScope{m_active};

    TrappingHandler handler(
        m_messages, m_host.window(),
        handlerLabel(QStringLiteral("Form1"), QStringLiteral("PushButton2_Click")));
    auto showMessage = [&](const QString &text, MessageIcon icon) {
        MessageRequest request;
        request.parent = m_host.window();
        request.text = text;
        request.title = QStringLiteral("Quenlide");
        request.buttons = MessageButtons::Ok;
        request.icon = icon;
        m_messages.show(request);
    };
    auto stopped = [this] { return m_stopRequested || m_control.stopRequested(); };

    QString converter;
    handler.step(100, [&] { converter = converterPath(m_programFolder); });
    if (handler.test(102, [&] { return !(m_host.inputCount() > 0); })) {
        handler.step(166,
                     [&] { showMessage(QStringLiteral("No files added."), MessageIcon::None); });
        return;
    }
    // The rows and their work paths are one list, emptied in one step.
    handler.step(104, [&] { m_host.clearResults(); });
    handler.step(106, [] {});

    int rowCount = 0;
    handler.step(108, [&] { rowCount = m_host.inputCount(); });
    for (int i = 1; i <= rowCount; ++i) {
        // Rows removed while a converter ran must not make the walk read past the end.
        if (stopped() || i > m_host.inputCount())
            break;
        handler.step(110, [&] { m_host.setPointer(11); });
        handler.step(112, [&] {
            const int current = m_host.inputCount();
            m_host.setProgressValue(static_cast<double>(i) / current * 100.0);
        });
        QString sourcePath;
        bool rowGone = false;
        handler.step(114, [&] {
            if (i > m_host.inputCount()) {
                rowGone = true;
                return;
            }
            sourcePath = m_host.inputText(i - 1);
        });
        if (rowGone)
            break;
        QString extension;
        handler.step(116, [&] { extension = QStringLiteral("mp4"); });

        QString workPath;
        bool usable = true;
        bool taken = false;
        do {
            QString name;
            handler.step(118, [&] { name = QStringLiteral("tvorin"); });
            for (int digitIndex = 0; digitIndex < 8; ++digitIndex) {
                int digit = 0;
                handler.step(122, [&] { m_random.seedFromTimeOfDay(); });
                handler.step(124, [&] {
                    digit = std::clamp(static_cast<int>(m_random.next() * 9.0) + 1, 1, 9);
                });
                handler.step(126, [&] { name += QString::number(digit); });
            }
            handler.step(130, [&] {
                if (!m_workFolderChosen) {
                    m_workFolder = workFolderIn(workFolderBase());
                    m_workFolderChosen = true;
                }
                // Without a private folder nothing is converted rather than written unsafely.
                usable = !m_workFolder.isEmpty();
                workPath = m_workFolder + QLatin1Char('/') + name + QLatin1Char('.') + extension;
            });
            taken = false;
            handler.step(132, [&] { taken = FileExists(workPath); });
        } while (taken);
        if (!usable)
            continue;

        QStringList arguments;
        handler.step(134, [&] { arguments = converterArguments(sourcePath, workPath); });
        QString program;
        handler.step(136, [&] { program = converter; });
        // Text is never a video: such a source fails as a corrupt one does, unconverted.
        const OpenedSource opened(sourcePath);
        if (!opened.mayBeVideo() && !m_sourceCheckSkipped)
            continue;
        const ConverterSandbox::Prepared sandbox =
            m_sandbox.prepare(program, opened.fd(), m_workFolder);
        int exitCode = 0;
        m_pendingWorkPath = workPath;
        handler.step(138, [&] {
            exitCode = RunAndWait(
                program, arguments, 0,
                [this](const QString &text) { m_host.setProgressText(text); }, &m_control,
                [&sandbox] { sandbox.apply(); });
        });
        if (stopped()) {
            discard(workPath);
            break;
        }
        m_pendingWorkPath.clear();

        // MP4 files are finished only at the end: a converter that failed or crashed leaves an
        // unplayable file, which is no result.
        if (handler.test(140, [&] { return exitCode == 0 && isOrdinaryFile(workPath); })) {
            if (handler.test(142, [&] { return GetFileSizeBytes(workPath) >= 1; })) {
                QString displayName;
                handler.step(144, [&] { displayName = displayNameFor(sourcePath); });
                handler.step(146, [&] { m_host.addResult(displayName, workPath); });
                continue;
            }
        }
        discard(workPath);
    }
    m_pendingWorkPath.clear();

    handler.step(150, [&] { m_host.setPointer(0); });
    handler.step(152, [&] { m_host.setProgressValue(0.0); });
    handler.step(154, [&] { m_host.setProgressText(QStringLiteral("Progress Bar")); });
    if (stopped())
        return;

    if (handler.test(156, [&] { return m_host.resultRowCount() > 0; })) {
        handler.step(158, [&] { m_host.setPlayerURL(m_host.firstResultPath()); });
        handler.step(160, [&] { m_host.showResults(); });
        handler.step(162, [&] { m_host.hideMain(); });
    } else {
        handler.step(
            164, [&] { showMessage(QStringLiteral("Failed to convert."), MessageIcon::Warning); });
    }
}
