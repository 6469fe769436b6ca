#pragma once

#include "results/partialcopy.h"

#include <QString>
#include <atomic>

// Saving results into the output folder. No widgets here: the results window calls these.

// The existence test of "Save Results": true for an existing folder, with or without a trailing
// "/", and, as a directory listing of the text would, for an ordinary file named without a
// trailing "/". The empty text names no folder.
bool outputFolderExists(const QString &folderText);

// True when the entry `second` is the very file `first` names (the same inode). A link at
// `second` is not followed: it is a file of its own.
bool isSameFile(const QString &first, const QString &second);

// Copies `source` to `destination`, replacing whatever entry is there only once the new copy is
// complete: the data goes to a new temporary file beside the destination, which is renamed over
// the destination name when every byte is written and synced. A link at the destination is
// replaced by the copy; its target is never opened, written or created. A failure leaves the old
// destination as it was and no temporary file behind. A destination that is the source itself is
// never written, and a read-only file or a folder there is refused. `cancel`, when given, is
// looked at between chunks: once set, the copy stops and fails as any other, leaving the
// destination as it was. Safe to run on any thread.
// The temporary file is a partial copy, locked while its save runs (see partialcopy.h).
// Where the folder allows no new file, an existing ordinary file with no other name is written
// in place instead (never through a link): it keeps its inode, owner and permissions, but a
// failure half-way leaves it incomplete, and once it is cut short `cancel` no longer stops it.
// Throws QuenlideError with a readable description that names the cause on failure.
void saveResultCopy(const QString &source, const QString &destination,
                    const std::atomic<bool> *cancel = nullptr);
