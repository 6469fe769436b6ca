#include "convert/instancerunfolders.h"

#include "util/cleanuppool.h"
#include "util/whenfinished.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

InstanceRunFolders::~InstanceRunFolders() = default;

QString InstanceRunFolders::folderIn(const QString &base, int &error)
{
    for (const auto &folder : m_folders) {
        if (folder->base() == base && QFileInfo(folder->path()).isDir())
            return folder->path();
    }
    std::erase_if(m_folders, [](const auto &folder) { return folder->path().isEmpty(); });
    // What dead instances left there goes meanwhile; the new folder is this one's own.
    reclaimLeftoversInBackground(base);
    m_folders.push_back(std::make_unique<RunFolder>(base));
    error = m_folders.back()->error();
    return m_folders.back()->path();
}

void InstanceRunFolders::removeAll()
{
    m_closed = true;
    QStringList bases{tempFolder()};
    for (const auto &folder : m_folders) {
        if (!bases.contains(folder->base()))
            bases.append(folder->base());
    }
    // This run's folders go off the window's thread too. Instances that ended while this one ran
    // may have left theirs; the next start may be far.
    auto folders = std::make_shared<std::vector<std::unique_ptr<RunFolder>>>(std::move(m_folders));
    m_folders.clear();
    const QFuture<void> reclaiming =
        QtConcurrent::run(&cleanUpPool(), [folders, bases, name = ownProgramName()] {
            folders->clear();
            for (const QString &base : bases)
                reclaimLeftovers(base, name);
        });
    // A folder that does not answer holds the way out up only until the deadline; the folders
    // left then go at the next start.
    auto told = std::make_shared<bool>(false);
    const auto tell = [this, told] {
        if (!std::exchange(*told, true))
            emit allHandled();
    };
    whenFinished(this, reclaiming, tell);
    QTimer::singleShot(kCleanUpDeadline, this, tell);
}

void InstanceRunFolders::keepAll()
{
    m_closed = true;
    for (const auto &folder : m_folders)
        folder->keep();
    m_folders.clear();
    if (m_unshown.folder)
        m_unshown.folder->keep();
    m_unshown = UnshownRun();
    QMetaObject::invokeMethod(this, &InstanceRunFolders::allHandled, Qt::QueuedConnection);
}

void InstanceRunFolders::lookForUnshownRun()
{
    auto found = std::make_shared<UnshownRun>();
    const QFuture<void> claiming = QtConcurrent::run(
        &cleanUpPool(), [found, base = tempFolder()] { *found = claimUnshownRun(base); });
    whenFinished(this, claiming, [this, found] {
        if (!found->folder)
            return;
        // Not offered now, still to be offered next time.
        if (m_closed || m_unshown.folder)
            found->folder->keep();
        else
            m_unshown = std::move(*found);
        if (m_unshown.folder)
            emit unshownRunFound(m_unshown.record);
    });
}

std::optional<BatchReport> InstanceRunFolders::takeUnshownRun()
{
    if (!m_unshown.folder)
        return std::nullopt;
    const QString folder = m_unshown.folder->path();
    BatchReport report;
    for (const RecordedFile &file : std::as_const(m_unshown.record.files)) {
        if (file.isResult()) {
            FileOutcome outcome;
            outcome.sourcePath = file.sourcePath;
            outcome.displayName = file.displayName;
            outcome.workPath = folder + QLatin1Char('/') + file.workName;
            if (file.state == ConversionState::ConvertedInPart)
                outcome.shortfall = file.note;
            report.files.append(outcome);
        } else {
            // Translated as the run's own texts are.
            report.files.append(FileOutcome::failure(
                file.sourcePath, file.state == ConversionState::NotConverted
                                     ? file.note
                                     : QCoreApplication::translate(
                                           "BatchRun", "Quenlide ended before it was converted")));
        }
    }
    m_folders.push_back(std::move(m_unshown.folder));
    m_unshown = UnshownRun();
    return report;
}

void InstanceRunFolders::discardUnshownRun()
{
    // A slow temp folder holds up the pool, not the window.
    auto folder = std::make_shared<std::unique_ptr<RunFolder>>(std::move(m_unshown.folder));
    m_unshown = UnshownRun();
    cleanUpPool().start([folder] { folder->reset(); });
}
