#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

// What the converter writes on its standard error, read as it comes: the source's duration from
// its header ("Duration: 00:20:00.00, ..."), the position from its progress lines ("frame= ...
// time=00:08:00.00 ..."), its last few messages, and a copy for the log. However much it prints,
// only the beginning and the end of it are kept, so memory stays bounded.
class ConverterOutput {
public:
    // Bytes kept of the beginning (the header, an early error) and as many of the end.
    static constexpr qsizetype kKeptBytes = 16 * 1024;
    // A line longer than this is cut there; the rest of it counts towards the total only.
    static constexpr qsizetype kLongestLine = 4096;
    // Messages kept: the one that tells why it failed may come a few lines before its end.
    static constexpr qsizetype kKeptMessages = 8;

    void clear();
    void append(QByteArrayView chunk);

    // How much of the source is done, 0 to 1; -1 while its duration or the position is unknown.
    double fraction() const;
    // The first input's duration as its "Duration:" line declares it, in seconds; -1 for "N/A"
    // and for a duration the converter says it estimated from the bit rate, which is no
    // declaration to hold a result against.
    double declaredDuration() const { return m_durationEstimated ? -1 : m_duration; }
    // The position of the last progress line, in seconds: how much was converted; -1 before any.
    double reachedSeconds() const { return m_position; }
    // Why the converter failed, from its last messages, in plain words with its own line in
    // brackets (see converterFailureCause); "" when it said nothing that explains it.
    QString failureCause(const QString &sourcePath) const;
    // What was kept: all of it, or its beginning and its end with a line between them telling
    // how many bytes were left out. Progress lines, which overwrite each other on a terminal,
    // end in line feeds here.
    QByteArray text() const;
    qint64 totalBytes() const { return m_total; }

private:
    void takeLine(QByteArrayView line);

    QByteArray m_head;
    QByteArray m_tail; // grows to twice the kept size before its front is dropped
    qint64 m_total = 0;
    QByteArray m_line;            // the line being read, up to kLongestLine
    QList<QByteArray> m_messages; // the last kKeptMessages, oldest first
    double m_duration = -1;       // seconds
    bool m_durationRead = false;
    bool m_durationEstimated = false;
    double m_position = -1;
};

// The seconds a "[-]HH:MM:SS[.fraction]" time stands for (hours may run past 99); -1 for "N/A"
// or anything else.
double converterTimeSeconds(QByteArrayView text);
