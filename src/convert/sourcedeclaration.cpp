#include "convert/sourcedeclaration.h"

#include <QByteArray>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <unistd.h>

namespace {

// The ASF layout (Advanced Systems Format 1.2, sections 3.1 and 3.2).
constexpr uchar kHeaderGuid[16] = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                   0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
constexpr uchar kFilePropertiesGuid[16] = {0xA1, 0xDC, 0xAB, 0x8C, 0x47, 0xA9, 0xCF, 0x11,
                                           0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
constexpr qsizetype kObjectHead = 24;       // GUID, 64-bit size
constexpr qsizetype kHeaderObjectHead = 30; // and 32-bit object count, 2 reserved bytes
constexpr qsizetype kFilePropertiesSize = 104;
constexpr quint32 kBroadcastFlag = 0x1;
constexpr quint64 kTicksPerSecond = 10'000'000; // play duration in 100 ns
constexpr quint64 kTicksPerMs = 10'000;         // preroll in milliseconds

quint64 le64(QByteArrayView bytes, qsizetype at)
{
    return qFromLittleEndian<quint64>(bytes.data() + at);
}

quint32 le32(QByteArrayView bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.data() + at);
}

bool isGuid(QByteArrayView bytes, qsizetype at, const uchar (&guid)[16])
{
    return std::memcmp(bytes.data() + at, guid, sizeof guid) == 0;
}

// The File Properties Object, whole: its size and play duration, unless it is a broadcast's,
// whose values the format calls invalid. A value no file can have declares nothing.
DeclaredSource filePropertiesOf(QByteArrayView object, quint64 headerSize)
{
    if (object.size() < kFilePropertiesSize)
        return {};
    const quint64 fileSize = le64(object, 40);
    const quint64 play = le64(object, 64);
    const quint64 preroll = le64(object, 80);
    if (le32(object, 88) & kBroadcastFlag)
        return {};
    DeclaredSource declared;
    if (fileSize >= headerSize && fileSize <= quint64(std::numeric_limits<qint64>::max()))
        declared.fileSize = qint64(fileSize);
    // The play duration counts the preroll, which the timestamps start from.
    if (preroll <= play / kTicksPerMs && play - preroll * kTicksPerMs > 0)
        declared.durationSeconds = double(play - preroll * kTicksPerMs) / double(kTicksPerSecond);
    return declared;
}

} // namespace

DeclaredSource declaredSourceOf(QByteArrayView head)
{
    // The Header Object comes first in every ASF file; its children follow its fixed part.
    if (head.size() < kHeaderObjectHead || !isGuid(head, 0, kHeaderGuid))
        return {};
    const quint64 headerSize = le64(head, 16);
    const quint32 objects = le32(head, 24);
    if (headerSize < quint64(kHeaderObjectHead))
        return {};
    // Within the header object, and within what was read.
    const qsizetype end = qsizetype(std::min(headerSize, quint64(head.size())));
    qsizetype at = kHeaderObjectHead;
    for (quint32 i = 0; i < objects && end - at >= kObjectHead; ++i) {
        const quint64 size = le64(head, at + 16);
        if (size < quint64(kObjectHead) || size > quint64(end - at))
            return {};
        if (isGuid(head, at, kFilePropertiesGuid))
            return filePropertiesOf(head.sliced(at, qsizetype(size)), headerSize);
        at += qsizetype(size);
    }
    return {};
}

DeclaredSource readDeclaredSource(int fd)
{
    // pread, not read: the descriptor's offset is shared with whoever else uses it.
    QByteArray head(kDeclaredHeaderBytes, Qt::Uninitialized);
    qsizetype got = 0;
    while (got < head.size()) {
        const ssize_t n = ::pread(fd, head.data() + got, size_t(head.size() - got), off_t(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return {};
        if (n == 0)
            break;
        got += n;
    }
    return declaredSourceOf(QByteArrayView(head).first(got));
}
