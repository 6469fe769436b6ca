#pragma once

#include "util/conversionstate.h"

#include <QList>
#include <QString>
#include <algorithm>
#include <utility>

// What became of one source of a run.
struct FileOutcome {
    QString sourcePath;
    QString displayName; // the result's name in the list and in the output folder
    QString workPath;    // the result; "" when the source yielded none
    QString cause;       // why it yielded none, in plain words
    // For a result that holds less than the source declares ("converted 0:43 of 1:51"): the
    // result is kept, since it is all the source holds, but the user is told. "" when whole.
    QString shortfall;
    static FileOutcome failure(QString sourcePath, QString cause)
    {
        FileOutcome outcome;
        outcome.sourcePath = std::move(sourcePath);
        outcome.cause = std::move(cause);
        return outcome;
    }
    bool converted() const { return !workPath.isEmpty(); }
    bool convertedInPart() const { return converted() && !shortfall.isEmpty(); }
    // What its row shows: converted, converted only in part or not converted, with the
    // shortfall or the cause as the note.
    ConversionState state() const
    {
        return convertedInPart() ? ConversionState::ConvertedInPart
               : converted()     ? ConversionState::Converted
                                 : ConversionState::NotConverted;
    }
    QString note() const { return converted() ? shortfall : cause; }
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
    int convertedInPart() const
    {
        return int(std::count_if(files.begin(), files.end(),
                                 [](const FileOutcome &file) { return file.convertedInPart(); }));
    }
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
    int files = 0;           // the run's files: done, under way and waiting
    double fraction = -1;    // of the file under way, 0 to 1; -1 when the converter tells none
    qint64 secondsLeft = -1; // of the whole run; -1 until it can be estimated
};
