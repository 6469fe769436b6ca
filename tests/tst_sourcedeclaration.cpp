#include "asfheader.h"
#include "convert/converteroutput.h"
#include "convert/partialconversion.h"
#include "convert/sourcedeclaration.h"

#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

// What a source's ASF header declares, and whether a conversion took in all of its source.
class TestSourceDeclaration : public QObject {
    Q_OBJECT

private slots:
    void readsAsfHeader_data();
    void readsAsfHeader();
    void readsThroughDescriptor_data();
    void readsThroughDescriptor();
    void judgesCompleteness_data();
    void judgesCompleteness();
};

void TestSourceDeclaration::readsAsfHeader_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<qint64>("fileSize");
    QTest::addColumn<double>("duration");
    const double seconds = 8.146 - 3.1;
    QTest::newRow("as ffmpeg writes it") << asfHeader({}) << qint64(247325) << seconds;
    AsfFields fields;
    fields.otherObjectBytes = 100;
    QTest::newRow("another object first") << asfHeader(fields) << qint64(247325) << seconds;
    QTest::newRow("no ASF") << QByteArray("RIFF\x10\0\0\0AVI LIST", 16).leftJustified(200, '\0')
                            << qint64(-1) << -1.0;
    fields = {};
    fields.flags = 3;
    fields.fileSize = 0;
    QTest::newRow("broadcast") << asfHeader(fields) << qint64(-1) << -1.0;
    fields.fileSize = 247325;
    fields.play = 81460000;
    QTest::newRow("broadcast with values") << asfHeader(fields) << qint64(-1) << -1.0;
    fields = {};
    fields.fileSize = 100; // less than the header itself
    QTest::newRow("size below the header's") << asfHeader(fields) << qint64(-1) << seconds;
    fields = {};
    fields.preroll = 9000;
    QTest::newRow("preroll past the play time") << asfHeader(fields) << qint64(247325) << -1.0;
    fields.preroll = 0;
    fields.play = 0;
    QTest::newRow("no play time") << asfHeader(fields) << qint64(247325) << -1.0;
    QTest::newRow("cut inside the file properties")
        << asfHeader({}).first(100) << qint64(-1) << -1.0;
    QTest::newRow("cut inside the header object") << asfHeader({}).first(29) << qint64(-1) << -1.0;
    fields = {};
    fields.headerSize = 29;
    QTest::newRow("header size below its own") << asfHeader(fields) << qint64(-1) << -1.0;
    fields.headerSize = 100; // ends inside the file properties
    QTest::newRow("header size short of its objects") << asfHeader(fields) << qint64(-1) << -1.0;
    fields = {};
    fields.propertiesSize = 96;
    QTest::newRow("file properties too small") << asfHeader(fields) << qint64(-1) << -1.0;
    fields = {};
    fields.otherObjectBytes = 100;
    fields.otherObjectSize = 1 << 20;
    QTest::newRow("object past the header") << asfHeader(fields) << qint64(-1) << -1.0;
    fields.otherObjectSize = 8;
    QTest::newRow("object smaller than its head") << asfHeader(fields) << qint64(-1) << -1.0;
    // The header object may reach past what was read; the file properties come first anyway.
    fields = {};
    fields.headerSize = 1 << 20;
    fields.fileSize = 3 << 20;
    QTest::newRow("header longer than read") << asfHeader(fields) << qint64(3 << 20) << seconds;
}

void TestSourceDeclaration::readsAsfHeader()
{
    QFETCH(QByteArray, head);
    QFETCH(qint64, fileSize);
    QFETCH(double, duration);
    const DeclaredSource declared = declaredSourceOf(head);
    QCOMPARE(declared.fileSize, fileSize);
    QCOMPARE(declared.durationSeconds, duration);
}

void TestSourceDeclaration::readsThroughDescriptor_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("fileSize");
    QTest::addColumn<double>("duration");
    QTest::newRow("a header") << asfHeader({}) + QByteArray(200000, 'd') << qint64(247325)
                              << 8.146 - 3.1;
    QTest::newRow("empty") << QByteArray() << qint64(-1) << -1.0;
    // Never more than a header is read: the file properties after 70 KiB are out of reach.
    AsfFields fields;
    fields.otherObjectBytes = 70 * 1024;
    QTest::newRow("file properties past the bytes read")
        << asfHeader(fields) + QByteArray(200000, 'd') << qint64(-1) << -1.0;
}

void TestSourceDeclaration::readsThroughDescriptor()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, fileSize);
    QFETCH(double, duration);
    QTemporaryDir folder;
    const QByteArray path = QFile::encodeName(folder.filePath(QStringLiteral("clip.wmv")));
    QFile file(QFile::decodeName(path));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    file.close();
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(fd >= 0);
    // Whoever else reads the descriptor finds its offset where it left it.
    QCOMPARE(::lseek(fd, 1234, SEEK_SET), off_t(1234));
    const DeclaredSource declared = readDeclaredSource(fd);
    QCOMPARE(::lseek(fd, 0, SEEK_CUR), off_t(1234));
    ::close(fd);
    QCOMPARE(declared.fileSize, fileSize);
    QCOMPARE(declared.durationSeconds, duration);
    QCOMPARE(readDeclaredSource(-1).fileSize, qint64(-1));
}

void TestSourceDeclaration::judgesCompleteness_data()
{
    // What the ASF header declares (-1: nothing), the bytes the file has, and what a stand-in
    // for the converter printed.
    QTest::addColumn<qint64>("declaredBytes");
    QTest::addColumn<double>("declaredSeconds");
    QTest::addColumn<qint64>("actualBytes");
    QTest::addColumn<QByteArray>("said");
    QTest::addColumn<bool>("partial");
    QTest::addColumn<bool>("endsEarly");
    QTest::addColumn<QString>("text");
    const auto converted = [](const char *duration, const char *time) {
        return QByteArray("Input #0, asf, from '/v/clip.wmv':\n  Duration: ") + duration +
               ", start: 0.000000, bitrate: 388 kb/s\nframe=  100 fps=0.0 q=31.0 size=  20kB "
               "time=" +
               time + " bitrate=  84.8kbits/s speed=20.6x    \r";
    };
    const QString early = QStringLiteral("the file ends early, as an interrupted download or a "
                                         "damaged file does");
    // The download: 1.1 MB of 2.8 MB; the converter reads no duration from what is left.
    QTest::newRow("interrupted download")
        << qint64(2800000) << 111.0 << qint64(1100000) << converted("N/A", "00:00:43.20") << true
        << true << "converted 0:43 of 1:51; " + early;
    QTest::newRow("whole") << qint64(247325) << 5.046 << qint64(247325)
                           << converted("00:00:05.09", "00:00:05.06") << false << false << "";
    QTest::newRow("under a second short")
        << qint64(-1) << 10.0 << qint64(-1) << converted("N/A", "00:00:09.10") << false << false
        << "";
    QTest::newRow("2 % short") << qint64(-1) << 3600.0 << qint64(-1)
                               << converted("N/A", "00:59:00.00") << false << false << "";
    QTest::newRow("over an hour, short")
        << qint64(-1) << 3600.0 << qint64(-1) << converted("N/A", "00:58:20.00") << true << false
        << "converted 58:20 of 1:00:00";
    QTest::newRow("the header's duration wins")
        << qint64(-1) << 111.0 << qint64(-1) << converted("00:00:43.50", "00:00:43.00") << true
        << false << "converted 0:43 of 1:51";
    // No ASF header: the converter's duration line is the declaration.
    QTest::newRow("stand-in stops short")
        << qint64(-1) << -1.0 << qint64(5000) << converted("01:02:03.00", "00:00:43.00") << true
        << false << "converted 0:43 of 1:02:03";
    QTest::newRow("duration estimated")
        << qint64(-1) << -1.0 << qint64(5000)
        << "[aac @ 0x55a3f8671900] Estimating duration from bitrate, this may be inaccurate\n" +
               converted("00:01:51.00", "00:00:43.00")
        << false << false << "";
    QTest::newRow("nothing declared") << qint64(-1) << -1.0 << qint64(5000)
                                      << converted("N/A", "00:00:43.00") << false << false << "";
    QTest::newRow("cut, no position") << qint64(2800000) << 111.0 << qint64(1100000)
                                      << QByteArray("%s: Oops\n") << true << true << early;
    // The index after the data is all that is missing.
    QTest::newRow("cut, all converted") << qint64(247325) << 5.046 << qint64(247209)
                                        << converted("N/A", "00:00:05.06") << true << true << early;
}

void TestSourceDeclaration::judgesCompleteness()
{
    QFETCH(qint64, declaredBytes);
    QFETCH(double, declaredSeconds);
    QFETCH(qint64, actualBytes);
    QFETCH(QByteArray, said);
    QFETCH(bool, partial);
    QFETCH(bool, endsEarly);
    QFETCH(QString, text);
    ConverterOutput output;
    output.append(said);
    const ConversionCompleteness judged =
        judgeConversion({declaredBytes, declaredSeconds}, actualBytes, output);
    QCOMPARE(judged.partial, partial);
    QCOMPARE(judged.endsEarly, endsEarly);
    QCOMPARE(partialConversionText(judged), text);
}

QTEST_APPLESS_MAIN(TestSourceDeclaration)
#include "tst_sourcedeclaration.moc"
