#pragma once

#include <QCollator>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <functional>

// Folder routines shared by the folder adder, drag and drop and the sample files.

// Asked between the entries of a walk; true ends the walk at once. An empty one never ends it.
using WalkStopped = std::function<bool()>;

// Whether `stopped` is given and says the walk is to end.
bool walkStopped(const WalkStopped &stopped);

// A pattern for file names: "*" stands for any run of characters and "?" for one, brackets are
// plain characters, and case is ignored. A pattern ending in ".*" also matches names without a
// dot, so "*.*" matches every name.
class FilePattern {
public:
    explicit FilePattern(const QString &pattern);
    bool matches(const QString &name) const;

private:
    QRegularExpression m_expression;
};

// The order names are listed in, as a file manager shows them: by the rules of the user's
// language, numbers by their value ("clip2" before "clip10"), case ignored, ties broken by the
// exact text. A collator must not be shared between threads: each walk makes its own.
class NameOrder {
public:
    NameOrder();
    bool operator()(const QString &a, const QString &b) const;

private:
    QCollator m_collator;
};

// The first entry of a folder walk: the folder followed by "/".
QString folderListEntry(const QString &folder);
// A file's row from a walk entry (ending in "/") and the file's name: the entry without its
// last character, "/", the name. Joined onto the root entry this gives "//name".
QString folderRowPath(const QString &entry, const QString &name);

// Called once per folder of a walk, in the walk's order, with the folder's entry (its path
// followed by "/"), the names of its matching files and how many it left out: files and
// subfolders (not entered) whose names are not text in the file-name encoding, so that no path
// leads to them.
using FolderVisitor =
    std::function<void(const QString &entry, const QStringList &files, int leftOut)>;

// Walks the tree below `entry` (a folder path followed by "/") breadth first: the folder
// itself, then its subfolders, then theirs, and so on, subfolders in name order, each folder
// read once. Hidden subfolders (name beginning with ".") and symbolic links to folders are left
// out, so a link loop cannot make a walk run forever; the entry itself is always read, even when
// hidden or a link. A subfolder's entry is its parent's entry, its name and "/". A folder that
// is missing or cannot be read gives nothing. Once `stopped` says so, no further folder is
// visited.
void walkFolderTree(const QString &entry, const QString &pattern, const WalkStopped &stopped,
                    const FolderVisitor &visit);

// The names (not paths) of the files in `folder` that match `pattern` (a FilePattern), in name
// order. Hidden files are listed, folders never; a symbolic link to a file counts as a file.
// A folder that is missing or cannot be read gives no names.
QStringList ListFiles(const QString &folder, const QString &pattern);
