#include "convert/resultnames.h"

#include "util/fileutil.h"

QString displayNameFor(const QString &sourcePath)
{
    return StripExtension(FileNameFromPath(sourcePath)) + QStringLiteral(".mp4");
}

QString ResultNames::claim(const QString &sourcePath)
{
    const QString displayName = displayNameFor(sourcePath);
    const QString stem = displayName.chopped(4); // without ".mp4"
    QString name = displayName;
    for (int number = 2; m_taken.contains(name.toCaseFolded()); ++number)
        name = stem + QStringLiteral(" (%1).mp4").arg(number);
    m_taken.insert(name.toCaseFolded());
    return name;
}
