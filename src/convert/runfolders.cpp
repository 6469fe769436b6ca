#include "convert/runfolders.h"

#include "convert/processtable.h"
#include "convert/runrecord.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLockFile>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <limits>
#include <optional>
#include <unistd.h>

namespace {

const QLatin1String kLockName("/lock");

// When `info`'s entry was last modified, in seconds since the machine booted: before the
// boot, it is below 0.
double modifiedSinceBoot(const struct stat &info)
{
    timespec now{};
    timespec sinceBoot{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    ::clock_gettime(CLOCK_BOOTTIME, &sinceBoot);
    const double bootedAt =
        double(now.tv_sec - sinceBoot.tv_sec) + double(now.tv_nsec - sinceBoot.tv_nsec) / 1e9;
    return double(info.st_mtim.tv_sec) + double(info.st_mtim.tv_nsec) / 1e9 - bootedAt;
}

// Whether process `pid` may be the maker of the run folder `folder` and still run. A process
// that started after the folder's contents last changed cannot have made it: its number was
// given again. Two clock ticks allow for the coarseness of both times.
bool makerMayRun(qint64 pid, const struct stat &folder)
{
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return false;
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM)
        return false;
    const std::optional<ProcessStatus> status = readProcessStatus(pid);
    return !status || status->startedSinceBoot <=
                          modifiedSinceBoot(folder) + 2.0 / double(::sysconf(_SC_CLK_TCK));
}

// The run folders named `pattern` in `folder`; links are not taken for folders.
QStringList runFoldersIn(const QString &folder, const QString &pattern)
{
    QStringList found;
    const QStringList names = QDir(folder.isEmpty() ? QStringLiteral("/") : folder)
                                  .entryList({pattern}, QDir::Dirs | QDir::NoSymLinks |
                                                            QDir::Hidden | QDir::CaseSensitive);
    for (const QString &name : names)
        found.append(folder + QLatin1Char('/') + name);
    return found;
}

} // namespace

QString basePrefix(const QString &base)
{
    QString trimmed = base;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    return trimmed == QLatin1String("/") ? QString() : trimmed;
}

QString privateFolderIn(const QString &prefix)
{
    return prefix + QLatin1Char('/') + kFolderPrefix + QString::number(::geteuid());
}

bool isOwnFolder(const QString &path, struct stat *info)
{
    return ::lstat(QFile::encodeName(path).constData(), info) == 0 && S_ISDIR(info->st_mode) &&
           info->st_uid == ::geteuid();
}

bool isOwnClosedFolder(const QString &path)
{
    struct stat info {};
    return isOwnFolder(path, &info) && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

qint64 makerOf(QStringView name)
{
    const QStringView rest = name.mid(kRunPrefix.size());
    const qsizetype dash = rest.indexOf(QLatin1Char('-'));
    bool isNumber = false;
    const qint64 pid = rest.left(dash < 0 ? rest.size() : dash).toLongLong(&isNumber);
    return isNumber ? pid : 0;
}

std::unique_ptr<QLockFile> lockOf(const QString &folder)
{
    auto lock = std::make_unique<QLockFile>(folder + kLockName);
    lock->setStaleLockTime(0);
    return lock;
}

void emptyFolder(const QString &folder, const QStringList &kept)
{
    QDirIterator entries(folder,
                         QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        const QFileInfo entry = entries.nextFileInfo();
        if (kept.contains(entry.filePath()))
            continue;
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.filePath()).removeRecursively();
        else
            QFile::remove(entry.filePath());
    }
}

std::unique_ptr<QLockFile> takeEndedRunFolder(const QString &candidate, qint64 maker,
                                              int patienceMs)
{
    struct stat info {};
    if (!isOwnFolder(candidate, &info))
        return nullptr;
    const bool makerEnded = !makerMayRun(maker, info);
    struct stat lockInfo {};
    const bool hasLock =
        ::lstat(QFile::encodeName(candidate + kLockName).constData(), &lockInfo) == 0;
    // No lock yet: the folder is being made, unless its maker has ended meanwhile.
    if (hasLock ? !S_ISREG(lockInfo.st_mode) : !makerEnded)
        return nullptr;
    // QLockFile takes over a lock whose holder no longer runs, never one that is held.
    auto lock = lockOf(candidate);
    bool taken = lock->tryLock(patienceMs);
    if (!taken && makerEnded && !lock->getLockInfo(nullptr, nullptr, nullptr)) {
        // A lock file that names nobody: its maker ended while writing it.
        taken = lock->removeStaleLockFile() && lock->tryLock(0);
    }
    return taken ? std::move(lock) : nullptr;
}

void removeTakenRunFolder(const QString &folder, std::unique_ptr<QLockFile> lock)
{
    // The record goes first: should the rest fail, nothing is offered from what is left.
    QFile::remove(folder + QLatin1Char('/') + kRunRecordName);
    emptyFolder(folder, {lock->fileName()});
    lock->unlock();
    QDir().rmdir(folder);
}

QStringList runFolderCandidates(const QString &prefix)
{
    QStringList found;
    const QString own = privateFolderIn(prefix);
    if (isOwnClosedFolder(own))
        found = runFoldersIn(own, kRunPrefix + QLatin1Char('*'));
    return found + runFoldersIn(prefix, kFolderPrefix + kRunPrefix + QLatin1Char('*'));
}
