#include "inputlist/folderroutines.h"

#include <QFile>
#include <QLocale>
#include <algorithm>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>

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

// What one read of a folder gives the walk: the subfolders it enters and the names of the files
// that match the pattern, both in name order, and how many of either it has to leave out.
struct FolderListing {
    QStringList subfolders;
    QStringList files;
    int leftOut = 0;
};

// A link is followed to a file, never into a folder; what the directory read does not type is
// asked for. Ordinary files and folders cost no status call.
bool isFolder(const QByteArray &path, unsigned char type)
{
    struct stat status {};
    return type == DT_DIR || (type == DT_UNKNOWN && ::lstat(path.constData(), &status) == 0 &&
                              S_ISDIR(status.st_mode));
}

bool isFile(const QByteArray &path, unsigned char type)
{
    struct stat status {};
    return type == DT_REG || ((type == DT_LNK || type == DT_UNKNOWN) &&
                              ::stat(path.constData(), &status) == 0 && S_ISREG(status.st_mode));
}

// Reads `folder` once, as walkFolderTree describes; once `stopped` says so, the read ends with
// what it has. The folder is read by its bytes: a name that is not text in the file-name
// encoding cannot be carried in a path, and is counted instead of listed (names beginning with
// "~", which no walk adds, and hidden folders are not).
FolderListing readFolder(const QString &folder, const FilePattern &pattern, const NameOrder &order,
                         const WalkStopped &stopped = {})
{
    QByteArray path = QFile::encodeName(folder);
    if (!path.endsWith('/'))
        path += '/';
    FolderListing listing;
    const std::unique_ptr<DIR, int (*)(DIR *)> dir(::opendir(path.constData()), ::closedir);
    while (dir && !walkStopped(stopped)) {
        const dirent *entry = ::readdir(dir.get());
        if (!entry)
            break;
        const QByteArray raw(entry->d_name);
        if (raw == "." || raw == "..")
            continue;
        const QByteArray entryPath = path + raw;
        QString name = QFile::decodeName(raw);
        const bool carried = QFile::encodeName(name) == raw;
        if (isFolder(entryPath, entry->d_type)) {
            if (raw.startsWith('.'))
                continue;
            if (carried)
                listing.subfolders.append(std::move(name));
            else
                ++listing.leftOut;
        } else if (pattern.matches(name) && isFile(entryPath, entry->d_type)) {
            if (carried)
                listing.files.append(std::move(name));
            else if (!raw.startsWith('~'))
                ++listing.leftOut;
        }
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
        visit(folder, listing.files, listing.leftOut);
    }
}

QStringList ListFiles(const QString &folder, const QString &pattern)
{
    return readFolder(folder, FilePattern(pattern), NameOrder()).files;
}
