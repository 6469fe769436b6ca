#include "testenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

IsolatedUserDirs::IsolatedUserDirs()
    : m_oldConfig(qgetenv("XDG_CONFIG_HOME")), m_oldHome(qgetenv("HOME"))
{
    QDir().mkpath(configHome());
    QDir().mkpath(desktop());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome()));
    qputenv("HOME", QFile::encodeName(home()));
}

IsolatedUserDirs::~IsolatedUserDirs()
{
    auto restore = [](const char *name, const QByteArray &value) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    restore("XDG_CONFIG_HOME", m_oldConfig);
    restore("HOME", m_oldHome);
}

void IsolatedUserDirs::resetSettings()
{
    QDir(configHome()).removeRecursively();
    QDir().mkpath(configHome());
}

QString runtimeDir()
{
    return QString::fromLocal8Bit(qgetenv("QUENLIDE_RUNTIME_DIR"));
}

QString testBinaryDir()
{
    const QString fromEnv = QString::fromLocal8Bit(qgetenv("QUENLIDE_TEST_BINARY_DIR"));
    return fromEnv.isEmpty() ? QCoreApplication::applicationDirPath() : fromEnv;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size();
}
