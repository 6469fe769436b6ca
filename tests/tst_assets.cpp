/*
 * Checks the cursor-file writer and loader, the application icon renderer and the files laid out
 * for the program at run time. Cursor tests write a sample picture with known pixels, optionally
 * patch bytes of the written file, then load it back and compare the hotspot and pixels. Rejection
 * tests feed bad pictures, bad hotspots or damaged copies of a valid file. Every test function
 * writes into one temporary folder kept for the object's life.
 */
#include "testenv.h"
#include "widgets/appicon.h"
#include "widgets/cursorfile.h"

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

// Stores `v` little-endian: for the hotspot (500, 20) the value 0x001401F4 becomes the bytes F4 01
// 14 00, with x in the first two bytes and y in the last two.
void setU32(QByteArray &data, int offset, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        data[offset + i] = char((v >> (8 * i)) & 0xff);
}

// Transparent picture with a few marked pixels, one of them half transparent.
QImage sampleCursorImage(QSize size)
{
    // Needs at least 2 by 1 pixels. The marked corners catch flipped or shifted rows and columns,
    // and the alpha-128 pixel checks that partial transparency survives.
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
    // Alpha may differ by 1 and each colour by 2. Colour is not compared where the expected pixel
    // is fully transparent, since it then shows nothing.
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

// Data-driven QtTest cases; m_dir holds every file they write.
class TestAssets : public QObject {
    Q_OBJECT

private slots:
    void cursorRoundTrip_data();
    void cursorRoundTrip();
    void writeCursorRejectsBadInput_data();
    void writeCursorRejectsBadInput();
    void loadCursorRejectsBadFiles_data();
    void loadCursorRejectsBadFiles();
    void applicationIconSizes_data();
    void applicationIconSizes();
    void runtimeFiles();

private:
    QTemporaryDir m_dir;
};

void TestAssets::cursorRoundTrip_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("hotspot");
    QTest::addColumn<QPoint>("stored"); // written over the file's hotspot when not null
    QTest::newRow("32x32") << QSize(32, 32) << QPoint(5, 7) << QPoint();
    // (19, 12) is the last pixel of a 20x13 picture, the largest hotspot that fits.
    QTest::newRow("20x13 corner hotspot") << QSize(20, 13) << QPoint(19, 12) << QPoint();
    QTest::newRow("256x256") << QSize(256, 256) << QPoint(0, 255) << QPoint();
    // A hotspot off the picture is a damaged file, not a reason to refuse the pointer.
    QTest::newRow("hotspot off the picture") << QSize(16, 16) << QPoint(15, 15) << QPoint(500, 20);
}

void TestAssets::cursorRoundTrip()
{
    QFETCH(QSize, size);
    QFETCH(QPoint, hotspot);
    QFETCH(QPoint, stored);
    // The data tag in the name gives each row its own file.
    const QString path =
        m_dir.filePath(QStringLiteral("round %1.cur").arg(QTest::currentDataTag()));
    const QImage image = sampleCursorImage(size);

    QVERIFY(writeCursorFile(path, image, hotspot));
    if (!stored.isNull()) {
        QByteArray bytes = contents(path);
        setU32(bytes, 10, quint32(stored.x()) | (quint32(stored.y()) << 16));
        QVERIFY(writeFile(path, bytes));
    }
    const std::optional<QCursor> cursor = loadCursorFile(path);
    QVERIFY(cursor.has_value());
    // For the off-picture row, the load must still succeed and report (15, 15), not the stored
    // (500, 20).
    QCOMPARE(cursor->hotSpot(), hotspot);
    compareCursorPixels(cursor->pixmap().toImage(), image);
}

void TestAssets::writeCursorRejectsBadInput_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<QPoint>("hotspot");
    QTest::newRow("null image") << QImage() << QPoint(0, 0);
    // 257 is one past the 256-pixel width that the round trip accepts, and (16, 0) is one past the
    // last column of a 16-pixel picture.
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
    // A refused write must leave no file behind, not even an empty one.
    QVERIFY(!QFile::exists(path));
}

void TestAssets::loadCursorRejectsBadFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("create");

    const QString validPath = m_dir.filePath(QStringLiteral("valid.cur"));
    // The bad files are derived from a file checked here to load, so each row fails because of its
    // own change alone.
    QVERIFY(writeCursorFile(validPath, sampleCursorImage(QSize(32, 32)), QPoint(1, 1)));
    const QByteArray valid = contents(validPath);
    QVERIFY(loadCursorFile(validPath).has_value());

    QByteArray icon = valid;
    icon[2] = 1; // an .ICO, which has no hotspot
    QByteArray noEntries = valid;
    // Byte 4 is the low byte of the header's entry count.
    noEntries[4] = 0;
    QByteArray garbage;
    // A fixed formula gives the same 4000 bytes on each run: i = 0, 1 and 2 give 11, 84 and 157.
    for (int i = 0; i < 4000; ++i)
        garbage.append(char((i * 73 + 11) % 251));

    QTest::newRow("missing") << QByteArray() << false;
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("header only") << valid.left(6) << true;
    QTest::newRow("truncated picture") << valid.left(valid.size() / 2) << true;
    QTest::newRow("garbage") << garbage << true;
    QTest::newRow("icon type") << icon << true;
    QTest::newRow("no entries") << noEntries << true;
}

void TestAssets::loadCursorRejectsBadFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, create);
    const QString path = m_dir.filePath(QStringLiteral("bad.cur"));
    // All rows share one path, so removing it first keeps an earlier row's file from reaching the
    // "missing" row.
    QFile::remove(path);
    if (create)
        QVERIFY(writeFile(path, bytes));
    QVERIFY(!loadCursorFile(path).has_value());
}

void TestAssets::applicationIconSizes_data()
{
    QTest::addColumn<int>("size");
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        QTest::addRow("%d", size) << size;
    // Size 0 must give a null image and be absent from the icon's sizes.
    QTest::newRow("none") << 0;
}

void TestAssets::applicationIconSizes()
{
    QFETCH(int, size);
    const QImage icon = renderApplicationIcon(size).convertToFormat(QImage::Format_ARGB32);
    // The icon the program sets holds every size drawn.
    QCOMPARE(applicationIcon().availableSizes().contains(QSize(size, size)), size > 0);
    QCOMPARE(icon.isNull(), size == 0);
    if (size == 0)
        return;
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
    // More than half the pixels must be fully opaque: for size 16, over 128 of 256.
    QVERIFY2(opaque > size * size / 2, qPrintable(QString::number(opaque)));
}

void TestAssets::runtimeFiles()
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

    const QString ffprobe = QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
    // The cursor and splash checks above run before this skip, so they still count without
    // ffprobe.
    if (ffprobe.isEmpty())
        QSKIP("ffprobe is not installed");

    const QDir samples(runtimeDir + QStringLiteral("/Samples"));
    const QStringList clips = samples.entryList({QStringLiteral("*.wmv")}, QDir::Files);
    QCOMPARE(clips.size(), 3);
    // At least one of the three sample names holds a space.
    QVERIFY(
        std::any_of(clips.begin(), clips.end(), [](const QString &n) { return n.contains(' '); }));

    for (const QString &clip : clips) {
        QProcess probe;
        // csv=p=0 prints each stream's codec name alone on its own line.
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
        // Sorting makes the comparison independent of stream order.
        codecs.sort();
        QCOMPARE(codecs, QStringList({QStringLiteral("wmav2"), QStringLiteral("wmv2")}));
    }
}

QTEST_MAIN(TestAssets)
#include "tst_assets.moc"
