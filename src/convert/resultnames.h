#pragma once

#include <QSet>
#include <QString>

// The source file's name without its last extension, followed by ".mp4".
QString displayNameFor(const QString &sourcePath);

// The names a run's results are shown and saved under: a namesake of an earlier result would
// take its place in the output folder, so each name is given once per run.
class ResultNames {
public:
    // displayNameFor(sourcePath), or when a result already has that name, the first free of
    // "<name> (2).mp4", "<name> (3).mp4" ... Names that differ only in case are the same name:
    // many file systems would merge them into one file.
    QString claim(const QString &sourcePath);
    void clear() { m_taken.clear(); }

private:
    QSet<QString> m_taken; // case-folded
};
