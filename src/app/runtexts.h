#pragma once

#include <QString>

struct BatchProgress;
struct BatchReport;
struct RunRecord;

// The texts the main window shows of a run: under the progress bar, in its boxes' details, and
// in the question about what an ended instance could not show.

// "File 3 of 12, 40 %, about 5 minutes left"; the parts not known are left out.
QString progressDetail(const BatchProgress &progress);
// One line per source that failed or was converted only in part, its path and why, and where
// the log is.
QString failureDetails(const BatchReport &report);
// "Quenlide ended before it could show 3 converted videos (of 4 files, started today at
// 10:15). Show them now?"
QString unshownResultsQuestion(const RunRecord &record);
