#include "convert/processtable.h"

#include <QDirIterator>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QString entryOf(qint64 pid, const char *name)
{
    return QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name));
}

} // namespace

std::optional<ProcessStatus> readProcessStatus(qint64 pid)
{
    QFile stat(entryOf(pid, "stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    // "pid (name) state ppid pgrp ...": the name may hold anything, so the fields are counted
    // from its end. The group is the 3rd of them, the start, in clock ticks, the 20th.
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    if (fields.size() < 20)
        return std::nullopt;
    bool isNumber = false;
    const qint64 startTicks = fields[19].toLongLong(&isNumber);
    if (!isNumber)
        return std::nullopt;
    ProcessStatus status;
    // A state of more than one letter is none this program knows: taken as running.
    status.state = fields[0].size() == 1 ? fields[0].at(0) : '?';
    status.group = fields[2].toLongLong();
    status.startedSinceBoot = double(startTicks) / double(::sysconf(_SC_CLK_TCK));
    return status;
}

QString programNameOf(qint64 pid)
{
    QFile name(entryOf(pid, "comm"));
    if (!name.open(QIODevice::ReadOnly))
        return QString();
    QByteArray line = name.readAll();
    if (line.endsWith('\n'))
        line.chop(1);
    return QFile::decodeName(line);
}

std::optional<uid_t> processOwner(qint64 pid)
{
    struct stat info {};
    if (::stat(QFile::encodeName(QStringLiteral("/proc/%1").arg(pid)).constData(), &info) != 0)
        return std::nullopt;
    return info.st_uid;
}

QList<qint64> listedProcesses()
{
    QList<qint64> found;
    QDirIterator entries(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        entries.next();
        bool isNumber = false;
        const qint64 pid = entries.fileName().toLongLong(&isNumber);
        if (isNumber)
            found.append(pid);
    }
    return found;
}

bool processTableReadable()
{
    return QFile::exists(QStringLiteral("/proc/self/comm"));
}
