#pragma once

// ASF headers made to order, for the sources of the tests.

#include <QByteArray>
#include <QtEndian>

inline QByteArray guid(std::initializer_list<uchar> bytes)
{
    QByteArray out;
    for (const uchar b : bytes)
        out.append(char(b));
    return out;
}

inline const QByteArray kHeaderGuid = guid({0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11, 0xA6,
                                            0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C});
inline const QByteArray kFilePropertiesGuid =
    guid({0xA1, 0xDC, 0xAB, 0x8C, 0x47, 0xA9, 0xCF, 0x11, 0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20, 0x53,
          0x65});
inline const QByteArray kOtherGuid = QByteArray(16, '\x5a');

template <typename T> inline QByteArray le(T value)
{
    QByteArray out(sizeof(T), Qt::Uninitialized);
    qToLittleEndian(value, out.data());
    return out;
}

// The values of an ffmpeg-made five-second WMV: 247325 bytes, play duration 8.146 s of which
// 3.1 s preroll, seekable.
struct AsfFields {
    quint64 fileSize = 247325;
    quint64 play = 81460000;
    quint64 preroll = 3100;
    quint32 flags = 2;
    qint64 propertiesSize = 104;    // as the object's size field says
    qsizetype otherObjectBytes = 0; // an object before it, of this many bytes (with its head)
    qint64 otherObjectSize = -1;    // what that object's size field says; -1: its length
    qint64 headerSize = -1;         // what the header object's size field says; -1: its length
};

// A header as the ASF format lays it out, and the beginning of the data object.
inline QByteArray asfHeader(const AsfFields &fields)
{
    QByteArray children;
    if (fields.otherObjectBytes > 0) {
        children += kOtherGuid + le<quint64>(fields.otherObjectSize >= 0
                                                 ? quint64(fields.otherObjectSize)
                                                 : quint64(fields.otherObjectBytes));
        children += QByteArray(fields.otherObjectBytes - 24, '\0');
    }
    QByteArray properties = kFilePropertiesGuid + le<quint64>(quint64(fields.propertiesSize)) +
                            QByteArray(16, '\x11') + le<quint64>(fields.fileSize) + le<quint64>(0) +
                            le<quint64>(77) + le<quint64>(fields.play) + le<quint64>(50460000) +
                            le<quint64>(fields.preroll) + le<quint32>(fields.flags) +
                            le<quint32>(3200) + le<quint32>(3200) + le<quint32>(328000);
    properties.truncate(qsizetype(fields.propertiesSize));
    children += properties;
    const quint64 headerSize =
        fields.headerSize >= 0 ? quint64(fields.headerSize) : quint64(30 + children.size());
    return kHeaderGuid + le<quint64>(headerSize) + le<quint32>(fields.otherObjectBytes ? 2 : 1) +
           "\x01\x02" + children + guid({0x36, 0x26, 0xB2, 0x75}) + QByteArray(46, '\0');
}
