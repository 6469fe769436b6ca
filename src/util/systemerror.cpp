#include "util/systemerror.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstring>

QString systemErrorText(int errorNumber)
{
    // The causes a user meets when files are read and written, in words that say what to fix.
    switch (errorNumber) {
    case ENOSPC:
        return QCoreApplication::translate("SystemError", "Disk full");
    case EDQUOT:
        return QCoreApplication::translate("SystemError", "Disk quota exceeded");
    case EFBIG:
        return QCoreApplication::translate("SystemError", "File too large");
    case EACCES:
        return QCoreApplication::translate("SystemError", "Permission denied");
    case EPERM:
        return QCoreApplication::translate("SystemError", "Operation not permitted");
    case ENOENT:
        return QCoreApplication::translate("SystemError", "File or path not found");
    case ENOTDIR:
        return QCoreApplication::translate("SystemError",
                                           "Path not found: a part of it is not a folder");
    case EISDIR:
        return QCoreApplication::translate("SystemError", "Is a folder");
    case EEXIST:
        return QCoreApplication::translate("SystemError", "File already exists");
    case EROFS:
        return QCoreApplication::translate("SystemError", "Read-only file system");
    case EMFILE:
        return QCoreApplication::translate("SystemError", "Too many open files");
    case ENFILE:
        return QCoreApplication::translate("SystemError", "Too many open files in the system");
    case EIO:
        return QCoreApplication::translate("SystemError", "Device I/O error");
    case ENAMETOOLONG:
        return QCoreApplication::translate("SystemError", "File name too long");
    case ELOOP:
        return QCoreApplication::translate("SystemError", "Too many levels of symbolic links");
    case EBUSY:
        return QCoreApplication::translate("SystemError", "Device or file busy");
    case ETXTBSY:
        return QCoreApplication::translate("SystemError", "File in use");
    case ENOMEM:
        return QCoreApplication::translate("SystemError", "Out of memory");
    case EXDEV:
        return QCoreApplication::translate("SystemError", "Cannot move across file systems");
    case ENXIO:
    case ENODEV:
        return QCoreApplication::translate("SystemError", "Device not found");
    case ESTALE:
        return QCoreApplication::translate("SystemError", "Network file no longer available");
    default:
        break;
    }
    // glibc's own English description; nothing for a number it does not know.
    if (const char *text = errorNumber != 0 ? ::strerrordesc_np(errorNumber) : nullptr)
        return QString::fromUtf8(text);
    return QCoreApplication::translate("SystemError", "System error %1").arg(errorNumber);
}

void warnWhyAllSourcesFail(const QString &what, const QString &cause)
{
    if (cause.isEmpty())
        qWarning("Quenlide: %s.", qUtf8Printable(what));
    else
        qWarning("Quenlide: %s: %s.", qUtf8Printable(what), qUtf8Printable(cause));
}
