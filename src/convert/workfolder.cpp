#include "convert/workfolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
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

const QLatin1String kRunPrefix("run-");
const QLatin1String kLockName("/lock");

// A real folder (lstat: a link is judged as a link) owned by this user.
bool isOwnFolder(const QString &path, struct stat *info)
{
    return ::lstat(QFile::encodeName(path).constData(), info) == 0 && S_ISDIR(info->st_mode) &&
           info->st_uid == ::geteuid();
}

// `base` without trailing "/"; the root gives "".
QString basePrefix(const QString &base)
{
    QString trimmed = base;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    return trimmed == QLatin1String("/") ? QString() : trimmed;
}

// Whether the process that made the run folder `name` ("run-<pid>-...") may still run.
bool makerMayRun(const QString &name)
{
    const qint64 pid = name.mid(kRunPrefix.size()).section(QLatin1Char('-'), 0, 0).toLongLong();
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

// A lock that keeps its holder's folder for as long as the holder lives: never stale by age.
std::unique_ptr<QLockFile> lockOf(const QString &folder)
{
    auto lock = std::make_unique<QLockFile>(folder + kLockName);
    lock->setStaleLockTime(0);
    return lock;
}

} // namespace

QString privateWorkFolder(const QString &base)
{
    // QTemporaryDir makes only fresh names; this one is fixed, so it is made and judged here.
    const QString own =
        basePrefix(base) + QStringLiteral("/quenlide-") + QString::number(::geteuid());
    const QByteArray ownPath = QFile::encodeName(own);
    struct stat info {};
    if ((::mkdir(ownPath.constData(), S_IRWXU) == 0 || errno == EEXIST) &&
        isOwnFolder(own, &info) && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0)
        return own;
    return QString();
}

void reclaimLeftovers(const QString &privateFolder)
{
    const QDir folder(privateFolder);
    const QStringList names =
        folder.entryList({kRunPrefix + QLatin1Char('*')},
                         QDir::Dirs | QDir::NoSymLinks | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        const QString candidate = folder.filePath(name);
        struct stat info {};
        if (!isOwnFolder(candidate, &info))
            continue;
        const bool makerEnded = !makerMayRun(name);
        struct stat lockInfo {};
        const bool hasLock =
            ::lstat(QFile::encodeName(candidate + kLockName).constData(), &lockInfo) == 0;
        // No lock yet: the folder is being made, unless its maker has ended meanwhile.
        if (hasLock ? !S_ISREG(lockInfo.st_mode) : !makerEnded)
            continue;
        // QLockFile takes over a lock whose holder no longer runs, never one that is held.
        const auto lock = lockOf(candidate);
        bool taken = lock->tryLock(0);
        if (!taken && makerEnded && !lock->getLockInfo(nullptr, nullptr, nullptr)) {
            // A lock file that names nobody: its maker ended while writing it.
            taken = lock->removeStaleLockFile() && lock->tryLock(0);
        }
        if (!taken)
            continue;
        // Held while the folder is emptied, so a second instance reclaiming at the same moment
        // leaves it alone; QLockFile removes its own file. Links are removed, never followed.
        QDirIterator entries(candidate,
                             QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        while (entries.hasNext()) {
            const QFileInfo entry = entries.nextFileInfo();
            if (entry.filePath() == lock->fileName())
                continue;
            if (entry.isDir() && !entry.isSymLink())
                QDir(entry.filePath()).removeRecursively();
            else
                QFile::remove(entry.filePath());
        }
        lock->unlock();
        folder.rmdir(name);
    }
}

WorkArea::WorkArea(const QString &base) : m_base(base)
{
    const QString shared = privateWorkFolder(base);
    if (shared.isEmpty()) {
        // Something that is not this user's private folder stands in its place: a folder of
        // this instance's own instead, owner-only like every QTemporaryDir.
        auto fallback =
            std::make_unique<QTemporaryDir>(basePrefix(base) + QStringLiteral("/quenlide-XXXXXX"));
        if (fallback->isValid())
            m_folder = std::move(fallback);
        return;
    }
    reclaimLeftovers(shared);
    // The name carries the process id: until the lock exists, that is what tells others the
    // folder is being made.
    auto folder =
        std::make_unique<QTemporaryDir>(shared + QLatin1Char('/') + kRunPrefix +
                                        QString::number(::getpid()) + QStringLiteral("-XXXXXX"));
    if (!folder->isValid())
        return;
    auto lock = lockOf(folder->path());
    if (!lock->tryLock(0))
        return;
    m_folder = std::move(folder);
    m_lock = std::move(lock);
}

WorkArea::~WorkArea()
{
    // QLockFile removes its own file first; until the folder is gone, the process id in its
    // name keeps other instances away.
    m_lock.reset();
    m_folder.reset();
}

QString WorkArea::path() const
{
    return m_folder ? m_folder->path() : QString();
}
