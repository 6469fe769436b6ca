#pragma once

#include <QByteArrayView>
#include <QtGlobal>

// What a source's own header says of the whole file, to compare with what was converted: an
// interrupted download keeps the header of the complete file. -1: not declared.
struct DeclaredSource {
    qint64 fileSize = -1;        // bytes
    double durationSeconds = -1; // play time, without the preroll
};

// Bytes of a file's beginning read for its header; an ASF header is a few kilobytes.
inline constexpr qsizetype kDeclaredHeaderBytes = 64 * 1024;

// What the ASF header (WMV, WMA) at the start of `head` declares; nothing for any other file, a
// header damaged or cut short, or a broadcast (streamed) file, whose header leaves both open.
DeclaredSource declaredSourceOf(QByteArrayView head);
// The same for the open file `fd`, read with pread from its start: the descriptor's offset stays
// where it is, since the same descriptor is in use elsewhere. Nothing when it cannot be read.
DeclaredSource readDeclaredSource(int fd);
