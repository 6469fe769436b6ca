#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// What the converter writes on its standard error, read as it comes: the source's duration from
// its header ("Duration: 00:20:00.00, ..."), the position from its progress lines ("frame= ...
// time=00:08:00.00 ..."), its last message, and a copy for the log. However much it prints, only
// the beginning and the end of it are kept, so memory stays bounded.
class ConverterOutput {
public:
    // Bytes kept of the beginning (the header, an early error) and as many of the end.
    static constexpr qsizetype kKeptBytes = 16 * 1024;
    // A line longer than this is cut there; the rest of it counts towards the total only.
    static constexpr qsizetype kLongestLine = 4096;

    void clear();
    void append(QByteArrayView chunk);

    // How much of the source is done, 0 to 1; -1 while its duration or the position is unknown.
    double fraction() const;
    // The last line that is neither progress nor the converter's closing "Conversion failed!",
    // without the "[demuxer @ 0x...] " tag it may begin with, nor a leading "<sourcePath>: "
    // (the path is shown beside the cause anyway); "" when there is none.
    QString lastMessage(const QString &sourcePath) const;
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
    QByteArray m_line; // the line being read, up to kLongestLine
    QByteArray m_lastMessage;
    double m_duration = -1; // seconds
    double m_position = -1;
};

// The seconds a "[-]HH:MM:SS[.fraction]" time stands for (hours may run past 99); -1 for "N/A"
// or anything else.
double converterTimeSeconds(QByteArrayView text);
