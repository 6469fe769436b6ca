#include "convert/workfilepaths.h"

#include "convert/batchrun.h"
#include "convert/instancerunfolders.h"
#include "convert/workfolder.h"
#include "settings/errorreport.h"
#include "util/fileutil.h"
#include "util/systemerror.h"

#include <algorithm>

WorkFilePaths::WorkFilePaths(RandomSource &random, InstanceRunFolders &folders)
    : m_random(random), m_folders(folders)
{
}

void WorkFilePaths::reset()
{
    m_folderChosen = false;
    m_failure.clear();
}

std::optional<QString> WorkFilePaths::choose(TrappingHandler &handler)
{
    QString extension;
    handler.step(116, [&] { extension = QStringLiteral("mp4"); });
    QString workPath;
    bool usable = true;
    bool taken = false;
    do {
        const QString name = randomName(handler);
        handler.step(130, [&] {
            if (!m_folderChosen) {
                m_folder = folderIn(tempFolder());
                m_folderChosen = true;
            }
            // Without a private folder nothing is converted rather than written unsafely.
            usable = !m_folder.isEmpty();
            workPath = m_folder + QLatin1Char('/') + name + QLatin1Char('.') + extension;
        });
        taken = false;
        handler.step(132, [&] { taken = FileExists(workPath); });
    } while (taken);
    if (!usable)
        return std::nullopt;
    return workPath;
}

QString WorkFilePaths::randomName(TrappingHandler &handler)
{
    QString name;
    handler.step(118, [&] { name = QStringLiteral("tvorin"); });
    for (int digitIndex = 0; digitIndex < 8; ++digitIndex) {
        int digit = 0;
        handler.step(122, [&] { m_random.seedFromTimeOfDay(); });
        handler.step(
            124, [&] { digit = std::clamp(static_cast<int>(m_random.next() * 9.0) + 1, 1, 9); });
        handler.step(126, [&] { name += QString::number(digit); });
    }
    return name;
}

QString WorkFilePaths::folderIn(const QString &base)
{
    if (m_folders.closed())
        return QString();
    int errorNumber = 0;
    const QString folder = m_folders.folderIn(base, errorNumber);
    if (folder.isEmpty()) {
        const QString error = errorNumber != 0 ? systemErrorText(errorNumber) : QString();
        warnWhyAllSourcesFail(QStringLiteral("no work folder can be made in %1").arg(base), error);
        // The run's own texts: they are translated as its.
        m_failure = error.isEmpty()
                        ? BatchRun::tr("no work folder can be made in %1").arg(base)
                        : BatchRun::tr("no work folder can be made in %1: %2").arg(base, error);
    }
    return folder;
}
