#pragma once

// Who makes a run folder also reclaims what ended instances left beside it.
#include "convert/leftovers.h"
#include "convert/runrecord.h"

#include <QProcessEnvironment>
#include <QString>
#include <memory>

class QLockFile;
class QTemporaryDir;

// The folder named by the environment variable "temp" (the name compared without regard to
// case) when it is set and not empty, otherwise the system's temporary folder.
QString
tempFolder(const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());

// "quenlide-<uid>" inside `base`, created owner-only, when it is a real folder (not a link)
// owned by this user that nobody else can enter; "" otherwise.
QString privateFolder(const QString &base);

// This program run's own folder for work files in `base`, removed with its files when the
// object goes. Inside the private folder it is "run-<pid>-<random>"; when the private folder
// cannot be used (a link or another user's folder planted there), it is an owner-only folder
// "quenlide-run-<pid>-<random>" in `base` instead, so nothing is written through a link. Either
// is held for the object's life by a lock file in it; the kernel releases the lock when the
// process ends, however it ends, so another instance can tell a folder whose owner is gone.
class RunFolder {
public:
    explicit RunFolder(const QString &base);
    // An ended instance's run folder in `base`, taken over with its lock.
    RunFolder(const QString &base, const QString &takenFolder, std::unique_ptr<QLockFile> lock);
    ~RunFolder();
    RunFolder(const RunFolder &) = delete;
    RunFolder &operator=(const RunFolder &) = delete;

    QString base() const { return m_base; }
    // The folder work files go into; "" when none could be had.
    QString path() const;
    // Why there is no folder: the system's error number, 0 when it is not known.
    int error() const { return m_error; }
    // Leaves the folder and what is in it when the object goes, for the next start to offer.
    void keep();

private:
    QString m_base;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<QLockFile> m_lock;
    QString m_takenFolder;
    bool m_kept = false;
    int m_error = 0;
};

// An ended instance's run whose finished results are yet to be shown: its folder, taken over,
// and its record. No folder when there is none.
struct UnshownRun {
    std::unique_ptr<RunFolder> folder;
    RunRecord record;
};
// Takes over the first run folder in `base` that an ended instance left with finished
// results to offer; folders left with nothing to offer are removed on the way. An instance that
// takes one holds its lock, so no other offers it too.
UnshownRun claimUnshownRun(const QString &base);
