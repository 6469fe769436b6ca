#include "results/partialcopy.h"

#include <QFile>
#include <QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

PartialCopy::~PartialCopy()
{
    // The name goes before the lock, so no other save finds the copy unlocked meanwhile.
    if (!name.isEmpty())
        ::unlink(name.constData());
    if (fd >= 0)
        ::close(fd);
    if (lock >= 0)
        ::close(lock);
}

namespace {

// A partial copy is named ".<name>.quenlide-<host>-<pid>-<random>.part" and locked (flock) by
// its writer for as long as it exists. The lock, not the pid, tells a running writer: the kernel
// drops it however the writer ends, and a pid may be reused or belong to another pid namespace.
// The host name keeps a save away from the copies of other machines in a shared folder, where
// the locks may not reach across.
const char kPartialSuffix[] = ".part";

bool isAsciiLetterOrDigit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

QByteArray partialMarker()
{
    char host[256] = {};
    QByteArray kept;
    if (::gethostname(host, sizeof host - 1) == 0) {
        for (const char *c = host; *c && kept.size() < 32; ++c) {
            if (isAsciiLetterOrDigit(*c) || *c == '-')
                kept += *c;
        }
    }
    return ".quenlide-" + (kept.isEmpty() ? QByteArray("host") : kept) + '-';
}

const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr int kRandomLetters = 8;

// True for exactly the names this program gives its partial copies on this machine.
bool isPartialCopyName(const QByteArray &name, const QByteArray &marker)
{
    if (!name.startsWith('.') || !name.endsWith(kPartialSuffix))
        return false;
    const qsizetype at = name.lastIndexOf(marker);
    if (at < 2)
        return false;
    // What is left is "<pid>-<random>".
    const qsizetype start = at + marker.size();
    const QByteArray rest =
        name.mid(start, name.size() - start - qsizetype(sizeof kPartialSuffix - 1));
    const qsizetype dash = rest.indexOf('-');
    if (dash < 1 || rest.size() - dash - 1 != kRandomLetters)
        return false;
    for (qsizetype i = 0; i < rest.size(); ++i) {
        const char c = rest.at(i);
        if (i < dash ? !(c >= '0' && c <= '9') : i > dash && !isAsciiLetterOrDigit(c))
            return false;
    }
    return true;
}

bool sameInode(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes from `folder` the partial copies of saves that no longer run: an ordinary file with
// such a name whose lock nobody holds. Links, folders and every other name stay. Best effort:
// what cannot be looked at or removed stays as it is.
void removeAbandonedCopies(const QByteArray &folder, const QByteArray &marker)
{
    const int dirFd =
        ::open(folder.isEmpty() ? "." : folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return;
    const auto closeDir = qScopeGuard([dirFd] { ::close(dirFd); });
    QList<QByteArray> candidates;
    if (DIR *dir = ::fdopendir(::fcntl(dirFd, F_DUPFD_CLOEXEC, 0))) {
        while (const dirent *entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (isPartialCopyName(name, marker))
                candidates.append(name);
        }
        ::closedir(dir);
    }
    for (const QByteArray &name : std::as_const(candidates)) {
        struct stat before {};
        if (::fstatat(dirFd, name.constData(), &before, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(before.st_mode))
            continue;
        const int fd = ::openat(dirFd, name.constData(),
                                O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat opened {};
        struct stat now {};
        // A shared lock is enough to know that no writer holds its exclusive one; a file
        // system without locks fails here, and the copy stays.
        if (::fstat(fd, &opened) == 0 && sameInode(before, opened) &&
            ::flock(fd, LOCK_SH | LOCK_NB) == 0 &&
            ::fstatat(dirFd, name.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
            sameInode(now, opened))
            ::unlinkat(dirFd, name.constData(), 0);
        ::close(fd);
    }
}

// The start of the name `name` in at most `limit` bytes, cut between two characters: the bytes
// that continue a UTF-8 sequence (10xxxxxx, at most three) stay with the byte that began it.
QByteArray leadingCharacters(const QByteArray &name, qsizetype limit)
{
    qsizetype cut = std::min(limit, name.size());
    for (int back = 0;
         back < 3 && cut > 0 && cut < name.size() && (uchar(name.at(cut)) & 0xC0) == 0x80; ++back)
        --cut;
    return name.left(cut);
}

// Creates a new file with a name of its own beside `destination`, locked as the copy of a
// running save. O_EXCL with O_NOFOLLOW never opens anything that is already there, link or not;
// the mode is that of any new file (0666 less the umask).
void createBeside(const QByteArray &destination, const QByteArray &marker, PartialCopy &copy)
{
    const qsizetype slash = destination.lastIndexOf('/');
    // Shortened, so that a name near the file system's limit still leaves room for the rest.
    const QByteArray stem = destination.left(slash + 1) + '.' +
                            leadingCharacters(destination.mid(slash + 1), 150) + marker +
                            QByteArray::number(::getpid()) + '-';
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[kRandomLetters];
        if (::getrandom(random, sizeof random, 0) != sizeof random)
            break;
        QByteArray name = stem;
        for (unsigned char byte : random)
            name += kLetters[byte % (sizeof kLetters - 1)];
        name += kPartialSuffix;
        const int fd =
            ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return;
        }
        // Another save that took the lock first removes this copy as abandoned: start afresh.
        // Where the file system has no locks, the copy goes unlocked, and no save removes it.
        struct stat opened {};
        struct stat named {};
        if ((::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) ||
            ::fstat(fd, &opened) != 0 || ::lstat(name.constData(), &named) != 0 ||
            !sameInode(opened, named)) {
            ::close(fd);
            continue;
        }
        copy.fd = fd;
        copy.name = name;
        return;
    }
}

} // namespace

void createPartialCopyBeside(const QByteArray &destination, PartialCopy &copy)
{
    createBeside(destination, partialMarker(), copy);
}

void removeAbandonedPartialCopies(const QString &folder)
{
    removeAbandonedCopies(QFile::encodeName(folder), partialMarker());
}
