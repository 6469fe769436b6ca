#include "results/resultsaver.h"

#include "settings/quenlideerror.h"
#include "util/fileutil.h"
#include "util/systemerror.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <cerrno>
#include <fcntl.h>
#include <sys/random.h>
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
[[noreturn]] void failWith(int errorNumber, const char *what, const QString &path)
{
    throw QuenlideError(
        QStringLiteral("%1 %2: %3").arg(QLatin1String(what), path, systemErrorText(errorNumber)));
}

// Owns the descriptor and, until it is renamed into place, the temporary file's name.
class TemporaryCopy {
public:
    TemporaryCopy() = default;
    TemporaryCopy(const TemporaryCopy &) = delete;
    TemporaryCopy &operator=(const TemporaryCopy &) = delete;
    ~TemporaryCopy()
    {
        if (fd >= 0)
            ::close(fd);
        if (!name.isEmpty())
            ::unlink(name.constData());
    }

    int fd = -1;
    QByteArray name;
};

// Creates a new file with a name of its own beside `destination`. O_EXCL with O_NOFOLLOW never
// opens anything that is already there, link or not; the mode is that of any new file
// (0666 less the umask).
void createBeside(const QByteArray &destination, TemporaryCopy &copy)
{
    const qsizetype slash = destination.lastIndexOf('/');
    // Shortened, so that a name near the file system's limit still leaves room for the suffix.
    const QByteArray stem =
        destination.left(slash + 1) + '.' + destination.mid(slash + 1).left(200) + '.';
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[8];
        if (::getrandom(random, sizeof random, 0) != sizeof random)
            break;
        QByteArray name = stem;
        for (unsigned char byte : random)
            name += letters[byte % (sizeof letters - 1)];
        const int fd =
            ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            copy.fd = fd;
            copy.name = name;
            return;
        }
        if (errno != EEXIST)
            return;
    }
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

} // namespace

void saveResultCopy(const QString &source, const QString &destination,
                    const std::atomic<bool> *cancel)
{
    if (!QFileInfo(source).isFile())
        throw QuenlideError(QStringLiteral("File not found: %1").arg(source));
    const QByteArray target = QFile::encodeName(destination);
    // The checks look at the destination entry itself: a link there is only a name to replace,
    // and whatever it points to is never looked at, opened or written.
    struct stat entry {};
    const bool present = ::lstat(target.constData(), &entry) == 0;
    if (present && S_ISDIR(entry.st_mode))
        throw QuenlideError(
            QStringLiteral("Cannot replace %1: a folder of that name exists.").arg(destination));
    // A read-only file is the user's: renaming over it would ignore that. A link has no
    // permissions of its own, so it is replaced.
    if (present && !S_ISLNK(entry.st_mode) && ::access(target.constData(), W_OK) != 0 &&
        errno == EACCES)
        throw QuenlideError(QStringLiteral("Permission denied: %1").arg(destination));
    // Output folder = work folder, or a hard link to the work file: the result's own name.
    if (isSameFile(source, destination))
        throw QuenlideError(QStringLiteral("%1 is the converted file itself; it was left as it is.")
                                .arg(destination));

    const QByteArray from = QFile::encodeName(source);
    const int in = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        failWith(errno, "Cannot read", source);
    const auto closeIn = qScopeGuard([in] { ::close(in); });

    TemporaryCopy copy;
    createBeside(target, copy);
    if (copy.fd < 0)
        failWith(errno, "Cannot write", destination);
    // A replaced file keeps its permissions (a private file stays private); where they cannot
    // be set the copy keeps those of a new file.
    if (present && S_ISREG(entry.st_mode))
        (void)::fchmod(copy.fd, entry.st_mode & 0777);

    QByteArray buffer(1 << 20, Qt::Uninitialized);
    const auto cancelled = [&] {
        if (cancel && cancel->load())
            throw QuenlideError(QStringLiteral("Saving %1 was stopped.").arg(destination));
    };
    for (;;) {
        cancelled();
        const ssize_t got = ::read(in, buffer.data(), size_t(buffer.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            failWith(errno, "Cannot read", source);
        if (got == 0)
            break;
        if (!writeAll(copy.fd, buffer.constData(), got))
            failWith(errno, "Cannot write", destination);
    }
    // Only a complete copy on the disk may take the destination's name. A file system that
    // cannot sync at all is no failure; one that found no room or a bad disk is.
    cancelled();
    if (::fsync(copy.fd) != 0 && errno != EINVAL && errno != ENOTSUP)
        failWith(errno, "Cannot write", destination);
    const int fd = std::exchange(copy.fd, -1);
    if (::close(fd) != 0)
        failWith(errno, "Cannot write", destination);
    // rename(2) replaces the entry, whatever it is, and never follows a link there.
    if (::rename(copy.name.constData(), target.constData()) != 0)
        failWith(errno, "Cannot write", destination);
    copy.name.clear();
}
