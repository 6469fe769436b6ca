#include "widgets/cursorfile.h"

#include <QByteArray>
#include <QFile>
#include <QPixmap>
#include <QSaveFile>

namespace {

constexpr int kMaxCursorSide = 256;
// A 256 x 256 32-bit cursor is about 270 KiB; anything far beyond that is not a cursor.
constexpr qint64 kMaxFileSize = 4 * 1024 * 1024;
constexpr int kDirHeaderSize = 6;
constexpr int kDirEntrySize = 16;
constexpr int kInfoHeaderSize = 40;
constexpr int kTypeCursor = 2;

void putU8(QByteArray &out, quint8 v)
{
    out.append(char(v));
}

void putU16(QByteArray &out, quint16 v)
{
    out.append(char(v & 0xff));
    out.append(char(v >> 8));
}

void putU32(QByteArray &out, quint32 v)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.append(char((v >> shift) & 0xff));
}

// Bounds-checked little-endian reads over a byte range; every access goes through here.
class Reader {
public:
    explicit Reader(QByteArrayView data) : m_data(data) {}

    qsizetype size() const { return m_data.size(); }
    bool has(qint64 offset, qint64 length) const
    {
        return offset >= 0 && length >= 0 && offset <= m_data.size() &&
               length <= m_data.size() - offset;
    }
    quint8 u8(qint64 offset) const { return quint8(m_data[offset]); }
    quint16 u16(qint64 offset) const { return quint16(u8(offset) | (u8(offset + 1) << 8)); }
    quint32 u32(qint64 offset) const
    {
        return quint32(u16(offset)) | (quint32(u16(offset + 2)) << 16);
    }
    qint32 i32(qint64 offset) const { return qint32(u32(offset)); }
    QByteArrayView mid(qint64 offset, qint64 length) const { return m_data.sliced(offset, length); }

private:
    QByteArrayView m_data;
};

bool isPng(QByteArrayView payload)
{
    static const char signature[] = "\x89PNG\r\n\x1a\n";
    return payload.size() >= 8 && payload.first(8) == QByteArrayView(signature, 8);
}

QImage decodePng(QByteArrayView payload)
{
    // Check the claimed size before handing the data to the PNG decoder, so a tiny file cannot
    // make it allocate a huge picture.
    if (payload.size() < 24 || payload.sliced(12, 4) != "IHDR")
        return {};
    auto be32 = [&](int offset) {
        return (quint32(quint8(payload[offset])) << 24) |
               (quint32(quint8(payload[offset + 1])) << 16) |
               (quint32(quint8(payload[offset + 2])) << 8) | quint32(quint8(payload[offset + 3]));
    };
    const quint32 width = be32(16);
    const quint32 height = be32(20);
    if (width < 1 || width > kMaxCursorSide || height < 1 || height > kMaxCursorSide)
        return {};
    QImage image = QImage::fromData(payload, "PNG");
    return image.isNull() ? QImage() : image.convertToFormat(QImage::Format_ARGB32);
}

QImage decodeDib(const Reader &dib)
{
    if (!dib.has(0, kInfoHeaderSize))
        return {};
    const quint32 headerSize = dib.u32(0);
    const qint32 width = dib.i32(4);
    const qint32 doubledHeight = dib.i32(8);
    const quint16 bitCount = dib.u16(14);
    const quint32 compression = dib.u32(16);
    const quint32 coloursUsed = dib.u32(32);

    if (headerSize < kInfoHeaderSize || !dib.has(0, headerSize))
        return {};
    // Icons and cursors store bottom-up images with the AND mask counted in the height.
    const qint32 height = doubledHeight / 2;
    if (width < 1 || width > kMaxCursorSide || height < 1 || height > kMaxCursorSide)
        return {};
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32)
        return {};
    constexpr quint32 kBiRgb = 0;
    constexpr quint32 kBiBitfields = 3;
    if (compression != kBiRgb && !(compression == kBiBitfields && bitCount == 32))
        return {};

    qint64 offset = headerSize;
    if (compression == kBiBitfields && headerSize == kInfoHeaderSize)
        offset += 12; // the three colour masks follow a plain info header

    QList<QRgb> palette;
    if (bitCount <= 8) {
        const quint32 maxColours = 1u << bitCount;
        const quint32 colours = coloursUsed == 0 ? maxColours : coloursUsed;
        if (colours > maxColours || !dib.has(offset, qint64(colours) * 4))
            return {};
        for (quint32 i = 0; i < colours; ++i) {
            const qint64 at = offset + qint64(i) * 4;
            palette.append(qRgb(dib.u8(at + 2), dib.u8(at + 1), dib.u8(at)));
        }
        offset += qint64(colours) * 4;
    }

    const qint64 xorStride = ((qint64(width) * bitCount + 31) / 32) * 4;
    const qint64 andStride = ((qint64(width) + 31) / 32) * 4;
    const qint64 xorOffset = offset;
    const qint64 andOffset = xorOffset + xorStride * height;
    if (!dib.has(xorOffset, xorStride * height))
        return {};
    // Some writers leave the mask off 32-bit images, whose alpha channel says it all.
    const bool hasMask = dib.has(andOffset, andStride * height);
    if (!hasMask && bitCount != 32)
        return {};

    QImage image(width, height, QImage::Format_ARGB32);
    if (image.isNull())
        return {};
    bool anyAlpha = false;
    for (int y = 0; y < height; ++y) {
        const qint64 row = xorOffset + xorStride * (height - 1 - y);
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            QRgb pixel = 0;
            switch (bitCount) {
            case 32: {
                const qint64 at = row + qint64(x) * 4;
                pixel = qRgba(dib.u8(at + 2), dib.u8(at + 1), dib.u8(at), dib.u8(at + 3));
                anyAlpha = anyAlpha || qAlpha(pixel) != 0;
                break;
            }
            case 24: {
                const qint64 at = row + qint64(x) * 3;
                pixel = qRgb(dib.u8(at + 2), dib.u8(at + 1), dib.u8(at));
                break;
            }
            default: {
                const qint64 bit = qint64(x) * bitCount;
                const quint8 byte = dib.u8(row + bit / 8);
                const int shift = 8 - bitCount - int(bit % 8);
                const int index = (byte >> shift) & ((1 << bitCount) - 1);
                pixel = index < palette.size() ? palette[index] : qRgb(0, 0, 0);
                break;
            }
            }
            line[x] = pixel;
        }
    }

    // Without real alpha (older 32-bit writers leave it zero), the AND mask decides.
    const bool useMask = hasMask && (bitCount != 32 || !anyAlpha);
    if (useMask) {
        for (int y = 0; y < height; ++y) {
            const qint64 row = andOffset + andStride * (height - 1 - y);
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < width; ++x) {
                const bool transparent = (dib.u8(row + x / 8) >> (7 - x % 8)) & 1;
                line[x] = transparent ? qRgba(0, 0, 0, 0) : (line[x] | 0xff000000u);
            }
        }
    }
    return image;
}

} // namespace

bool writeCursorFile(const QString &path, const QImage &image, QPoint hotspot)
{
    if (image.isNull() || image.width() > kMaxCursorSide || image.height() > kMaxCursorSide)
        return false;
    if (!image.rect().contains(hotspot))
        return false;

    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    const int width = argb.width();
    const int height = argb.height();
    const quint32 xorSize = quint32(width) * quint32(height) * 4;
    const quint32 andStride = ((quint32(width) + 31) / 32) * 4;
    const quint32 andSize = andStride * quint32(height);
    const quint32 dibSize = kInfoHeaderSize + xorSize + andSize;

    QByteArray out;
    out.reserve(kDirHeaderSize + kDirEntrySize + int(dibSize));
    putU16(out, 0);
    putU16(out, kTypeCursor);
    putU16(out, 1);

    // In cursor files the entry's planes and bit-count fields hold the hotspot.
    putU8(out, quint8(width == kMaxCursorSide ? 0 : width));
    putU8(out, quint8(height == kMaxCursorSide ? 0 : height));
    putU8(out, 0);
    putU8(out, 0);
    putU16(out, quint16(hotspot.x()));
    putU16(out, quint16(hotspot.y()));
    putU32(out, dibSize);
    putU32(out, kDirHeaderSize + kDirEntrySize);

    putU32(out, kInfoHeaderSize);
    putU32(out, quint32(width));
    putU32(out, quint32(height * 2));
    putU16(out, 1);  // planes
    putU16(out, 32); // bits per pixel
    putU32(out, 0);  // BI_RGB
    putU32(out, xorSize + andSize);
    putU32(out, 0);
    putU32(out, 0);
    putU32(out, 0);
    putU32(out, 0);

    // Rows go bottom-up. Fully transparent pixels are written black so that renderers which
    // only use the AND mask leave the screen untouched there.
    for (int y = height - 1; y >= 0; --y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = qAlpha(line[x]) == 0 ? 0 : line[x];
            putU8(out, quint8(qBlue(pixel)));
            putU8(out, quint8(qGreen(pixel)));
            putU8(out, quint8(qRed(pixel)));
            putU8(out, quint8(qAlpha(pixel)));
        }
    }
    for (int y = height - 1; y >= 0; --y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        QByteArray mask(int(andStride), '\0');
        for (int x = 0; x < width; ++x) {
            if (qAlpha(line[x]) == 0)
                mask[x / 8] = char(quint8(mask[x / 8]) | (0x80 >> (x % 8)));
        }
        out.append(mask);
    }

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(out) != out.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

std::optional<CursorImage> readCursorImage(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 fileSize = file.size();
    if (fileSize < kDirHeaderSize + kDirEntrySize || fileSize > kMaxFileSize)
        return std::nullopt;
    const QByteArray data = file.readAll();
    if (data.size() != fileSize)
        return std::nullopt;

    const Reader reader(data);
    if (reader.u16(0) != 0 || reader.u16(2) != kTypeCursor)
        return std::nullopt;
    const quint16 count = reader.u16(4);
    if (count < 1 || !reader.has(kDirHeaderSize, qint64(count) * kDirEntrySize))
        return std::nullopt;

    const qint64 entry = kDirHeaderSize;
    const QPoint hotspot(reader.u16(entry + 4), reader.u16(entry + 6));
    const qint64 payloadSize = reader.u32(entry + 8);
    const qint64 payloadOffset = reader.u32(entry + 12);
    if (!reader.has(payloadOffset, payloadSize))
        return std::nullopt;
    const QByteArrayView payload = reader.mid(payloadOffset, payloadSize);

    QImage image = isPng(payload) ? decodePng(payload) : decodeDib(Reader(payload));
    if (image.isNull())
        return std::nullopt;
    // A hotspot off the picture is a damaged file, not a reason to refuse the pointer.
    const QPoint clamped(qBound(0, hotspot.x(), image.width() - 1),
                         qBound(0, hotspot.y(), image.height() - 1));
    return CursorImage{image, clamped};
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
