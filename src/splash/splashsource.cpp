#include "splash/splashsource.h"

#include "util/fileutil.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

bool splashTurnedOn(const QString &showAgain, const QLocale &locale)
{
    bool isNumber = false;
    const double value = locale.toDouble(showAgain, &isNumber);
    return isNumber && value == 0.0;
}

QString splashPicturePath(const QString &programFolder)
{
    const QString folder = repairRootSeparator(programFolder + QStringLiteral("/Splash"));
    // Without QDir::Hidden the listing leaves out names beginning with "."; QDir::Files leaves
    // out folders, also symbolic links to folders.
    QStringList names = QDir(folder).entryList(QDir::Files, QDir::Unsorted);
    if (names.isEmpty())
        return QString();
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int folded = QString::compare(a, b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : QString::compare(a, b, Qt::CaseSensitive) < 0;
    });
    for (const QString &name : std::as_const(names)) {
        const QString path = folder + QLatin1Char('/') + name;
        if (isOrdinaryFile(path))
            return path;
    }
    return QString();
}
