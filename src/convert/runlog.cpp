#include "convert/runlog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

QString lastRunLogPath()
{
    // Written out here: Qt knows no state folder before 6.7. A relative value is to be ignored.
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/quenlide/last-run.log");
}

namespace {

// QSaveFile writes beside the log, under "<name>.XXXXXX", where the file system has no unnamed
// files. Each writer locks its file for as long as it writes, and the kernel drops the lock
// however the writer ends: one that nobody locks was left by a write killed half-way.
void removeAbandonedWrites(const QString &path)
{
    const QFileInfo log(path);
    const QStringList names = log.dir().entryList({log.fileName() + QStringLiteral(".??????")},
                                                  QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QString &name : names) {
        const QByteArray leftover = QFile::encodeName(log.dir().filePath(name));
        const int fd = ::open(leftover.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_SH | LOCK_NB) == 0)
            ::unlink(leftover.constData());
        ::close(fd);
    }
}

} // namespace

void RunLog::begin(const QString &path, const QByteArray &preamble)
{
    m_file.reset();
    const QString folder = QFileInfo(path).absolutePath();
    // The log names the user's files: its folder is the user's alone.
    if (!QFileInfo(folder).isDir() &&
        (!QDir().mkpath(QFileInfo(folder).absolutePath()) ||
         !QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)))
        return;
    removeAbandonedWrites(path);
    auto file = std::make_unique<QSaveFile>(path);
    if (!file->open(QIODevice::WriteOnly))
        return;
    // Held until the log is in place, so that no other instance takes it for abandoned.
    ::flock(file->handle(), LOCK_EX | LOCK_NB);
    file->write("Quenlide, conversion of " +
                QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8() + "\n" + preamble);
    m_file = std::move(file);
}

void RunLog::add(const FileOutcome &outcome, const QByteArray &converterOutput)
{
    if (!m_file)
        return;
    QByteArray entry = "\n" + QFile::encodeName(outcome.sourcePath) + "\n";
    if (outcome.converted())
        entry += "  converted: " + outcome.displayName.toUtf8() + "\n";
    if (outcome.convertedInPart())
        entry += "  only in part: " + outcome.shortfall.toUtf8() + "\n";
    if (!outcome.converted())
        entry += "  not converted: " + outcome.cause.toUtf8() + "\n";
    if (!converterOutput.isEmpty()) {
        entry += "  the converter said:\n" + converterOutput;
        if (!converterOutput.endsWith('\n'))
            entry += '\n';
    }
    m_file->write(entry);
}

QString RunLog::finish(const BatchReport &report)
{
    if (!m_file)
        return QString();
    const std::unique_ptr<QSaveFile> file = std::move(m_file);
    file->write("\n" + QByteArray::number(report.converted()) + " of " +
                QByteArray::number(report.files.size()) + " files converted.\n");
    return file->commit() ? file->fileName() : QString();
}
