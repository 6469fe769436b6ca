#pragma once

#include <QString>

// Saving results into the output folder. No widgets here: the results window calls these.

// The existence test of "Save Results": true for an existing folder, with or without a trailing
// "/", and, as a directory listing of the text would, for an ordinary file named without a
// trailing "/". The empty text names no folder.
bool outputFolderExists(const QString &folderText);

// True when both paths name the very same file (the same inode, links followed).
bool isSameFile(const QString &first, const QString &second);

// Copies `source` to `destination`, replacing an existing file there only once the new copy is
// complete: the data goes to a temporary file beside the destination, which is renamed over it
// when every byte is written and synced. A failure leaves the old destination as it was and no
// temporary file behind. A destination that is the source itself is never written.
// Throws QuenlideError with a readable description on failure.
void saveResultCopy(const QString &source, const QString &destination);
