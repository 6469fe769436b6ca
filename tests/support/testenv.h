#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

// Points the per-user folders (settings, desktop) at a private temporary folder for the life of
// the object, so tests never touch the real user's store.
class IsolatedUserDirs {
public:
    IsolatedUserDirs();
    ~IsolatedUserDirs();

    QString root() const { return m_root.path(); }
    QString configHome() const { return m_root.path() + QStringLiteral("/config"); }
    QString home() const { return m_root.path() + QStringLiteral("/home"); }
    QString desktop() const { return home() + QStringLiteral("/Desktop"); }
    QString stateHome() const { return m_root.path() + QStringLiteral("/state"); }
    void resetSettings();

private:
    QTemporaryDir m_root;
    QByteArray m_oldConfig;
    QByteArray m_oldHome;
    QByteArray m_oldState;
};

// Runs `body` with the rights of an ordinary user, so that permissions hold as they do for a
// user of the program. Run as root, the process becomes the user nobody for the body:
// what the body makes belongs to nobody, the folders in `handOver` are given to nobody first,
// and root is taken back afterwards. Otherwise the body simply runs.
void asOrdinaryUser(const std::function<void()> &body, const QStringList &handOver = {});

// The folder where the build lays the program and the files beside it ("" when unknown).
QString runtimeDir();
// The folder that holds the test executables and their helper programs.
QString testBinaryDir();
// Writes `bytes` bytes to `path`, creating folders on the way.
bool writeFile(const QString &path, const QByteArray &bytes = QByteArray());
// What `path` holds, or "<unreadable>".
QByteArray contents(const QString &path);
// Every name in `folder`, hidden ones included, so a left-over temporary file shows.
QStringList names(const QString &folder);
// Makes a playable MP4 clip (moving picture and a tone) of `seconds` with the real ffmpeg.
bool makeTestClip(const QString &path, int seconds);

class QAbstractItemView;
class QWidget;
// What a screen reader would trip over in the window's accessibility tree: a control (button,
// check box, slider, list, text field, progress bar) whose name holds no letter, or a picture.
QStringList accessibilityProblems(QWidget *window);

// A screen at least this many pixels high shows every window whole; a shorter one shows each
// part of a window still usable.
inline constexpr int kShortestScreenForWholeWindows = 480;
// How many rows of `view` are wholly in sight.
int wholeRowsInSight(const QAbstractItemView *view);
// The names of the `controls` that are not wholly inside `window`.
QStringList controlsOutside(QWidget *window, const QList<QWidget *> &controls);

class QScreen;
// The screen of that name (tests/support/screens.json names them), or null.
QScreen *screenNamed(const QString &name);
