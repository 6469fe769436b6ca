#pragma once

#include <QByteArray>
#include <QString>
#include <sys/stat.h>

// How much of a source's beginning is read to judge whether it may be a video.
inline constexpr int kSourceHeadBytes = 4096;
// Whether these first bytes of a file read as plain text: no byte below 0x20 other than tab,
// line feed, form feed and carriage return. Every video container has such bytes in its
// header; text (a playlist, a session description) has none.
bool looksLikeText(const QByteArray &head);
// A source opened once, both to judge it and to name it in the converter's confinement: a file
// put in its place after the check is then out of the converter's reach.
class OpenedSource {
public:
    explicit OpenedSource(const QString &sourcePath);
    ~OpenedSource();
    OpenedSource(const OpenedSource &) = delete;
    OpenedSource &operator=(const OpenedSource &) = delete;

    // The open file; -1 when it could not be opened or is no ordinary file.
    int fd() const { return m_fd; }
    // Whether it may be handed to the converter. An empty file, one whose beginning is plain
    // text, and anything but an ordinary file (a pipe, a device) are no video: the converter
    // would follow what a playlist names, local files or network addresses alike. A source that
    // cannot be looked at is left to the converter, which fails on it.
    bool mayBeVideo() const { return m_refusal == Refusal::None; }
    enum class Refusal { None, NotAFile, Empty, Text };
    Refusal refusal() const { return m_refusal; }
    // Why it is no video, in the words a row shows: "the file is empty" and the like.
    QString refusalText() const;
    // Whether the source is still what was checked: the same file under its name (a file
    // renamed over it is not), neither rewritten nor changed since (size and modification time
    // of the file the descriptor holds). A change of its metadata alone (tags, permissions)
    // leaves what the converter read as it was. A source that was not there at the check is
    // unchanged only while it is still not there.
    bool unchanged() const;
    // Its size at the check; -1 when it was not there.
    qint64 size() const { return m_found ? qint64(m_checked.st_size) : -1; }

private:
    QByteArray m_path;
    int m_fd = -1;
    int m_writeWatch =
        -1; // an inotify descriptor told of every write to the file and every move of it
    mutable bool m_written = false;
    Refusal m_refusal = Refusal::None;
    bool m_found = false;
    struct stat m_checked {}; // the file at the check
};
