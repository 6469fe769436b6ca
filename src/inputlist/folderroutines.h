#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// Folder routines shared by the folder adder, drag and drop and the sample files.

// Lets pending window events run in the middle of a long folder walk.
using WalkYield = std::function<void()>;

// Asked between the entries of a walk; true ends the walk at once (the program is ending).
// An empty one never ends it.
using WalkStopped = std::function<bool()>;

// Whether `stopped` is given and says the walk is to end.
bool walkStopped(const WalkStopped &stopped);

// A WalkYield that runs pending window events on its first call and after that at most once
// every `intervalMs` milliseconds: asking the event loop costs a system call, and a few
// milliseconds between turns keep the window just as responsive.
WalkYield eventYield(int intervalMs = 4);

// Extends `folderList` (folder paths each ending in "/") with every subfolder of its entries,
// level by level: first all subfolders of the listed folders, then theirs, and so on. With
// `recurse` false only the first level is added. Within a folder, subfolders come in name order.
// Hidden folders (name beginning with ".") and symbolic links to folders are not entered, so
// a link loop cannot make the walk run forever; the folders already in the list are always
// searched. A folder that cannot be read contributes nothing. `yield` runs between entries;
// once `stopped` says so, the walk returns at once and adds no further folder.
void AddSubfolders(QStringList &folderList, bool recurse, const WalkYield &yield = eventYield(),
                   const WalkStopped &stopped = {});

// The names (not paths) of the files in `folder` that match `pattern`, in name order. Hidden
// files are listed, folders never; a symbolic link to a file counts as a file. The pattern is
// matched without regard to case, "*" standing for any run of characters and "?" for one; a
// pattern ending in ".*" also matches names without a dot, so "*.*" matches every name.
// A folder that is missing or cannot be read gives no names.
QStringList ListFiles(const QString &folder, const QString &pattern);

// The wildcard rule of ListFiles, for one name.
bool matchesFilePattern(const QString &name, const QString &pattern);

// The order names are listed in: without regard to case, ties broken by the exact text.
bool nameOrderLess(const QString &a, const QString &b);
