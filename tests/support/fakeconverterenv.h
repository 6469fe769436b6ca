#pragma once

#include "testenv.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

#include <cerrno>
#include <csignal>

// Environment changes that last as long as the object; the stand-in converter reads its
// behaviour from the environment it inherits.
class ScopedEnv {
public:
    ScopedEnv() = default;
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;
    ~ScopedEnv()
    {
        for (auto it = m_saved.crbegin(); it != m_saved.crend(); ++it) {
            if (it->second.isNull())
                qunsetenv(it->first.constData());
            else
                qputenv(it->first.constData(), it->second);
        }
    }

    void set(const char *name, const QByteArray &value)
    {
        save(name);
        qputenv(name, value);
    }
    void unset(const char *name)
    {
        save(name);
        qunsetenv(name);
    }

private:
    void save(const char *name)
    {
        m_saved.append(
            {QByteArray(name), qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray()});
    }

    QList<std::pair<QByteArray, QByteArray>> m_saved;
};

// A file the stand-in converter writes through a descriptor it inherits ("fd:<n>" as the
// variable's value): confined to its work folder, it could not open the file by name. The
// converter holds no descriptor it is not handed: a test passes fd() to it explicitly
// (BatchRun::passDescriptorToConverter).
class InheritedFile {
public:
    explicit InheritedFile(const QString &path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_APPEND, 0600))
    {
    }
    InheritedFile(const InheritedFile &) = delete;
    InheritedFile &operator=(const InheritedFile &) = delete;
    ~InheritedFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int fd() const { return m_fd; }
    QByteArray variable() const { return "fd:" + QByteArray::number(m_fd); }

private:
    int m_fd;
};

inline QString fakeConverterPath()
{
    return testBinaryDir() + QStringLiteral("/fakeconverter");
}

// Places the stand-in converter in `folder` as "ffmpeg".
inline bool installFakeConverter(const QString &folder)
{
    return QFile::link(fakeConverterPath(), folder + QStringLiteral("/ffmpeg"));
}

// One entry per converter call: its argv, program first, byte for byte.
inline QList<QList<QByteArray>> readConverterLog(const QString &path)
{
    QFile file(path);
    QList<QList<QByteArray>> calls;
    if (!file.open(QIODevice::ReadOnly))
        return calls;
    const QByteArray data = file.readAll();
    qsizetype pos = 0;
    auto readNumber = [&](char end) {
        const qsizetype stop = data.indexOf(end, pos);
        const int value = data.mid(pos, stop - pos).toInt();
        pos = stop + 1;
        return value;
    };
    while (pos < data.size()) {
        const int count = readNumber('\n');
        QList<QByteArray> call;
        for (int i = 0; i < count; ++i) {
            const int length = readNumber(':');
            call.append(data.mid(pos, length));
            pos += length + 1; // the bytes and their newline
        }
        calls.append(call);
    }
    return calls;
}

inline QList<QByteArray> encodedArgv(const QString &program, const QStringList &arguments)
{
    QList<QByteArray> argv{QFile::encodeName(program)};
    for (const QString &argument : arguments)
        argv.append(QFile::encodeName(argument));
    return argv;
}

// The process id the stand-in converter wrote to `path`; 0 while there is none.
inline pid_t pidFrom(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toInt() : 0;
}

// Gone, or ended and only waiting to be reaped by its new parent.
inline bool processGone(pid_t pid)
{
    if (::kill(pid, 0) != 0)
        return errno == ESRCH;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2, 1) == "Z";
}
