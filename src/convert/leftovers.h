#pragma once

#include <QString>

// The reclaim of what instances of this program that no longer run left in the work folder
// base: their run folders and the work files of earlier versions.

// The name instances of this program run under, as the system lists processes: this
// process's own.
QString ownProgramName();

// Removes what instances of the program `programName` that no longer run left in `base`:
// each run folder (in the private folder, or a fallback one in `base`) whose lock is stale, or
// that has no lock while the process its name gives has ended or started only after the
// folder was made, unless it holds finished results yet to be offered. What names no owner (work
// files loose in the private folder, fallback folders without a lock, folders left half-made by
// earlier versions) goes only while no other process of this user runs the program. A folder
// whose lock is held belongs to a running instance and is left alone; links are neither followed
// nor taken for folders, and a private folder that is not this user's own is not entered.
void reclaimLeftovers(const QString &base, const QString &programName = ownProgramName());

// The same, off the calling thread, so the window never waits for a slow temp folder.
void reclaimLeftoversInBackground(const QString &base);
