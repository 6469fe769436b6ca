#pragma once

#include <QProcessEnvironment>
#include <QString>

// The folder named by the environment variable "temp" (the name compared without regard to
// case) when it is set and not empty, otherwise the system's temporary folder.
QString
workFolderBase(const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());

// The folder the converter writes into: "quenlide-<uid>" inside `base`, created owner-only and
// used only when it is a real folder (not a link) owned by this user that nobody else can
// enter. Otherwise a fresh folder with a unique name is made in `base`, also owner-only; so a
// link planted by another user is never written through. "" when neither can be had.
QString privateWorkFolder(const QString &base);

// This program run's own folder for work files, made on first use for one base folder. Inside
// the private folder "quenlide-<uid>" it is "run-<pid>-<random>", held for the life of the
// object by a lock on its "lock" file; the kernel releases the lock when the process ends,
// however it ends, so another instance can tell a folder whose owner is gone. When the private
// folder could not be used, the fallback folder made instead is the work area itself. The work
// area and its files are removed when the object goes.
class WorkArea {
public:
    explicit WorkArea(const QString &base);
    ~WorkArea();
    WorkArea(const WorkArea &) = delete;
    WorkArea &operator=(const WorkArea &) = delete;

    QString base() const { return m_base; }
    // The folder work files go into; "" when none could be had.
    QString path() const { return m_path; }

private:
    QString m_base;
    QString m_path;
    int m_lockFd = -1;
};

// Removes what instances that no longer run left in `privateFolder`: each "run-..." folder
// whose lock can be taken. A folder whose lock is held belongs to a running instance and is
// left alone.
void reclaimLeftovers(const QString &privateFolder);

// Removes the ordinary files in `folder`, then the folder once it is empty. Only a real folder
// owned by this user is emptied; links are never followed, and neither links nor subfolders in
// it are removed. True when the folder is gone.
bool removeWorkFolder(const QString &folder);
