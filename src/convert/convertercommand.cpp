#include "convert/convertercommand.h"

#include <QFileInfo>
#include <QStandardPaths>

QString converterPath(const QString &programFolder)
{
    const QString beside = programFolder + QStringLiteral("/ffmpeg");
    const QFileInfo info(beside);
    if (info.isFile() && info.isExecutable())
        return beside;
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    return onPath.isEmpty() ? beside : onPath;
}

QStringList converterArguments(const QString &sourcePath, const QString &workPath)
{
    return {QStringLiteral("-i"),
            sourcePath,
            QStringLiteral("-b"),
            QStringLiteral("600"),
            QStringLiteral("-vcodec"),
            QStringLiteral("mpeg4"),
            QStringLiteral("-ab"),
            QStringLiteral("128"),
            QStringLiteral("-acodec"),
            QStringLiteral("aac"),
            workPath};
}
