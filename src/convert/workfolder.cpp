#include "convert/workfolder.h"

#include "convert/runrecord.h"
#include "util/cleanuppool.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>
#include <QThreadPool>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <limits>
#include <optional>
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

const QLatin1String kFolderPrefix("quenlide-");
const QLatin1String kRunPrefix("run-");
const QLatin1String kLockName("/lock");
const QLatin1String kWorkFilePrefix("tvorin");
// Where earlier versions made a run folder before giving it its name.
const QLatin1String kEarlierMakingPrefix("new-");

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

QString privateFolderIn(const QString &prefix)
{
    return prefix + QLatin1Char('/') + kFolderPrefix + QString::number(::geteuid());
}

// The name the system lists process `pid` under; "" when it cannot be read.
QString programNameOf(qint64 pid)
{
    QFile name(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!name.open(QIODevice::ReadOnly))
        return QString();
    QByteArray line = name.readAll();
    if (line.endsWith('\n'))
        line.chop(1);
    return QFile::decodeName(line);
}

// When process `pid` started, in seconds since the machine booted; -1 when it cannot be read.
double startedSinceBoot(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // "pid (name) state ppid ...": the name may hold anything, so the fields are counted from
    // its end; the start, in clock ticks, is the 22nd.
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    bool isNumber = false;
    const qint64 ticks = close < 0 || fields.size() < 20 ? 0 : fields[19].toLongLong(&isNumber);
    return isNumber ? double(ticks) / double(::sysconf(_SC_CLK_TCK)) : -1;
}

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
    const double started = startedSinceBoot(pid);
    return started < 0 ||
           started <= modifiedSinceBoot(folder) + 2.0 / double(::sysconf(_SC_CLK_TCK));
}

// Whether a process of this user other than this one runs the program `programName`.
bool otherInstanceRuns(const QString &programName)
{
    // Without the process list nobody can be ruled out.
    if (!QFile::exists(QStringLiteral("/proc/self/comm")))
        return true;
    QDirIterator processes(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (processes.hasNext()) {
        const QString path = processes.next();
        bool isNumber = false;
        const qint64 pid = processes.fileName().toLongLong(&isNumber);
        struct stat info {};
        if (!isNumber || pid == ::getpid() ||
            ::stat(QFile::encodeName(path).constData(), &info) != 0 || info.st_uid != ::geteuid())
            continue;
        if (programNameOf(pid) == programName)
            return true;
    }
    return false;
}

// The process id in a run folder's name "run-<pid>-<random>"; 0 when it holds none.
qint64 makerOf(QStringView name)
{
    const QStringView rest = name.mid(kRunPrefix.size());
    const qsizetype dash = rest.indexOf(QLatin1Char('-'));
    bool isNumber = false;
    const qint64 pid = rest.left(dash < 0 ? rest.size() : dash).toLongLong(&isNumber);
    return isNumber ? pid : 0;
}

// "XXXXXX" as a fallback folder was named before it carried its maker: letters and digits.
// Digits alone are a user id: a private folder, never a leftover.
bool isEarlierFallbackName(QStringView rest)
{
    bool letter = false;
    for (const QChar c : rest) {
        if (!(c.isDigit() || (c.unicode() < 0x80 && c.isLetter())))
            return false;
        letter = letter || !c.isDigit();
    }
    return rest.size() == 6 && letter;
}

// A lock that keeps its holder's folder for as long as the holder lives: never stale by age.
std::unique_ptr<QLockFile> lockOf(const QString &folder)
{
    auto lock = std::make_unique<QLockFile>(folder + kLockName);
    lock->setStaleLockTime(0);
    return lock;
}

// Removes `folder` with everything in it but what `kept` names (its lock, held meanwhile).
// Links are removed, never followed.
void emptyFolder(const QString &folder, const QStringList &kept = {})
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

// The lock of the run folder `candidate`, made by process `maker`, taken once its instance has
// ended; none while it runs. `patience`: how long to wait for another instance that examines
// the folder at the same moment.
std::unique_ptr<QLockFile> takeEndedRunFolder(const QString &candidate, qint64 maker,
                                              int patienceMs = 0)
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

// Removes a run folder whose lock `lock` holds; QLockFile removes its own file.
void removeTakenRunFolder(const QString &folder, std::unique_ptr<QLockFile> lock)
{
    // The record goes first: should the rest fail, nothing is offered from what is left.
    QFile::remove(folder + QLatin1Char('/') + kRunRecordName);
    emptyFolder(folder, {lock->fileName()});
    lock->unlock();
    QDir().rmdir(folder);
}

// Removes the run folder `candidate`, made by process `maker`, once its instance has ended,
// unless it holds finished results that are yet to be offered.
void reclaimRunFolder(const QString &candidate, qint64 maker)
{
    auto lock = takeEndedRunFolder(candidate, maker);
    if (!lock)
        return;
    // Held while the folder is judged and emptied, so a second instance reclaiming at the same
    // moment leaves it alone.
    if (const auto record = readRunRecord(candidate); record && offerableRun(candidate, *record))
        return;
    removeTakenRunFolder(candidate, std::move(lock));
}

// The run folders in `base`: in the private folder, and fallback ones beside it.
QStringList runFolderCandidates(const QString &prefix)
{
    QStringList found;
    const QString own = privateFolderIn(prefix);
    struct stat info {};
    if (isOwnFolder(own, &info) && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0) {
        const QStringList names =
            QDir(own).entryList({kRunPrefix + QLatin1Char('*')},
                                QDir::Dirs | QDir::NoSymLinks | QDir::Hidden | QDir::CaseSensitive);
        for (const QString &name : names)
            found.append(own + QLatin1Char('/') + name);
    }
    const QStringList fallbacks =
        QDir(prefix.isEmpty() ? QStringLiteral("/") : prefix)
            .entryList({kFolderPrefix + kRunPrefix + QLatin1Char('*')},
                       QDir::Dirs | QDir::NoSymLinks | QDir::Hidden | QDir::CaseSensitive);
    for (const QString &name : fallbacks)
        found.append(prefix + QLatin1Char('/') + name);
    return found;
}

} // namespace

QString privateWorkFolder(const QString &base)
{
    // QTemporaryDir makes only fresh names; this one is fixed, so it is made and judged here.
    const QString own = privateFolderIn(basePrefix(base));
    const QByteArray ownPath = QFile::encodeName(own);
    struct stat info {};
    if ((::mkdir(ownPath.constData(), S_IRWXU) == 0 || errno == EEXIST) &&
        isOwnFolder(own, &info) && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0)
        return own;
    return QString();
}

QString ownProgramName()
{
    static const QString name = programNameOf(::getpid());
    return name;
}

void reclaimLeftovers(const QString &base, const QString &programName)
{
    const QString prefix = basePrefix(base);
    // What names no owner goes only while no other instance could be its owner; the process
    // list is read once, and only when there is such a thing.
    std::optional<bool> othersRun;
    const auto ownerlessMayGo = [&] {
        if (!othersRun)
            othersRun = otherInstanceRuns(programName);
        return !*othersRun;
    };
    struct stat info {};

    // The private folder: entered only when it is this user's own and closed to others, never
    // made here.
    const QString own = privateFolderIn(prefix);
    if (isOwnFolder(own, &info) && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0) {
        const QStringList names = QDir(own).entryList(QDir::AllEntries | QDir::Hidden |
                                                      QDir::System | QDir::NoDotAndDotDot);
        for (const QString &name : names) {
            const QString path = own + QLatin1Char('/') + name;
            if (name.startsWith(kRunPrefix)) {
                reclaimRunFolder(path, makerOf(name));
            } else if (name.startsWith(kWorkFilePrefix)) {
                // A work file of a version that wrote them here directly; a link goes as a link.
                if (::lstat(QFile::encodeName(path).constData(), &info) == 0 &&
                    !S_ISDIR(info.st_mode) && ownerlessMayGo())
                    QFile::remove(path);
            } else if (name.startsWith(kEarlierMakingPrefix)) {
                if (isOwnFolder(path, &info) && ownerlessMayGo()) {
                    emptyFolder(path);
                    QDir().rmdir(path);
                }
            }
        }
    }

    // Fallback folders beside it.
    QDirIterator fallbacks(
        prefix.isEmpty() ? QStringLiteral("/") : prefix, {kFolderPrefix + QLatin1Char('*')},
        QDir::Dirs | QDir::NoSymLinks | QDir::Hidden | QDir::CaseSensitive | QDir::NoDotAndDotDot);
    while (fallbacks.hasNext()) {
        const QString path = fallbacks.next();
        const QString rest = fallbacks.fileName().mid(kFolderPrefix.size());
        if (rest.startsWith(kRunPrefix)) {
            reclaimRunFolder(path, makerOf(rest));
        } else if (isEarlierFallbackName(rest) && isOwnFolder(path, &info) && ownerlessMayGo()) {
            emptyFolder(path);
            QDir().rmdir(path);
        }
    }
}

UnshownRun claimUnshownRun(const QString &base)
{
    const QString prefix = basePrefix(base);
    for (const QString &candidate : runFolderCandidates(prefix)) {
        QString name = QFileInfo(candidate).fileName();
        if (name.startsWith(kFolderPrefix))
            name = name.mid(kFolderPrefix.size());
        // Another instance may be judging it too: it lets go at once, unless it takes it.
        auto lock = takeEndedRunFolder(candidate, makerOf(name), 500);
        if (!lock)
            continue;
        std::optional<RunRecord> record = readRunRecord(candidate);
        if (record)
            record = offerableRun(candidate, std::move(*record));
        if (!record) {
            removeTakenRunFolder(candidate, std::move(lock));
            continue;
        }
        // What the run had under way when it ended is no result.
        QStringList kept{lock->fileName(), candidate + QLatin1Char('/') + kRunRecordName};
        for (const RecordedFile &file : std::as_const(record->files)) {
            if (file.isResult())
                kept.append(candidate + QLatin1Char('/') + file.workName);
        }
        emptyFolder(candidate, kept);
        UnshownRun run;
        run.record = std::move(*record);
        run.area = std::unique_ptr<WorkArea>(new WorkArea(base, candidate, std::move(lock)));
        return run;
    }
    return UnshownRun();
}

void reclaimLeftoversInBackground(const QString &base)
{
    cleanUpPool().start([base, name = ownProgramName()] { reclaimLeftovers(base, name); });
}

WorkArea::WorkArea(const QString &base) : m_base(base)
{
    const QString shared = privateWorkFolder(base);
    // The name carries the process id: until the lock exists, that is what tells others the
    // folder is being made. Should something that is not this user's private folder stand in
    // its place, the folder goes beside it, owner-only like every QTemporaryDir.
    const QString parent = shared.isEmpty() ? basePrefix(base) + QLatin1Char('/') + kFolderPrefix
                                            : shared + QLatin1Char('/');
    errno = 0;
    auto folder = std::make_unique<QTemporaryDir>(
        parent + kRunPrefix + QString::number(::getpid()) + QStringLiteral("-XXXXXX"));
    if (!folder->isValid()) {
        m_error = errno;
        return;
    }
    auto lock = lockOf(folder->path());
    errno = 0;
    if (!lock->tryLock(0)) {
        m_error = errno;
        return;
    }
    m_folder = std::move(folder);
    m_lock = std::move(lock);
}

WorkArea::WorkArea(const QString &base, const QString &takenFolder, std::unique_ptr<QLockFile> lock)
    : m_base(base), m_lock(std::move(lock)), m_takenFolder(takenFolder)
{
}

WorkArea::~WorkArea()
{
    const QString folder = path();
    if (m_kept || folder.isEmpty())
        return;
    // Its record goes first, so nobody offers what is being removed.
    QFile::remove(folder + QLatin1Char('/') + kRunRecordName);
    if (!m_takenFolder.isEmpty()) {
        removeTakenRunFolder(m_takenFolder, std::move(m_lock));
        return;
    }
    // QLockFile removes its own file first; until the folder is gone, the process id in its
    // name keeps other instances away.
    m_lock.reset();
    m_folder.reset();
}

void WorkArea::keep()
{
    m_kept = true;
    if (m_folder)
        m_folder->setAutoRemove(false);
    // Its lock goes with the object: the folder is then an ended instance's, to be offered.
}

QString WorkArea::path() const
{
    return m_folder ? m_folder->path() : m_takenFolder;
}
