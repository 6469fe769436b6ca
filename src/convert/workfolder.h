#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <memory>

class QLockFile;
class QTemporaryDir;

// The folder named by the environment variable "temp" (the name compared without regard to
// case) when it is set and not empty, otherwise the system's temporary folder.
QString
workFolderBase(const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());

// "quenlide-<uid>" inside `base`, created owner-only, when it is a real folder (not a link)
// owned by this user that nobody else can enter; "" otherwise.
QString privateWorkFolder(const QString &base);

// This program run's own folder for work files in `base`, removed with its files when the
// object goes. Inside the private folder it is "run-<pid>-<random>", held for the object's life
// by a lock file in it; the kernel releases the lock when the process ends, however it ends,
// so another instance can tell a folder whose owner is gone. When the private folder cannot be
// used (a link or another user's folder planted there), a fresh owner-only folder
// "quenlide-<random>" in `base` is the work area instead, so nothing is written through a link.
class WorkArea {
public:
    explicit WorkArea(const QString &base);
    ~WorkArea();
    WorkArea(const WorkArea &) = delete;
    WorkArea &operator=(const WorkArea &) = delete;

    QString base() const { return m_base; }
    // The folder work files go into; "" when none could be had.
    QString path() const;

private:
    QString m_base;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<QLockFile> m_lock;
};

// Removes what instances that no longer run left in `privateFolder`: each "run-..." folder
// whose lock is stale, or that has no lock while the process its name gives has ended. A
// folder whose lock is held belongs to a running instance and is left alone; links are neither
// followed nor taken for folders.
void reclaimLeftovers(const QString &privateFolder);
