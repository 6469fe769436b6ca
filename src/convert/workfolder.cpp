#include "convert/workfolder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

QString workFolderBase(const QProcessEnvironment &environment)
{
    const QStringList names = environment.keys();
    for (const QString &name : names) {
        if (name.toLower() == QLatin1String("temp")) {
            const QString value = environment.value(name);
            if (!value.isEmpty())
                return value;
            break;
        }
    }
    return QDir::tempPath();
}

namespace {

bool isPrivateFolder(const QByteArray &path)
{
    struct stat info {};
    // lstat: a link is judged as a link, never by what it points at.
    if (::lstat(path.constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

// `base` without trailing "/"; the root gives "".
QString basePrefix(const QString &base)
{
    QString trimmed = base;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    return trimmed == QLatin1String("/") ? QString() : trimmed;
}

QString ownFolder(const QString &prefix)
{
    return prefix + QStringLiteral("/quenlide-") + QString::number(::geteuid());
}

const char kLockName[] = "lock";
const QLatin1String kRunPrefix("run-");

// Takes the lock of the work area `folder` without waiting; the open lock file, or -1 when it
// is missing or another process holds it.
int takeLock(const QByteArray &folder, bool create)
{
    const QByteArray path = folder + '/' + kLockName;
    const int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT | O_EXCL : 0);
    const int fd = ::open(path.constData(), flags, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

QString privateWorkFolder(const QString &base)
{
    const QString prefix = basePrefix(base);
    const QString own = ownFolder(prefix);
    const QByteArray ownPath = QFile::encodeName(own);
    if (::mkdir(ownPath.constData(), S_IRWXU) == 0 || errno == EEXIST) {
        if (isPrivateFolder(ownPath))
            return own;
    }

    QByteArray pattern = QFile::encodeName(prefix + QStringLiteral("/quenlide-XXXXXX"));
    if (::mkdtemp(pattern.data()))
        return QFile::decodeName(pattern);
    return QString();
}

bool removeWorkFolder(const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder);
    const int dirFd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd < 0)
        return errno == ENOENT;
    struct stat info {};
    if (::fstat(dirFd, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
        ::close(dirFd);
        return false;
    }
    // The listing gets a descriptor of its own; dirFd names the folder for the removals.
    if (DIR *dir = ::fdopendir(::dup(dirFd))) {
        while (const dirent *entry = ::readdir(dir)) {
            struct stat entryInfo {};
            // AT_SYMLINK_NOFOLLOW: a link is judged as a link and stays.
            if (::fstatat(dirFd, entry->d_name, &entryInfo, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISREG(entryInfo.st_mode))
                ::unlinkat(dirFd, entry->d_name, 0);
        }
        ::closedir(dir);
    }
    ::close(dirFd);
    return ::rmdir(path.constData()) == 0;
}

void reclaimLeftovers(const QString &privateFolder)
{
    const QByteArray folder = QFile::encodeName(privateFolder);
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return;
    QList<QByteArray> candidates;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name.startsWith(kRunPrefix.data()))
            candidates.append(folder + '/' + name);
    }
    ::closedir(dir);
    for (const QByteArray &candidate : std::as_const(candidates)) {
        struct stat info {};
        if (::lstat(candidate.constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
            info.st_uid != ::geteuid())
            continue;
        // A lock nobody holds: its instance has ended. Held while the folder is emptied, so a
        // second instance reclaiming at the same moment leaves it alone.
        const int lockFd = takeLock(candidate, false);
        if (lockFd < 0)
            continue;
        removeWorkFolder(QFile::decodeName(candidate));
        ::close(lockFd);
    }
}

WorkArea::WorkArea(const QString &base) : m_base(base)
{
    const QString shared = privateWorkFolder(base);
    if (shared.isEmpty())
        return;
    if (shared != ownFolder(basePrefix(base))) {
        // A fallback folder is this instance's alone.
        m_path = shared;
        return;
    }
    reclaimLeftovers(shared);
    // Made and locked under a name the reclaiming passes over, then given its final name: a
    // "run-" folder is always locked from its first moment.
    QByteArray making = QFile::encodeName(shared + QStringLiteral("/new-XXXXXX"));
    if (!::mkdtemp(making.data()))
        return;
    m_lockFd = takeLock(making, true);
    const QByteArray suffix = making.right(6);
    const QString named = shared + QLatin1Char('/') + kRunPrefix + QString::number(::getpid()) +
                          QLatin1Char('-') + QString::fromLatin1(suffix);
    if (m_lockFd < 0 || ::rename(making.constData(), QFile::encodeName(named).constData()) != 0) {
        removeWorkFolder(QFile::decodeName(making));
        if (m_lockFd >= 0)
            ::close(m_lockFd);
        m_lockFd = -1;
        return;
    }
    m_path = named;
}

WorkArea::~WorkArea()
{
    if (!m_path.isEmpty())
        removeWorkFolder(m_path);
    // The lock goes last, once nothing is left to reclaim.
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}
