#include "testenv.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QWidget>
#include <algorithm>

#ifdef __SANITIZE_ADDRESS__
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

namespace {
// Mesa unloads its GL driver when the display closes, before the leak check at exit; what the
// driver's globals held then looks leaked, from a module the report cannot name. Holding the
// driver for the life of a test that shows real windows keeps that memory reachable.
void *holdGlDriver()
{
    const char *platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && std::strncmp(platform, "offscreen", 9) == 0)
        return nullptr;
    return dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_LAZY | RTLD_NODELETE);
}
[[maybe_unused]] void *const heldGlDriver = holdGlDriver();
} // namespace
#endif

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

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

QStringList names(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

bool makeTestClip(const QString &path, int seconds)
{
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty())
        return false;
    QProcess make;
    make.setStandardInputFile(QProcess::nullDevice());
    make.start(ffmpeg, {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25",
                        "-f", "lavfi", "-i", "sine=frequency=440", "-t", QString::number(seconds),
                        "-vcodec", "mpeg4", "-acodec", "aac", path});
    return make.waitForFinished(60000) && make.exitStatus() == QProcess::NormalExit &&
           make.exitCode() == 0;
}

static void collectProblems(QAccessibleInterface *node, QStringList &problems)
{
    static const QList<QAccessible::Role> controls = {
        QAccessible::Button, QAccessible::CheckBox,     QAccessible::Slider,     QAccessible::List,
        QAccessible::Tree,   QAccessible::EditableText, QAccessible::ProgressBar};
    const QString name = node->text(QAccessible::Name);
    const QString who = node->object() ? node->object()->objectName() : QStringLiteral("?");
    if (node->role() == QAccessible::Graphic)
        problems.append(QStringLiteral("picture %1").arg(who));
    if (controls.contains(node->role()) &&
        std::none_of(name.begin(), name.end(), [](QChar c) { return c.isLetter(); }))
        problems.append(QStringLiteral("%1 named \"%2\"").arg(who, name));
    // Rows and header cells of a list are its content, not controls of the window.
    if (node->role() == QAccessible::Tree || node->role() == QAccessible::List)
        return;
    for (int i = 0; i < node->childCount(); ++i) {
        if (QAccessibleInterface *child = node->child(i))
            collectProblems(child, problems);
    }
}

QStringList accessibilityProblems(QWidget *window)
{
    QStringList problems;
    if (QAccessibleInterface *root = QAccessible::queryAccessibleInterface(window))
        collectProblems(root, problems);
    return problems;
}
