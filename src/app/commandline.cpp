#include "app/commandline.h"

#include <QFileInfo>
#include <QUrl>

QStringList commandLinePaths(const QStringList &arguments, const QString &currentFolder)
{
    QStringList paths;
    for (const QString &argument : arguments) {
        const QUrl url = QUrl::fromUserInput(argument, currentFolder, QUrl::AssumeLocalFile);
        if (url.isLocalFile())
            paths.append(QFileInfo(url.toLocalFile()).absoluteFilePath());
    }
    return paths;
}
