#include "inputlist/folderroutines.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <memory>

WalkYield eventYield(int intervalMs)
{
    auto sinceLast = std::make_shared<QElapsedTimer>();
    return [sinceLast, intervalMs] {
        if (sinceLast->isValid() && sinceLast->elapsed() < intervalMs)
            return;
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
        // Counted from the end of the turn, so a long nested handler is not followed at once by
        // another turn.
        sinceLast->start();
    };
}

bool nameOrderLess(const QString &a, const QString &b)
{
    const int folded = QString::compare(a, b, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : a < b;
}

bool walkStopped(const WalkStopped &stopped)
{
    return stopped && stopped();
}

namespace {

// Every entry but "." and "..": the filtering is done here, on what the directory read already
// says about each entry, so that ordinary files and folders cost no extra status call.
constexpr QDir::Filters kEveryEntry =
    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

char32_t foldedUnit(QChar c)
{
    // Nearly every name is ASCII; the table look-up is only needed beyond it.
    const char16_t u = c.unicode();
    if (u < 0x80)
        return (u >= u'A' && u <= u'Z') ? u + (u'a' - u'A') : u;
    return QChar::toCaseFolded(char32_t(u));
}

bool wildcardMatch(QStringView name, QStringView pattern)
{
    // Greedy match that backs up to the last "*" on a mismatch: linear for patterns with one
    // "*", and never exponential.
    qsizetype n = 0;
    qsizetype p = 0;
    qsizetype starAt = -1;
    qsizetype resumeAt = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            starAt = p++;
            resumeAt = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == u'?' || foldedUnit(pattern[p]) == foldedUnit(name[n]))) {
            ++p;
            ++n;
        } else if (starAt >= 0) {
            p = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

// Names of the folders directly inside `folder` that the walk enters, in name order.
QStringList enteredSubfolders(const QString &folder, const WalkYield &yield,
                              const WalkStopped &stopped)
{
    QStringList names;
    QDirIterator it(folder, kEveryEntry);
    yield();
    while (it.hasNext() && !walkStopped(stopped)) {
        const QFileInfo info = it.nextFileInfo();
        yield();
        // The directory read already knows the type; no status call is made for it.
        if (info.isSymLink() || !info.isDir())
            continue;
        const QString name = info.fileName();
        if (name.startsWith(QLatin1Char('.')))
            continue; // hidden
        // A name the file-name encoding could not decode does not lead back to the folder.
        if (name.contains(QChar::ReplacementCharacter))
            continue;
        names.append(name);
    }
    std::sort(names.begin(), names.end(), nameOrderLess);
    return names;
}

} // namespace

bool matchesFilePattern(const QString &name, const QString &pattern)
{
    if (wildcardMatch(name, pattern))
        return true;
    // "*.*" and "clip.*" also take names without a dot, as the desktop's file search does.
    if (pattern.endsWith(QLatin1String(".*")))
        return wildcardMatch(name, QStringView(pattern).chopped(2));
    return false;
}

void AddSubfolders(QStringList &folderList, bool recurse, const WalkYield &yield,
                   const WalkStopped &stopped)
{
    // Level by level: each pass searches the folders found by the pass before it.
    QStringList level = folderList;
    QStringList found;
    while (!level.isEmpty()) {
        QStringList nextLevel;
        for (const QString &folder : std::as_const(level)) {
            if (walkStopped(stopped))
                return;
            const QStringList names = enteredSubfolders(folder, yield, stopped);
            for (const QString &name : names)
                nextLevel.append(folder + name + QLatin1Char('/'));
        }
        found += nextLevel;
        if (!recurse)
            break;
        level = std::move(nextLevel);
    }
    folderList.reserve(folderList.size() + found.size());
    for (const QString &folder : std::as_const(found)) {
        yield();
        if (walkStopped(stopped))
            return;
        folderList.append(folder);
    }
}

QStringList ListFiles(const QString &folder, const QString &pattern)
{
    QString path = folder;
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    QStringList names;
    QDirIterator it(path, kEveryEntry);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        QString name = info.fileName();
        if (!matchesFilePattern(name, pattern))
            continue;
        // Ordinary files and links to them; folders, devices, pipes and dangling links are not.
        if (!info.isFile())
            continue;
        names.append(std::move(name));
    }
    std::sort(names.begin(), names.end(), nameOrderLess);
    return names;
}
