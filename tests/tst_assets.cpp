#include "widgets/appicon.h"
#include "widgets/cursorfile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPixmap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

namespace {

void putU16(QByteArray &out, quint16 v)
{
    out.append(char(v & 0xff));
    out.append(char(v >> 8));
}

void putU32(QByteArray &out, quint32 v)
{
    putU16(out, quint16(v & 0xffff));
    putU16(out, quint16(v >> 16));
}

void setU32(QByteArray &data, int offset, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        data[offset + i] = char((v >> (8 * i)) & 0xff);
}

// Directory header plus one cursor entry pointing at payload, which follows at offset 22.
QByteArray wrapInCursorDir(const QByteArray &payload, int width, int height, QPoint hotspot)
{
    QByteArray out;
    putU16(out, 0);
    putU16(out, 2);
    putU16(out, 1);
    out.append(char(width & 0xff));
    out.append(char(height & 0xff));
    out.append('\0');
    out.append('\0');
    putU16(out, quint16(hotspot.x()));
    putU16(out, quint16(hotspot.y()));
    putU32(out, quint32(payload.size()));
    putU32(out, 22);
    return out + payload;
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Transparent picture with a few marked pixels, one of them half transparent.
QImage sampleCursorImage(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    image.setPixelColor(0, 0, QColor(0, 0, 0));
    image.setPixelColor(size.width() - 1, 0, QColor(255, 0, 0));
    image.setPixelColor(1, size.height() - 1, QColor(0, 0, 255, 128));
    image.setPixelColor(size.width() - 1, size.height() - 1, QColor(255, 255, 255));
    return image;
}

void compareCursorPixels(const QImage &actual, const QImage &expected)
{
    QCOMPARE(actual.size(), expected.size());
    const QImage a = actual.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            const QColor want = expected.pixelColor(x, y);
            const QColor got = a.pixelColor(x, y);
            QVERIFY2(qAbs(got.alpha() - want.alpha()) <= 1,
                     qPrintable(QStringLiteral("alpha at %1,%2").arg(x).arg(y)));
            if (want.alpha() == 0)
                continue;
            QVERIFY2(qAbs(got.red() - want.red()) <= 2 && qAbs(got.green() - want.green()) <= 2 &&
                         qAbs(got.blue() - want.blue()) <= 2,
                     qPrintable(QStringLiteral("colour at %1,%2: %3 instead of %4")
                                    .arg(x)
                                    .arg(y)
                                    .arg(got.name(QColor::HexArgb), want.name(QColor::HexArgb))));
        }
    }
}

} // namespace

class TestAssets : public QObject {
    Q_OBJECT

private slots:
    void cursorRoundTrip_data();
    void cursorRoundTrip();
    void writtenCursorReadableByQt();
    void maskStandsInForMissingAlpha();
    void writeCursorRejectsBadInput_data();
    void writeCursorRejectsBadInput();
    void loadCursorRejectsBadFiles_data();
    void loadCursorRejectsBadFiles();
    void loadsMonochromeCursor();
    void loadsPngCursor();
    void applicationIconSizes_data();
    void applicationIconSizes();
    void applicationIconHasAllSizes();
    void runtimeSamples();
    void runtimePictures();

private:
    QTemporaryDir m_dir;
};

void TestAssets::cursorRoundTrip_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("hotspot");
    QTest::newRow("32x32") << QSize(32, 32) << QPoint(5, 7);
    // Width off a multiple of 32 exercises the padded mask rows.
    QTest::newRow("20x13 corner hotspot") << QSize(20, 13) << QPoint(19, 12);
    // 256 is stored as 0 in the directory entry.
    QTest::newRow("256x256") << QSize(256, 256) << QPoint(0, 255);
}

void TestAssets::cursorRoundTrip()
{
    QFETCH(QSize, size);
    QFETCH(QPoint, hotspot);
    const QString path =
        m_dir.filePath(QStringLiteral("round %1.cur").arg(QTest::currentDataTag()));
    const QImage image = sampleCursorImage(size);

    QVERIFY(writeCursorFile(path, image, hotspot));
    const std::optional<QCursor> cursor = loadCursorFile(path);
    QVERIFY(cursor.has_value());
    QCOMPARE(cursor->hotSpot(), hotspot);
    compareCursorPixels(cursor->pixmap().toImage(), image);
}

// Qt's own icon reader shares no code with ours, so it catches a writer and reader that agree
// on the same mistake.
void TestAssets::writtenCursorReadableByQt()
{
    if (!QImageReader::supportedImageFormats().contains("cur"))
        QSKIP("Qt's ico/cur image plugin is not installed");
    const QString path = m_dir.filePath(QStringLiteral("for-qt.cur"));
    const QImage image = sampleCursorImage(QSize(24, 24));
    QVERIFY(writeCursorFile(path, image, QPoint(3, 4)));

    QImageReader reader(path, "cur");
    const QImage read = reader.read();
    QVERIFY2(!read.isNull(), qPrintable(reader.errorString()));
    compareCursorPixels(read, image);
}

// Some writers leave the alpha bytes zero; then the AND mask alone decides what shows, so it
// must agree with the picture's transparency.
void TestAssets::maskStandsInForMissingAlpha()
{
    const QString path = m_dir.filePath(QStringLiteral("no-alpha.cur"));
    const QSize size(40, 9);
    const QImage image = sampleCursorImage(size);
    QVERIFY(writeCursorFile(path, image, QPoint(0, 0)));
    QByteArray bytes = readBytes(path);
    const int pixels = 22 + 40;
    for (int i = 0; i < size.width() * size.height(); ++i)
        bytes[pixels + i * 4 + 3] = 0;
    QVERIFY(writeBytes(path, bytes));

    const std::optional<QCursor> cursor = loadCursorFile(path);
    QVERIFY(cursor.has_value());
    const QImage read = cursor->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(read.size(), size);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const int expected = image.pixelColor(x, y).alpha() == 0 ? 0 : 255;
            QVERIFY2(read.pixelColor(x, y).alpha() == expected,
                     qPrintable(QStringLiteral("alpha at %1,%2").arg(x).arg(y)));
        }
    }
    QCOMPARE(read.pixelColor(size.width() - 1, 0), QColor(255, 0, 0));
}

void TestAssets::writeCursorRejectsBadInput_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<QPoint>("hotspot");
    QTest::newRow("null image") << QImage() << QPoint(0, 0);
    QTest::newRow("too wide") << sampleCursorImage(QSize(257, 16)) << QPoint(0, 0);
    QTest::newRow("hotspot right of image") << sampleCursorImage(QSize(16, 16)) << QPoint(16, 0);
    QTest::newRow("hotspot above image") << sampleCursorImage(QSize(16, 16)) << QPoint(0, -1);
}

void TestAssets::writeCursorRejectsBadInput()
{
    QFETCH(QImage, image);
    QFETCH(QPoint, hotspot);
    const QString path = m_dir.filePath(QStringLiteral("rejected.cur"));
    QVERIFY(!writeCursorFile(path, image, hotspot));
    QVERIFY(!QFile::exists(path));
}

void TestAssets::loadCursorRejectsBadFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("create");

    const QString validPath = m_dir.filePath(QStringLiteral("valid.cur"));
    QVERIFY(writeCursorFile(validPath, sampleCursorImage(QSize(32, 32)), QPoint(1, 1)));
    const QByteArray valid = readBytes(validPath);
    QVERIFY(loadCursorFile(validPath).has_value());

    auto patched = [&](int offset, quint32 value) {
        QByteArray bytes = valid;
        setU32(bytes, offset, value);
        return bytes;
    };
    QByteArray icon = valid;
    icon[2] = 1; // an .ICO, which has no hotspot
    QByteArray noEntries = valid;
    noEntries[4] = 0;
    QByteArray garbage;
    for (int i = 0; i < 4000; ++i)
        garbage.append(char((i * 73 + 11) % 251));
    // The entry claims a picture larger than the file.
    QByteArray manyEntries = valid;
    manyEntries[4] = char(0xff);
    manyEntries[5] = char(0xff);

    QTest::newRow("missing") << QByteArray() << false;
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("header only") << valid.left(6) << true;
    QTest::newRow("truncated picture") << valid.left(valid.size() / 2) << true;
    QTest::newRow("truncated mask") << valid.left(valid.size() - 10) << true;
    QTest::newRow("garbage") << garbage << true;
    QTest::newRow("icon type") << icon << true;
    QTest::newRow("no entries") << noEntries << true;
    QTest::newRow("directory larger than file") << manyEntries << true;
    QTest::newRow("huge claimed size") << patched(14, 0xffffffffu) << true;
    QTest::newRow("offset past end") << patched(18, 0x7ffffff0u) << true;
    QTest::newRow("huge width") << patched(22 + 4, 100000) << true;
    QTest::newRow("negative width") << patched(22 + 4, 0xffffff00u) << true;
    QTest::newRow("huge height") << patched(22 + 8, 0x7ffffffeu) << true;
    QTest::newRow("zero height") << patched(22 + 8, 0) << true;
    QTest::newRow("header size past end") << patched(22, 0x10000000u) << true;
    QTest::newRow("compressed") << patched(22 + 16, 1) << true;
}

void TestAssets::loadCursorRejectsBadFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, create);
    const QString path = m_dir.filePath(QStringLiteral("bad.cur"));
    QFile::remove(path);
    if (create)
        QVERIFY(writeBytes(path, bytes));
    QVERIFY(!loadCursorFile(path).has_value());
}

// Older cursors are one bit deep with a palette; the AND mask carries the transparency.
void TestAssets::loadsMonochromeCursor()
{
    const int side = 8;
    QByteArray dib;
    putU32(dib, 40);
    putU32(dib, side);
    putU32(dib, side * 2);
    putU16(dib, 1);
    putU16(dib, 1);
    for (int i = 0; i < 6; ++i)
        putU32(dib, 0);
    putU32(dib, 0x00000000); // palette 0: black
    putU32(dib, 0x00ffffff); // palette 1: white
    // Picture rows, bottom-up, padded to four bytes: left half white, right half black.
    for (int y = 0; y < side; ++y)
        putU32(dib, 0xf0);
    // Mask rows, bottom-up: only the top picture row (stored last) is transparent.
    for (int y = 0; y < side; ++y)
        putU32(dib, y == side - 1 ? 0xff : 0x00);

    const QString path = m_dir.filePath(QStringLiteral("mono.cur"));
    QVERIFY(writeBytes(path, wrapInCursorDir(dib, side, side, QPoint(2, 3))));
    const std::optional<QCursor> cursor = loadCursorFile(path);
    QVERIFY(cursor.has_value());
    QCOMPARE(cursor->hotSpot(), QPoint(2, 3));
    const QImage image = cursor->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(image.size(), QSize(side, side));
    QCOMPARE(image.pixelColor(1, 0).alpha(), 0);
    QCOMPARE(image.pixelColor(1, 5), QColor(Qt::white));
    QCOMPARE(image.pixelColor(6, 5), QColor(Qt::black));
}

void TestAssets::loadsPngCursor()
{
    const QImage image = sampleCursorImage(QSize(48, 48));
    QByteArray png;
    QBuffer buffer(&png);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY(image.save(&buffer, "PNG"));

    const QString path = m_dir.filePath(QStringLiteral("png.cur"));
    QVERIFY(writeBytes(path, wrapInCursorDir(png, 48, 48, QPoint(47, 0))));
    const std::optional<QCursor> cursor = loadCursorFile(path);
    QVERIFY(cursor.has_value());
    QCOMPARE(cursor->hotSpot(), QPoint(47, 0));
    compareCursorPixels(cursor->pixmap().toImage(), image);
}

void TestAssets::applicationIconSizes_data()
{
    QTest::addColumn<int>("size");
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        QTest::addRow("%d", size) << size;
}

void TestAssets::applicationIconSizes()
{
    QFETCH(int, size);
    const QImage icon = renderApplicationIcon(size).convertToFormat(QImage::Format_ARGB32);
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.size(), QSize(size, size));
    // Transparent around the rounded frame, solid in the middle.
    QCOMPARE(icon.pixelColor(0, 0).alpha(), 0);
    QCOMPARE(icon.pixelColor(size - 1, size - 1).alpha(), 0);
    QCOMPARE(icon.pixelColor(size / 2, size / 2).alpha(), 255);
    int opaque = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x)
            opaque += icon.pixelColor(x, y).alpha() == 255 ? 1 : 0;
    }
    QVERIFY2(opaque > size * size / 2, qPrintable(QString::number(opaque)));
}

void TestAssets::applicationIconHasAllSizes()
{
    QVERIFY(renderApplicationIcon(0).isNull());
    const QList<QSize> sizes = applicationIcon().availableSizes();
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        QVERIFY2(sizes.contains(QSize(size, size)), qPrintable(QString::number(size)));
}

void TestAssets::runtimeSamples()
{
    const QString runtimeDir = qEnvironmentVariable("QUENLIDE_RUNTIME_DIR");
    if (runtimeDir.isEmpty())
        QSKIP("QUENLIDE_RUNTIME_DIR is not set");
    const QString ffprobe = QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
    if (ffprobe.isEmpty())
        QSKIP("ffprobe is not installed");

    const QDir samples(runtimeDir + QStringLiteral("/Samples"));
    const QStringList clips = samples.entryList({QStringLiteral("*.wmv")}, QDir::Files);
    QCOMPARE(clips.size(), 3);
    QVERIFY(
        std::any_of(clips.begin(), clips.end(), [](const QString &n) { return n.contains(' '); }));

    for (const QString &clip : clips) {
        QProcess probe;
        probe.start(ffprobe,
                    {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                     QStringLiteral("stream=codec_name"), QStringLiteral("-of"),
                     QStringLiteral("csv=p=0"), samples.filePath(clip)});
        QVERIFY(probe.waitForFinished(30000));
        QCOMPARE(probe.exitCode(), 0);
        QStringList codecs =
            QString::fromUtf8(probe.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        for (QString &codec : codecs)
            codec = codec.trimmed();
        codecs.sort();
        QCOMPARE(codecs, QStringList({QStringLiteral("wmav2"), QStringLiteral("wmv2")}));
    }
}

void TestAssets::runtimePictures()
{
    const QString runtimeDir = qEnvironmentVariable("QUENLIDE_RUNTIME_DIR");
    if (runtimeDir.isEmpty())
        QSKIP("QUENLIDE_RUNTIME_DIR is not set");

    const std::optional<CursorImage> hand =
        readCursorImage(runtimeDir + QStringLiteral("/HAND-M.CUR"));
    QVERIFY(hand.has_value());
    QCOMPARE(hand->image.size(), QSize(32, 32));
    // The hotspot is the fingertip: an outline or fill pixel, not empty space.
    QVERIFY(hand->image.pixelColor(hand->hotspot).alpha() > 0);
    QVERIFY(loadCursorFile(runtimeDir + QStringLiteral("/HAND-M.CUR")).has_value());

    QImageReader splash(runtimeDir + QStringLiteral("/Splash/quenlide.png"));
    QCOMPARE(splash.format(), QByteArray("png"));
    const QImage picture = splash.read();
    QCOMPARE(picture.size(), QSize(400, 300));
}

QTEST_MAIN(TestAssets)
#include "tst_assets.moc"
