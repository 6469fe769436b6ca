#include "inputlist/folderroutines.h"

#include <QDirIterator>
#include <QFileInfo>
#include <algorithm>

bool nameOrderLess(const QString &a, const QString &b)
{
    const int folded = QString::compare(a, b, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : a < b;
}

QString folderListEntry(const QString &folder)
{
    return folder + QLatin1Char('/');
}

QString folderRowPath(const QString &entry, const QString &name)
{
    return entry.chopped(1) + QLatin1Char('/') + name;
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

FolderListing readFolder(const QString &folder, const QString &pattern, const WalkStopped &stopped)
{
    QString path = folder;
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    FolderListing listing;
    QDirIterator it(path, kEveryEntry);
    while (it.hasNext() && !walkStopped(stopped)) {
        const QFileInfo info = it.nextFileInfo();
        QString name = info.fileName();
        // The directory read already knows the type of all but links; no status call is made
        // for them.
        if (!info.isSymLink() && info.isDir()) {
            // A name the file-name encoding could not decode does not lead back to the folder.
            if (!name.startsWith(QLatin1Char('.')) && !name.contains(QChar::ReplacementCharacter))
                listing.subfolders.append(std::move(name));
            continue;
        }
        // Ordinary files and links to them; devices, pipes, links to folders and dangling links
        // are not.
        if (matchesFilePattern(name, pattern) && info.isFile())
            listing.files.append(std::move(name));
    }
    std::sort(listing.subfolders.begin(), listing.subfolders.end(), nameOrderLess);
    std::sort(listing.files.begin(), listing.files.end(), nameOrderLess);
    return listing;
}

void walkFolderTree(const QString &entry, const QString &pattern, const WalkStopped &stopped,
                    const FolderVisitor &visit)
{
    // The folders found and not yet read, in the order found: breadth first.
    QStringList waiting{entry};
    while (!waiting.isEmpty() && !walkStopped(stopped)) {
        const QString folder = waiting.takeFirst();
        const FolderListing listing = readFolder(folder, pattern, stopped);
        if (walkStopped(stopped))
            return;
        for (const QString &name : listing.subfolders)
            waiting.append(folder + name + QLatin1Char('/'));
        visit(folder, listing.files);
    }
}

QStringList ListFiles(const QString &folder, const QString &pattern)
{
    return readFolder(folder, pattern).files;
}
