#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <memory>
#include <sys/stat.h>

class QLockFile;

// How the run folders lie in the work folder base, and how an ended instance's run folder is
// taken over: what a run folder, the claim of an unshown run and the reclaim of leftovers share.
// A run folder is "run-<pid>-<random>" in the private folder "quenlide-<uid>", or
// "quenlide-run-<pid>-<random>" beside it where the private folder cannot be used; a lock file
// in it tells whether its instance still runs.

inline const QLatin1String kFolderPrefix("quenlide-");
inline const QLatin1String kRunPrefix("run-");

// `base` without trailing "/"; the root gives "".
QString basePrefix(const QString &base);
// The private folder's path in the base `prefix` (basePrefix()).
QString privateFolderIn(const QString &prefix);

// A real folder (lstat: a link is judged as a link) owned by this user.
bool isOwnFolder(const QString &path, struct stat *info);
// The same, closed to everybody else: the only private folder that is entered.
bool isOwnClosedFolder(const QString &path);

// The process id in a run folder's name "run-<pid>-<random>"; 0 when it holds none.
qint64 makerOf(QStringView name);

// A lock that keeps its holder's folder for as long as the holder lives: never stale by age.
std::unique_ptr<QLockFile> lockOf(const QString &folder);

// Removes `folder` with everything in it but what `kept` names (its lock, held meanwhile).
// Links are removed, never followed.
void emptyFolder(const QString &folder, const QStringList &kept = {});

// The lock of the run folder `candidate`, made by process `maker`, taken once its instance has
// ended; none while it runs. `patienceMs`: how long to wait for another instance that examines
// the folder at the same moment.
std::unique_ptr<QLockFile> takeEndedRunFolder(const QString &candidate, qint64 maker,
                                              int patienceMs = 0);

// Removes a run folder whose lock `lock` holds; QLockFile removes its own file.
void removeTakenRunFolder(const QString &folder, std::unique_ptr<QLockFile> lock);

// The run folders in the base `prefix`: in the private folder, and fallback ones beside it.
QStringList runFolderCandidates(const QString &prefix);
