#include "util/systemerror.h"

#include <cerrno>
#include <cstring>

QString systemErrorText(int errorNumber)
{
    // The causes a user meets when files are read and written, in words that say what to fix.
    switch (errorNumber) {
    case ENOSPC:
        return QStringLiteral("Disk full");
    case EDQUOT:
        return QStringLiteral("Disk quota exceeded");
    case EFBIG:
        return QStringLiteral("File too large");
    case EACCES:
        return QStringLiteral("Permission denied");
    case EPERM:
        return QStringLiteral("Operation not permitted");
    case ENOENT:
        return QStringLiteral("File or path not found");
    case ENOTDIR:
        return QStringLiteral("Path not found: a part of it is not a folder");
    case EISDIR:
        return QStringLiteral("Is a folder");
    case EEXIST:
        return QStringLiteral("File already exists");
    case EROFS:
        return QStringLiteral("Read-only file system");
    case EMFILE:
        return QStringLiteral("Too many open files");
    case ENFILE:
        return QStringLiteral("Too many open files in the system");
    case EIO:
        return QStringLiteral("Device I/O error");
    case ENAMETOOLONG:
        return QStringLiteral("File name too long");
    case ELOOP:
        return QStringLiteral("Too many levels of symbolic links");
    case EBUSY:
        return QStringLiteral("Device or file busy");
    case ETXTBSY:
        return QStringLiteral("File in use");
    case ENOMEM:
        return QStringLiteral("Out of memory");
    case EXDEV:
        return QStringLiteral("Cannot move across file systems");
    case ENXIO:
    case ENODEV:
        return QStringLiteral("Device not found");
    case ESTALE:
        return QStringLiteral("Network file no longer available");
    default:
        break;
    }
    // glibc's own English description; nothing for a number it does not know.
    if (const char *text = errorNumber != 0 ? ::strerrordesc_np(errorNumber) : nullptr)
        return QString::fromUtf8(text);
    return QStringLiteral("System error %1").arg(errorNumber);
}
