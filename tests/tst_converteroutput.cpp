#include "convert/converteroutput.h"

#include <QtTest>

// What is read off the converter's standard error, on lines as ffmpeg 5.1 prints them.
class TestConverterOutput : public QObject {
    Q_OBJECT

private slots:
    void readsProgress_data();
    void readsProgress();
    void keepsBeginningAndEndOnly();
};

void TestConverterOutput::readsProgress_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<double>("fraction");
    const QByteArray header = "Input #0, asf, from '/v/clip.wmv':\n  Metadata:\n    encoder    "
                              "     : Lavf59.27.100\n";
    QTest::newRow("with duration")
        << header + "  Duration: 00:00:03.09, start: 0.000000, bitrate: 267 kb/s\n"
                    "frame=    1 fps=0.0 q=3.8 size=       0kB time=00:00:00.09 bitrate=   "
                    "3.8kbits/s speed=4.62x    \rframe=   30 fps=0.0 q=31.0 Lsize=      20kB "
                    "time=00:00:03.06 bitrate=  54.0kbits/s speed=16.9x    \n[aac @ "
                    "0x55f7ecb0e380] Qavg: 0.000\n"
        << 3.06 / 3.09;
    QTest::newRow("without duration")
        << header + "  Duration: N/A, start: 0.000000, bitrate: N/A\nframe=  100 fps=25 q=2.0 "
                    "size=     256kB time=00:00:04.00 bitrate= 524.3kbits/s speed=   1x    \r"
        << -1.0;
    QTest::newRow("position N/A")
        << header + "  Duration: 00:01:00.00, start: 0.000000, bitrate: 1500 kb/s\nframe=    0 "
                    "fps=0.0 q=0.0 size=       0kB time=N/A bitrate=N/A speed=N/A    \r"
        << -1.0;
    QTest::newRow("hours")
        << header + "  Duration: 02:30:00.00, start: 0.000000, bitrate: 1628 kb/s\nframe=180000 "
                    "fps=250 q=31.0 size=  512000kB time=01:15:00.00 bitrate=932.1kbits/s "
                    "speed=  10x    \r"
        << 0.5;
    QTest::newRow("audio only, just begun")
        << QByteArray(
               "  Duration: 00:00:10.00, start: 0.000000, bitrate: 128 kb/s\nsize=       0kB "
               "time=-00:00:00.02 bitrate=N/A speed=N/A    \r")
        << 0.0;
    QTest::newRow("past the end")
        << QByteArray("  Duration: 00:00:10.00, start: 0.000000\nsize=  80kB time=00:00:10.05 "
                      "bitrate=x\r")
        << 1.0;
}

void TestConverterOutput::readsProgress()
{
    QFETCH(QByteArray, output);
    QFETCH(double, fraction);
    // As one read, and a byte at a time: lines are whole however the pipe hands them over.
    for (const qsizetype piece : {output.size(), qsizetype(1)}) {
        ConverterOutput read;
        for (qsizetype at = 0; at < output.size(); at += piece)
            read.append(QByteArrayView(output).sliced(at, std::min(piece, output.size() - at)));
        QVERIFY(qAbs(read.fraction() - fraction) < 1e-9);
        QCOMPARE(read.text(), QByteArray(output).replace('\r', '\n'));
    }
}

void TestConverterOutput::keepsBeginningAndEndOnly()
{
    // Twenty megabytes of progress, then the error: the header and the end stay, little else.
    ConverterOutput read;
    read.append("  Duration: 01:00:00.00, start: 0.000000\n");
    const QByteArray progress =
        QByteArray("frame=  1 time=00:30:00.00 bitrate=1k\r").repeated(1000);
    for (int i = 0; i < (20 << 20) / progress.size(); ++i)
        read.append(progress);
    read.append("/v/clip.wmv: No space left on device\n");
    const QByteArray kept = read.text();
    QVERIFY(kept.size() < 2 * ConverterOutput::kKeptBytes + 100);
    QVERIFY(kept.startsWith("  Duration: 01:00:00.00") && kept.contains(" bytes left out ...]\n"));
    QVERIFY(kept.endsWith("\n/v/clip.wmv: No space left on device\n"));
    QCOMPARE(read.fraction(), 0.5);
}

QTEST_APPLESS_MAIN(TestConverterOutput)
#include "tst_converteroutput.moc"
