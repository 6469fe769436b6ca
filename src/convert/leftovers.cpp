#include "convert/leftovers.h"

#include "convert/processtable.h"
#include "convert/runfolders.h"
#include "convert/runrecord.h"
#include "util/cleanuppool.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLockFile>
#include <QThreadPool>

#include <algorithm>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QLatin1String kWorkFilePrefix("tvorin");
// Where earlier versions made a run folder before giving it its name.
const QLatin1String kEarlierMakingPrefix("new-");

// Whether a process of this user other than this one runs the program `programName`.
bool otherInstanceRuns(const QString &programName)
{
    // Without the process list nobody can be ruled out.
    if (!processTableReadable())
        return true;
    const QList<qint64> processes = listedProcesses();
    return std::any_of(processes.cbegin(), processes.cend(), [&](qint64 pid) {
        return pid != ::getpid() && processOwner(pid) == ::geteuid() &&
               programNameOf(pid) == programName;
    });
}

// What names no owner goes only while no other instance could be its owner. The process list
// is read once, and only when there is such a thing.
class OwnerlessLeftovers {
public:
    explicit OwnerlessLeftovers(const QString &programName) : m_programName(programName) {}

    bool mayGo()
    {
        if (!m_othersRun)
            m_othersRun = otherInstanceRuns(m_programName);
        return !*m_othersRun;
    }

private:
    QString m_programName;
    std::optional<bool> m_othersRun;
};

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

void removeFolder(const QString &path)
{
    emptyFolder(path);
    QDir().rmdir(path);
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

// The private folder `own`: entered only when it is this user's own and closed to others,
// never made here.
void reclaimInPrivateFolder(const QString &own, OwnerlessLeftovers &ownerless)
{
    if (!isOwnClosedFolder(own))
        return;
    const QStringList names =
        QDir(own).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        const QString path = own + QLatin1Char('/') + name;
        struct stat info {};
        if (name.startsWith(kRunPrefix)) {
            reclaimRunFolder(path, makerOf(name));
        } else if (name.startsWith(kWorkFilePrefix)) {
            // A work file of a version that wrote them here directly; a link goes as a link.
            if (::lstat(QFile::encodeName(path).constData(), &info) == 0 &&
                !S_ISDIR(info.st_mode) && ownerless.mayGo())
                QFile::remove(path);
        } else if (name.startsWith(kEarlierMakingPrefix)) {
            if (isOwnFolder(path, &info) && ownerless.mayGo())
                removeFolder(path);
        }
    }
}

// The fallback folders beside the private folder in the base `prefix`.
void reclaimFallbackFolders(const QString &prefix, OwnerlessLeftovers &ownerless)
{
    QDirIterator fallbacks(
        prefix.isEmpty() ? QStringLiteral("/") : prefix, {kFolderPrefix + QLatin1Char('*')},
        QDir::Dirs | QDir::NoSymLinks | QDir::Hidden | QDir::CaseSensitive | QDir::NoDotAndDotDot);
    while (fallbacks.hasNext()) {
        const QString path = fallbacks.next();
        const QString rest = fallbacks.fileName().mid(kFolderPrefix.size());
        struct stat info {};
        if (rest.startsWith(kRunPrefix)) {
            reclaimRunFolder(path, makerOf(rest));
        } else if (isEarlierFallbackName(rest) && isOwnFolder(path, &info) && ownerless.mayGo()) {
            removeFolder(path);
        }
    }
}

} // namespace

QString ownProgramName()
{
    static const QString name = programNameOf(::getpid());
    return name;
}

void reclaimLeftovers(const QString &base, const QString &programName)
{
    const QString prefix = basePrefix(base);
    OwnerlessLeftovers ownerless(programName);
    reclaimInPrivateFolder(privateFolderIn(prefix), ownerless);
    reclaimFallbackFolders(prefix, ownerless);
}

void reclaimLeftoversInBackground(const QString &base)
{
    cleanUpPool().start([base, name = ownProgramName()] { reclaimLeftovers(base, name); });
}
