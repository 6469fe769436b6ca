#pragma once

#include <QString>
#include <QStringList>

// The folders the ELF program at `program` names for its libraries (its DT_RUNPATH and DT_RPATH
// entries), as the dynamic loader reads them: "$ORIGIN" and "${ORIGIN}" stand for the folder the
// program lies in after every link is followed. An entry that stays relative, or holds another
// substitution ($LIB, $PLATFORM), is left out. Nothing for a file that is no ELF program of this
// machine's byte order, has no such entries, or is malformed.
QStringList elfLibraryFolders(const QString &program);
