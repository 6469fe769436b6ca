#include "results/resultsaver.h"

#include "settings/quenlideerror.h"
#include "util/fileutil.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>

bool outputFolderExists(const QString &folderText)
{
    if (folderText.isEmpty())
        return false;
    const QFileInfo info(folderText);
    if (info.isDir())
        return true;
    return !folderText.endsWith(QLatin1Char('/')) && isOrdinaryFile(folderText);
}

bool isSameFile(const QString &first, const QString &second)
{
    struct stat a {};
    struct stat b {};
    if (::stat(QFile::encodeName(first).constData(), &a) != 0 ||
        ::stat(QFile::encodeName(second).constData(), &b) != 0)
        return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void saveResultCopy(const QString &source, const QString &destination)
{
    if (!QFileInfo(source).isFile())
        throw QuenlideError(QStringLiteral("File not found: %1").arg(source));
    const QFileInfo target(destination);
    if (target.isDir())
        throw QuenlideError(
            QStringLiteral("Cannot replace %1: a folder of that name exists.").arg(destination));
    // A read-only file is the user's: renaming over it would ignore that.
    if (target.exists() && !target.isWritable())
        throw QuenlideError(QStringLiteral("Permission denied: %1").arg(destination));
    // Output folder = work folder, or a link to the work file: writing would destroy the result.
    if (isSameFile(source, destination))
        throw QuenlideError(QStringLiteral("%1 is the converted file itself; it was left as it is.")
                                .arg(destination));

    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw QuenlideError(QStringLiteral("Cannot read %1: %2").arg(source, in.errorString()));

    QSaveFile out(destination);
    if (!out.open(QIODevice::WriteOnly))
        throw QuenlideError(
            QStringLiteral("Cannot write %1: %2").arg(destination, out.errorString()));

    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 got = in.read(buffer.data(), buffer.size());
        if (got < 0)
            throw QuenlideError(QStringLiteral("Cannot read %1: %2").arg(source, in.errorString()));
        if (got == 0)
            break;
        if (out.write(buffer.constData(), got) != got)
            throw QuenlideError(
                QStringLiteral("Cannot write %1: %2").arg(destination, out.errorString()));
    }
    // QSaveFile removes its temporary file when the commit fails or when it is destroyed unused.
    if (!out.commit())
        throw QuenlideError(
            QStringLiteral("Cannot write %1: %2").arg(destination, out.errorString()));
}
