#include "results/resultsaver.h"

#include "results/partialcopy.h"
#include "settings/quenlideerror.h"
#include "util/fileutil.h"
#include "util/systemerror.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

bool outputFolderExists(const QString &folderText)
{
    if (folderText.isEmpty())
        return false;
    const QFileInfo info(folderText);
    if (info.isDir())
        return true;
    return !folderText.endsWith(QLatin1Char('/')) && isOrdinaryFile(folderText);
}

bool isSameFile(const QString &first, const QString &second)
{
    struct stat a {};
    struct stat b {};
    if (::stat(QFile::encodeName(first).constData(), &a) != 0 ||
        ::lstat(QFile::encodeName(second).constData(), &b) != 0)
        return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

namespace {

// Called with the errno of the call that failed; no argument touches errno before it is read.
// `what` is a text marked for translation that takes the path and the system's error text.
[[noreturn]] void failWith(int errorNumber, const char *what, const QString &path)
{
    throw QuenlideError(
        QCoreApplication::translate("ResultSaver", what).arg(path, systemErrorText(errorNumber)));
}

bool writeAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = ENOSPC; // a regular file takes no bytes only when there is no room
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

void stopIfAsked(const std::atomic<bool> *cancel, const QString &destination)
{
    if (cancel && cancel->load())
        throw QuenlideError(
            QCoreApplication::translate("ResultSaver", "Saving %1 was stopped.").arg(destination));
}

// Copies the rest of `in` to `out`, then syncs `out`; `cancel` is looked at between chunks.
void copyAndSync(int in, int out, const QString &source, const QString &destination,
                 const std::atomic<bool> *cancel)
{
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        stopIfAsked(cancel, destination);
        const ssize_t got = ::read(in, buffer.data(), size_t(buffer.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            failWith(errno, QT_TRANSLATE_NOOP("ResultSaver", "Cannot read %1: %2"), source);
        if (got == 0)
            break;
        if (!writeAll(out, buffer.constData(), got))
            failWith(errno, QT_TRANSLATE_NOOP("ResultSaver", "Cannot write %1: %2"), destination);
    }
    stopIfAsked(cancel, destination);
    // A file system that cannot sync at all is no failure; one that found no room or a bad
    // disk is.
    if (::fsync(out) != 0 && errno != EINVAL && errno != ENOTSUP)
        failWith(errno, QT_TRANSLATE_NOOP("ResultSaver", "Cannot write %1: %2"), destination);
}

// For a folder that allows no new file (`createError`): the existing file is written over where
// it is, as no copy can be made beside it. It keeps its inode, owner and permissions, but a
// failure or a kill half-way leaves it incomplete. Only an ordinary file with no other name is
// written, opened without following a link, and never the work file itself.
void writeInPlace(int in, const QString &source, const QString &destination,
                  const struct stat &entry, int createError, const std::atomic<bool> *cancel)
{
    const auto refuse = [&](const QString &why) {
        throw QuenlideError(
            QCoreApplication::translate(
                "ResultSaver", "Cannot write %1: %2; the folder allows no new file, and %3")
                .arg(destination, systemErrorText(createError), why));
    };
    if (S_ISLNK(entry.st_mode))
        refuse(QCoreApplication::translate("ResultSaver", "a link there is not written through."));
    if (!S_ISREG(entry.st_mode))
        refuse(
            QCoreApplication::translate("ResultSaver", "what is there is not an ordinary file."));
    const int out = ::open(QFile::encodeName(destination).constData(),
                           O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (out < 0 && errno == ELOOP)
        refuse(QCoreApplication::translate("ResultSaver", "a link there is not written through."));
    if (out < 0)
        failWith(errno, QT_TRANSLATE_NOOP("ResultSaver", "Cannot write %1: %2"), destination);
    bool open = true;
    const auto closeOut = qScopeGuard([&] {
        if (open)
            ::close(out);
    });
    // Looked at again through the descriptor: the entry may have changed since it was checked.
    struct stat opened {};
    struct stat work {};
    if (::fstat(out, &opened) != 0 || ::fstat(in, &work) != 0)
        failWith(errno, QT_TRANSLATE_NOOP("ResultSaver", "Cannot write %1: %2"), destination);
    if (!S_ISREG(opened.st_mode))
        refuse(
            QCoreApplication::translate("ResultSaver", "what is there is not an ordinary file."));
    if (opened.st_dev == work.st_dev && opened.st_ino == work.st_ino)
        refuse(QCoreApplication::translate("ResultSaver",
                                           "the file there is the converted file itself."));
    // Another name would change along with it, unseen where the user looks.
    if (opened.st_nlink != 1)
        refuse(QCoreApplication::translate("ResultSaver",
                                           "the file there has other names (hard links)."));
    stopIfAsked(cancel, destination);
    try {
        if (::ftruncate(out, 0) != 0)
            failWith(errno, QT_TRANSLATE_NOOP("ResultSaver", "Cannot write %1: %2"), destination);
        // Stopping now would only leave the file cut short: the copy goes on to the end.
        copyAndSync(in, out, source, destination, nullptr);
        open = false;
        if (::close(out) != 0)
            failWith(errno, QT_TRANSLATE_NOOP("ResultSaver", "Cannot write %1: %2"), destination);
    } catch (const QuenlideError &error) {
        throw QuenlideError(error.description() +
                            QCoreApplication::translate("ResultSaver",
                                                        " The file was being written in place, as "
                                                        "the folder allows no new file, and is now "
                                                        "incomplete."));
    }
}

// The checks before a copy. They look at the destination entry itself (`entry`, when
// `present`): a link there is only a name to replace, and whatever it points to is never looked
// at, opened or written.
void refuseUnsafeDestination(const QString &source, const QString &destination,
                             const struct stat &entry, bool present)
{
    if (!QFileInfo(source).isFile())
        throw QuenlideError(
            QCoreApplication::translate("ResultSaver", "File not found: %1").arg(source));
    if (present && S_ISDIR(entry.st_mode))
        throw QuenlideError(QCoreApplication::translate(
                                "ResultSaver", "Cannot replace %1: a folder of that name exists.")
                                .arg(destination));
    // A read-only file is the user's: renaming over it would ignore that. A link has no
    // permissions of its own, so it is replaced.
    if (present && !S_ISLNK(entry.st_mode) &&
        ::access(QFile::encodeName(destination).constData(), W_OK) != 0 && errno == EACCES)
        throw QuenlideError(
            QCoreApplication::translate("ResultSaver", "Permission denied: %1").arg(destination));
    // Output folder = work folder, or a hard link to the work file: the result's own name.
    if (isSameFile(source, destination))
        throw QuenlideError(
            QCoreApplication::translate("ResultSaver",
                                        "%1 is the converted file itself; it was left as it is.")
                .arg(destination));
}

// Gives the complete copy `copy` the destination's name `target`.
void renameIntoPlace(PartialCopy &copy, const QByteArray &target, const QString &destination)
{
    // The lock stays until the copy has its final name, so no other save takes it for abandoned.
    copy.lock = ::fcntl(copy.fd, F_DUPFD_CLOEXEC, 0);
    if (copy.lock < 0)
        failWith(errno, QT_TRANSLATE_NOOP("ResultSaver", "Cannot write %1: %2"), destination);
    const int fd = std::exchange(copy.fd, -1);
    if (::close(fd) != 0)
        failWith(errno, QT_TRANSLATE_NOOP("ResultSaver", "Cannot write %1: %2"), destination);
    // rename(2) replaces the entry, whatever it is, and never follows a link there.
    if (::rename(copy.name.constData(), target.constData()) != 0)
        failWith(errno, QT_TRANSLATE_NOOP("ResultSaver", "Cannot write %1: %2"), destination);
    copy.name.clear();
}

} // namespace

void saveResultCopy(const QString &source, const QString &destination,
                    const std::atomic<bool> *cancel)
{
    const QByteArray target = QFile::encodeName(destination);
    struct stat entry {};
    const bool present = ::lstat(target.constData(), &entry) == 0;
    refuseUnsafeDestination(source, destination, entry, present);

    const QByteArray from = QFile::encodeName(source);
    const int in = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        failWith(errno, QT_TRANSLATE_NOOP("ResultSaver", "Cannot read %1: %2"), source);
    const auto closeIn = qScopeGuard([in] { ::close(in); });

    PartialCopy copy;
    createPartialCopyBeside(target, copy);
    if (copy.fd < 0) {
        const int error = errno;
        // The folder forbids new files (not a read-only file system, where nothing can be
        // written): an existing file the user may write is written where it is.
        if (present && (error == EACCES || error == EPERM)) {
            writeInPlace(in, source, destination, entry, error, cancel);
            return;
        }
        failWith(error, QT_TRANSLATE_NOOP("ResultSaver", "Cannot write %1: %2"), destination);
    }
    // A replaced file keeps its permissions (a private file stays private); where they cannot
    // be set the copy keeps those of a new file.
    if (present && S_ISREG(entry.st_mode))
        (void)::fchmod(copy.fd, entry.st_mode & 0777);

    // Only a complete copy on the disk may take the destination's name.
    copyAndSync(in, copy.fd, source, destination, cancel);
    renameIntoPlace(copy, target, destination);
}
