#pragma once

#include <QByteArray>
#include <QString>

// A partial copy is the new file a save writes beside its destination, named
// ".<name>.quenlide-<host>-<pid>-<random>.part" and locked (flock) by its writer for as long as
// it exists, until it is complete and renamed over the destination.

// Owns the descriptor and, until it is renamed into place, the partial copy's name.
class PartialCopy {
public:
    PartialCopy() = default;
    PartialCopy(const PartialCopy &) = delete;
    PartialCopy &operator=(const PartialCopy &) = delete;
    ~PartialCopy();

    int fd = -1;
    // A second descriptor of the copy that keeps its lock once `fd` is closed.
    int lock = -1;
    QByteArray name;
};

// Creates a new partial copy beside `destination`, locked as the copy of a running save; on
// failure `copy.fd` stays -1 and errno tells why. Never opens anything that is already there.
void createPartialCopyBeside(const QByteArray &destination, PartialCopy &copy);

// Removes from `folder` the partial copies of saves that no longer run (killed half-way): only
// ordinary files with the name this machine's saves give them and whose lock nobody holds;
// links, folders and every other name stay. Best effort; a save calls it once, first.
void removeAbandonedPartialCopies(const QString &folder);
