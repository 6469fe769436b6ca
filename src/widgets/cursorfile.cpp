#include "widgets/cursorfile.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPixmap>
#include <QSaveFile>
#include <QtEndian>

// A cursor file is an icon file of another type whose first directory entry keeps the hotspot
// where an icon keeps its colour planes and bit count. Qt's icon plugin reads and writes the
// pictures; only those header fields are handled here.
namespace {

constexpr int kTypeOffset = 2;
constexpr int kCountOffset = 4;
constexpr int kHotspotOffset = 6 + 4;
constexpr int kHeaderSize = 6 + 16; // the directory header and its first entry
constexpr quint16 kTypeCursor = 2;
constexpr int kMaxSide = 256;
// A 256 x 256 cursor takes a few hundred kilobytes; a damaged size field must not make the
// reader allocate more.
constexpr int kAllocationLimitMb = 4;

quint16 u16At(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<quint16>(bytes.constData() + offset);
}

} // namespace

bool writeCursorFile(const QString &path, const QImage &image, QPoint hotspot)
{
    if (image.isNull() || image.width() > kMaxSide || image.height() > kMaxSide ||
        !image.rect().contains(hotspot))
        return false;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!QImageWriter(&buffer, "ico").write(image) || bytes.size() < kHeaderSize)
        return false;
    qToLittleEndian<quint16>(kTypeCursor, bytes.data() + kTypeOffset);
    qToLittleEndian<quint16>(quint16(hotspot.x()), bytes.data() + kHotspotOffset);
    qToLittleEndian<quint16>(quint16(hotspot.y()), bytes.data() + kHotspotOffset + 2);

    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

std::optional<CursorImage> readCursorImage(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray header = file.read(kHeaderSize);
    if (header.size() < kHeaderSize || u16At(header, 0) != 0 ||
        u16At(header, kTypeOffset) != kTypeCursor || u16At(header, kCountOffset) == 0 ||
        !file.seek(0))
        return std::nullopt;
    QImageReader reader(&file, "ico");
    reader.setAllocationLimit(kAllocationLimitMb);
    const QImage image = reader.read();
    if (image.isNull() || image.width() > kMaxSide || image.height() > kMaxSide)
        return std::nullopt;
    // A hotspot off the picture is a damaged file, not a reason to refuse the pointer.
    const QPoint hotspot(qMin<int>(u16At(header, kHotspotOffset), image.width() - 1),
                         qMin<int>(u16At(header, kHotspotOffset + 2), image.height() - 1));
    return CursorImage{image, hotspot};
}

std::optional<QCursor> loadCursorFile(const QString &path)
{
    const std::optional<CursorImage> cursor = readCursorImage(path);
    if (!cursor)
        return std::nullopt;
    const QPixmap pixmap = QPixmap::fromImage(cursor->image);
    if (pixmap.isNull())
        return std::nullopt;
    return QCursor(pixmap, cursor->hotspot.x(), cursor->hotspot.y());
}
