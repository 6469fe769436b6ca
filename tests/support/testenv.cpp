/*
 * Shared test helpers: IsolatedUserDirs points XDG_CONFIG_HOME, HOME and XDG_STATE_HOME at a
 * temporary folder from construction to destruction and then restores them. asOrdinaryUser, when
 * run as root, gives folders to nobody, switches identity around a body and takes root back. The
 * other functions are standalone file, ffmpeg, accessibility, layout and screen probes.
 */
#include "testenv.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QWidget>
#include <QtTest>
#include <algorithm>
#include <vector>

#include <grp.h>
#include <sys/prctl.h>
#include <unistd.h>

// The old values are taken in the initializer list, before the body overwrites them. qgetenv gives
// a null array for an unset variable, which the destructor keeps apart from an empty one. Making
// the desktop folder makes home too; the state folder is not made here.
IsolatedUserDirs::IsolatedUserDirs()
    : m_oldConfig(qgetenv("XDG_CONFIG_HOME")), m_oldHome(qgetenv("HOME")),
      m_oldState(qgetenv("XDG_STATE_HOME"))
{
    QDir().mkpath(configHome());
    QDir().mkpath(desktop());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome()));
    qputenv("HOME", QFile::encodeName(home()));
    qputenv("XDG_STATE_HOME", QFile::encodeName(stateHome()));
}

IsolatedUserDirs::~IsolatedUserDirs()
{
    // A null value means the variable was unset before, so it is removed rather than set to empty.
    auto restore = [](const char *name, const QByteArray &value) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    restore("XDG_CONFIG_HOME", m_oldConfig);
    restore("HOME", m_oldHome);
    restore("XDG_STATE_HOME", m_oldState);
}

void IsolatedUserDirs::resetSettings()
{
    // Remaking the folder leaves an empty config home, so an earlier test's settings are gone but
    // the path still exists.
    QDir(configHome()).removeRecursively();
    QDir().mkpath(configHome());
}

namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

// Gives `path` and everything below it to `uid`; links are changed themselves, never followed.
bool giveTo(const QString &path, uid_t uid, gid_t gid)
{
    bool given = ::lchown(QFile::encodeName(path).constData(), uid, gid) == 0;
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        given = ::lchown(QFile::encodeName(it.next()).constData(), uid, gid) == 0 && given;
    return given;
}

// Every thread of the process changes identity (glibc's set*id functions reach them all), so
// work a body hands to a thread of its own runs as that user too. The saved user id stays root,
// to take root back.
bool becomeNobody()
{
    // Groups and group id go before the user id, because once the user id is no longer root they
    // can no longer be changed. The saved ids stay 0 for becomeRoot.
    return ::setgroups(0, nullptr) == 0 && ::setresgid(kNoGroup, kNoGroup, 0) == 0 &&
           ::setresuid(kNobody, kNobody, 0) == 0;
}

// The user id comes back first, as root rights are needed to restore the group ids and the
// supplementary groups.
void becomeRoot(const std::vector<gid_t> &groups)
{
    ::setresuid(0, 0, 0);
    ::setresgid(0, 0, 0);
    ::setgroups(groups.size(), groups.data());
    // A change of user makes the process undumpable; a later crash should still leave a core.
    ::prctl(PR_SET_DUMPABLE, 1);
}

} // namespace

void asOrdinaryUser(const std::function<void()> &body, const QStringList &handOver)
{
    if (::geteuid() != 0) {
        body();
        return;
    }
    // QVERIFY2 returns on failure, before the identity changes or the body runs.
    for (const QString &path : handOver)
        QVERIFY2(giveTo(path, kNobody, kNoGroup), qPrintable(path));
    // The first call counts the groups and the second fills them in; std::max turns a -1 error
    // into an empty list.
    std::vector<gid_t> groups(std::max(0, ::getgroups(0, nullptr)));
    groups.resize(std::max(0, ::getgroups(int(groups.size()), groups.data())));
    const bool dropped = becomeNobody();
    if (dropped)
        body();
    // Root comes back whether or not the drop succeeded. This happens before the checks below,
    // which return early on failure.
    becomeRoot(groups);
    QVERIFY2(dropped, "root could not take the identity of the user nobody");
    QCOMPARE(::geteuid(), uid_t(0));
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
    // Empty `bytes` still creates or truncates the file and succeeds; a short write fails.
    return file.write(bytes) == bytes.size();
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    // The sentinel makes a failed comparison show that the file could not be opened.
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
    // A null standard input keeps ffmpeg from reading the terminal. Two generated inputs, a
    // 320x240 pattern at 25 frames a second and a 440 Hz tone, are cut to `seconds` by -t, and -y
    // overwrites `path`.
    make.setStandardInputFile(QProcess::nullDevice());
    make.start(ffmpeg, {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25",
                        "-f", "lavfi", "-i", "sine=frequency=440", "-t", QString::number(seconds),
                        "-vcodec", "mpeg4", "-acodec", "aac", path});
    // False when ffmpeg is not on PATH, runs past 60 seconds, crashes or exits non-zero.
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
    // Every Graphic counts, whatever its name. A listed control counts when its name has no
    // letter, such as "", "<<" or "42".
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

int wholeRowsInSight(const QAbstractItemView *view)
{
    const QRect sight = view->viewport()->rect();
    int rows = 0;
    // A row counts only when its column-0 cell lies wholly in the viewport; a half-shown or
    // scrolled-away row does not.
    for (int row = 0; row < view->model()->rowCount(); ++row)
        rows += sight.contains(view->visualRect(view->model()->index(row, 0))) ? 1 : 0;
    return rows;
}

QStringList controlsOutside(QWidget *window, const QList<QWidget *> &controls)
{
    QStringList outside;
    for (QWidget *control : controls) {
        // mapTo needs `window` to be an ancestor of each control. A control of zero height counts
        // as outside wherever it lies.
        const QRect inWindow(control->mapTo(window, QPoint(0, 0)), control->size());
        if (control->height() <= 0 || !window->rect().contains(inWindow))
            outside.append(control->objectName());
    }
    return outside;
}

QScreen *screenNamed(const QString &name)
{
    const auto screens = QGuiApplication::screens();
    for (QScreen *screen : screens) {
        if (screen->name() == name)
            return screen;
    }
    return nullptr;
}
