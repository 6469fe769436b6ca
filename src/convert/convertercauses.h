#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

// Whether a line of the converter's (trimmed) tells nothing of why it failed: the headings of
// its report, its closing lines ("Conversion failed!", "Error marking filters as finished"), its
// statistics, and the notices it prints on every run. Of these, only a heading (which may name a
// file called like a cause) may name a known cause.
bool converterLineExplainsNothing(QByteArrayView line);
// Why the converter failed, in plain, translated words, from its last meaningful `messages`
// (oldest first): the cause of the newest one it knows (the plain "Invalid data found when
// processing input" only when it knows no other), followed by that line in brackets for support:
// "the file holds no picture or sound (Cannot determine format of input stream 0:0 after EOF)". A
// line it does not know comes as it is; either without the "[demuxer @ 0x...] " tag and a leading
// "<sourcePath>: ". "" when every line explains nothing.
QString converterFailureCause(const QList<QByteArray> &messages, const QString &sourcePath);
