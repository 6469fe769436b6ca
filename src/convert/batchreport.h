#pragma once

#include <QList>
#include <QString>
#include <algorithm>

// What became of one source of a run.
struct FileOutcome {
    QString sourcePath;
    QString displayName; // the result's name in the list and in the output folder
    QString workPath;    // the result; "" when the source yielded none
    QString cause;       // why it yielded none, in plain words
    bool converted() const { return !workPath.isEmpty(); }
};

// The whole of a run, every source it took in the order it took them.
struct BatchReport {
    QList<FileOutcome> files;
    QString logPath; // the log of this run; "" when it could not be written

    int converted() const
    {
        return int(std::count_if(files.begin(), files.end(),
                                 [](const FileOutcome &file) { return file.converted(); }));
    }
    int failed() const { return int(files.size()) - converted(); }
    QString firstWorkPath() const
    {
        const auto first = std::find_if(files.begin(), files.end(),
                                        [](const FileOutcome &file) { return file.converted(); });
        return first == files.end() ? QString() : first->workPath;
    }
};

// Where a run stands, for a display of the work within a file.
struct BatchProgress {
    int file = 0;            // the file under way, from 1
    int files = 0;           // the rows of the list
    double fraction = -1;    // of the file under way, 0 to 1; -1 when the converter tells none
    qint64 secondsLeft = -1; // of the whole run; -1 until it can be estimated
};
