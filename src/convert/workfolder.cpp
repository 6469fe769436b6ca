#include "convert/workfolder.h"

#include "convert/runfolders.h"
#include "convert/runrecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>

#include <cerrno>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

QString tempFolder(const QProcessEnvironment &environment)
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

QString privateFolder(const QString &base)
{
    // QTemporaryDir makes only fresh names; this one is fixed, so it is made and judged here.
    const QString own = privateFolderIn(basePrefix(base));
    const QByteArray ownPath = QFile::encodeName(own);
    if ((::mkdir(ownPath.constData(), S_IRWXU) == 0 || errno == EEXIST) && isOwnClosedFolder(own))
        return own;
    return QString();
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
        run.folder = std::unique_ptr<RunFolder>(new RunFolder(base, candidate, std::move(lock)));
        return run;
    }
    return UnshownRun();
}

RunFolder::RunFolder(const QString &base) : m_base(base)
{
    const QString shared = privateFolder(base);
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

RunFolder::RunFolder(const QString &base, const QString &takenFolder,
                     std::unique_ptr<QLockFile> lock)
    : m_base(base), m_lock(std::move(lock)), m_takenFolder(takenFolder)
{
}

RunFolder::~RunFolder()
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

void RunFolder::keep()
{
    m_kept = true;
    if (m_folder)
        m_folder->setAutoRemove(false);
    // Its lock goes with the object: the folder is then an ended instance's, to be offered.
}

QString RunFolder::path() const
{
    return m_folder ? m_folder->path() : m_takenFolder;
}
