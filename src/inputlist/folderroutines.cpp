#include "inputlist/folderroutines.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>

namespace {

QLocale collationLocale()
{
    // The C locale compares code points and knows no numbers; English keeps to the order every
    // language starts from.
    const QLocale locale;
    return locale.language() == QLocale::C ? QLocale(QLocale::English) : locale;
}

} // namespace

NameOrder::NameOrder() : m_collator(collationLocale())
{
    m_collator.setNumericMode(true);
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
}

bool NameOrder::operator()(const QString &a, const QString &b) const
{
    const int collated = m_collator.compare(a, b);
    return collated != 0 ? collated < 0 : a < b;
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

// What one read of a folder gives the walk: the subfolders it enters and the names of the files
// that match the pattern, both in name order.
struct FolderListing {
    QStringList subfolders;
    QStringList files;
};

// Reads `folder` once, as walkFolderTree describes; once `stopped` says so, the read ends with
// what it has.
FolderListing readFolder(const QString &folder, const FilePattern &pattern, const NameOrder &order,
                         const WalkStopped &stopped = {})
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
        if (pattern.matches(name) && info.isFile())
            listing.files.append(std::move(name));
    }
    std::sort(listing.subfolders.begin(), listing.subfolders.end(), order);
    std::sort(listing.files.begin(), listing.files.end(), order);
    return listing;
}

} // namespace

FilePattern::FilePattern(const QString &pattern)
{
    // Brackets would open a character class; in a file pattern they are plain characters.
    QString plain;
    plain.reserve(pattern.size());
    for (const QChar c : pattern) {
        const bool bracket = c == u'[' || c == u']';
        if (bracket)
            plain += QLatin1Char('[');
        plain += c;
        if (bracket)
            plain += QLatin1Char(']');
    }
    QString expression = QRegularExpression::wildcardToRegularExpression(plain);
    // "*.*" and "clip.*" also take names without a dot, as the desktop's file search does.
    if (plain.endsWith(QLatin1String(".*")))
        expression +=
            QLatin1Char('|') + QRegularExpression::wildcardToRegularExpression(plain.chopped(2));
    m_expression.setPattern(expression);
    m_expression.setPatternOptions(QRegularExpression::CaseInsensitiveOption);
}

bool FilePattern::matches(const QString &name) const
{
    return m_expression.match(name).hasMatch();
}

void walkFolderTree(const QString &entry, const QString &pattern, const WalkStopped &stopped,
                    const FolderVisitor &visit)
{
    const FilePattern filePattern(pattern);
    const NameOrder order;
    // The folders found and not yet read, in the order found: breadth first.
    QStringList waiting{entry};
    while (!waiting.isEmpty() && !walkStopped(stopped)) {
        const QString folder = waiting.takeFirst();
        const FolderListing listing = readFolder(folder, filePattern, order, stopped);
        if (walkStopped(stopped))
            return;
        for (const QString &name : listing.subfolders)
            waiting.append(folder + name + QLatin1Char('/'));
        visit(folder, listing.files);
    }
}

QStringList ListFiles(const QString &folder, const QString &pattern)
{
    return readFolder(folder, FilePattern(pattern), NameOrder()).files;
}
