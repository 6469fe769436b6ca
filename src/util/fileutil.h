#pragma once

#include <QString>

// Shared file and path routines. None keeps state and none raises.

// The user's desktop folder (the home folder when there is none). Folder id 0 is the desktop.
QString GetSpecialFolderPath(int folderId);
// The desktop folder followed by exactly one "/".
QString GetDesktopPath();
// True for an existing file or folder; false for the empty text or anything unreadable.
bool FileExists(const QString &path);
// The text before the last "."; a name without "." is returned whole.
QString StripExtension(const QString &name);
// The text after the last "/"; the whole path when it holds none.
QString FileNameFromPath(const QString &path);
// Deletes the file and ignores every failure.
void DeleteFileQuietly(const QString &path);
// The full size in bytes; 0 when the file cannot be opened for reading.
qint64 GetFileSizeBytes(const QString &path);

// The folder that holds the running program, symbolic links resolved.
QString programFolderPath();
// Joining onto the root folder "/" doubles the separator ("//name"); this makes it "/name".
QString repairRootSeparator(const QString &path);
// True for an ordinary file: not a folder, and not hidden (name beginning with ".").
bool isOrdinaryFile(const QString &path);
