#include "convert/workfolder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>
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

bool isPrivateFolder(const QByteArray &path)
{
    struct stat info {};
    // lstat: a link is judged as a link, never by what it points at.
    if (::lstat(path.constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

} // namespace

QString privateWorkFolder(const QString &base)
{
    QString trimmed = base;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    const QString prefix = trimmed == QLatin1String("/") ? QString() : trimmed;

    const QString own = prefix + QStringLiteral("/quenlide-") + QString::number(::geteuid());
    const QByteArray ownPath = QFile::encodeName(own);
    if (::mkdir(ownPath.constData(), S_IRWXU) == 0 || errno == EEXIST) {
        if (isPrivateFolder(ownPath))
            return own;
    }

    QByteArray pattern = QFile::encodeName(prefix + QStringLiteral("/quenlide-XXXXXX"));
    if (::mkdtemp(pattern.data()))
        return QFile::decodeName(pattern);
    return QString();
}
