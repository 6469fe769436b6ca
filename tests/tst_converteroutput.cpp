/*
 * Checks ConverterOutput, which reads ffmpeg's standard error as it arrives. The declared duration
 * and the latest position give a progress fraction, the kept text is limited to its head and tail,
 * and failureCause picks a plain-language reason from the lines. Each case feeds bytes through
 * append() and then queries the object. readsProgress also feeds its input a byte at a time, so
 * the results must not depend on how the text was split.
 */
#include "convert/converteroutput.h"

#include <QtTest>

#include <malloc.h>

#include <unistd.h>

// What is read off the converter's standard error, on lines as ffmpeg 5.1 prints them.
class TestConverterOutput : public QObject {
    Q_OBJECT

private slots:
    void readsProgress_data();
    void readsProgress();
    void keepsBeginningAndEndOnly();
    void namesTheCause_data();
    void namesTheCause();
};

void TestConverterOutput::readsProgress_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<double>("fraction");
    QTest::addColumn<double>("declared"); // -1: none to hold the result against
    // The last position read, in seconds, or -1 when none was given.
    QTest::addColumn<double>("reached");
    const QByteArray header = "Input #0, asf, from '/v/clip.wmv':\n  Metadata:\n    encoder    "
                              "     : Lavf59.27.100\n";
    // Progress lines end in '\r', and only the last one counts: 3.06 of 3.09 s gives a fraction of
    // about 0.990.
    QTest::newRow("with duration")
        << header + "  Duration: 00:00:03.09, start: 0.000000, bitrate: 267 kb/s\n"
                    "frame=    1 fps=0.0 q=3.8 size=       0kB time=00:00:00.09 bitrate=   "
                    "3.8kbits/s speed=4.62x    \rframe=   30 fps=0.0 q=31.0 Lsize=      20kB "
                    "time=00:00:03.06 bitrate=  54.0kbits/s speed=16.9x    \n[aac @ "
                    "0x55f7ecb0e380] Qavg: 0.000\n"
        << 3.06 / 3.09 << 3.09 << 3.06;
    // "Duration: N/A" leaves nothing to divide by, so fraction and declared are -1 while the
    // position still reads 4.0.
    QTest::newRow("without duration")
        << header + "  Duration: N/A, start: 0.000000, bitrate: N/A\nframe=  100 fps=25 q=2.0 "
                    "size=     256kB time=00:00:04.00 bitrate= 524.3kbits/s speed=   1x    \r"
        << -1.0 << -1.0 << 4.0;
    // time=N/A gives no position, so reached and fraction are -1 despite the known 60 s duration.
    QTest::newRow("position N/A")
        << header + "  Duration: 00:01:00.00, start: 0.000000, bitrate: 1500 kb/s\nframe=    0 "
                    "fps=0.0 q=0.0 size=       0kB time=N/A bitrate=N/A speed=N/A    \r"
        << -1.0 << 60.0 << -1.0;
    // Hours count as well: 01:15:00 is 4500 s of 9000 s, so the fraction is 0.5.
    QTest::newRow("hours")
        << header + "  Duration: 02:30:00.00, start: 0.000000, bitrate: 1628 kb/s\nframe=180000 "
                    "fps=250 q=31.0 size=  512000kB time=01:15:00.00 bitrate=932.1kbits/s "
                    "speed=  10x    \r"
        << 0.5 << 9000.0 << 4500.0;
    // A negative position, here -0.02 s, reads as 0 and gives a fraction of 0.
    QTest::newRow("audio only, just begun")
        << QByteArray(
               "  Duration: 00:00:10.00, start: 0.000000, bitrate: 128 kb/s\nsize=       0kB "
               "time=-00:00:00.02 bitrate=N/A speed=N/A    \r")
        << 0.0 << 10.0 << 0.0;
    // Past the declared end, the fraction stops at 1.0 while reached keeps 10.05.
    QTest::newRow("past the end")
        << QByteArray("  Duration: 00:00:10.00, start: 0.000000\nsize=  80kB time=00:00:10.05 "
                      "bitrate=x\r")
        << 1.0 << 10.0 << 10.05;
    // A raw AAC stream's length is a guess; its progress still shows.
    QTest::newRow("estimated from the bit rate")
        << QByteArray("[aac @ 0x55a3f8671900] Estimating duration from bitrate, this may be "
                      "inaccurate\nInput #0, aac, from '/v/clip.aac':\n  Duration: 00:00:04.98, "
                      "bitrate: 72 kb/s\nsize=      40kB time=00:00:02.49 bitrate= 131.6kbits/s "
                      "speed=  50x    \r")
        << 0.5 << -1.0 << 2.49;
}

void TestConverterOutput::readsProgress()
{
    QFETCH(QByteArray, output);
    QFETCH(double, fraction);
    QFETCH(double, declared);
    QFETCH(double, reached);
    // As one read, and a byte at a time: lines are whole however the pipe hands them over.
    for (const qsizetype piece : {output.size(), qsizetype(1)}) {
        ConverterOutput read;
        for (qsizetype at = 0; at < output.size(); at += piece)
            read.append(QByteArrayView(output).sliced(at, std::min(piece, output.size() - at)));
        // Compared with a tolerance, since the expected fraction, such as 3.06 / 3.09, is computed
        // here in doubles.
        QVERIFY(qAbs(read.fraction() - fraction) < 1e-9);
        QCOMPARE(read.declaredDuration(), declared);
        QCOMPARE(read.reachedSeconds(), reached);
        // Short input is kept whole, with each carriage return turned into a line end.
        QCOMPARE(read.text(), QByteArray(output).replace('\r', '\n'));
    }
}

void TestConverterOutput::keepsBeginningAndEndOnly()
{
    // A hundred megabytes of progress, then the error: the header and the end stay, little
    // else, and memory holds no more than that meanwhile.
    // What the allocator holds in use, mapped blocks included; freed memory does not count (an
    // address sanitizer's quarantine keeps it resident).
    const auto resident = [] {
        // glibc's mallinfo2, from malloc.h: uordblks is heap space in use, and hblkhd is the bytes
        // in separately mapped blocks.
        const struct mallinfo2 info = ::mallinfo2();
        return qint64(info.uordblks + info.hblkhd);
    };
    const qint64 residentBefore = resident();
    ConverterOutput read;
    read.append("  Duration: 01:00:00.00, start: 0.000000\n");
    // The line is 38 bytes long, so one block of 1000 lines is 38,000 bytes.
    const QByteArray progress =
        QByteArray("frame=  1 time=00:30:00.00 bitrate=1k\r").repeated(1000);
    // 104,857,600 / 38,000 rounds down to 2759 appends, about 100 MiB in all.
    for (int i = 0; i < (100 << 20) / progress.size(); ++i)
        read.append(progress);
    // Growth must stay under 16 MiB while all of that passes through.
    QVERIFY2(resident() - residentBefore < (16 << 20),
             qPrintable(QString::number(resident() - residentBefore)));
    read.append("/v/clip.wmv: No space left on device\n");
    const QByteArray kept = read.text();
    // Two kept stretches of kKeptBytes each, plus a little room for the marker line.
    QVERIFY(kept.size() < 2 * ConverterOutput::kKeptBytes + 100);
    QVERIFY(kept.startsWith("  Duration: 01:00:00.00") && kept.contains(" bytes left out ...]\n"));
    QVERIFY(kept.endsWith("\n/v/clip.wmv: No space left on device\n"));
    // The fraction comes from the progress read along the way: 30 of 60 minutes.
    QCOMPARE(read.fraction(), 0.5);
}

void TestConverterOutput::namesTheCause_data()
{
    // What ffmpeg 5.1 printed, from "Input #0" on, run with the program's fixed arguments on
    // files made to fail; "%s" stands for the source, /v/clip.wmv.
    QTest::addColumn<QByteArray>("output");
    // The expected failureCause(), empty when no cause is named.
    QTest::addColumn<QString>("cause");
    // `input` holds the shared lines that announce an ASF input, `output` the start of the MP4
    // output, and `end` ffmpeg's closing lines.
    const QByteArray input = "Input #0, asf, from '%s':\n  Metadata:\n    encoder         : "
                             "Lavf59.27.100\n  Duration: N/A, bitrate: 128 kb/s\n  Stream #0:0: "
                             "Video: mpeg4 (Simple Profile) (M4S2 / 0x3253344D), none, 160x120\n"
                             "Please use -b:a or -b:v, -b is ambiguous\nStream mapping:\n  Stream "
                             "#0:0 -> #0:0 (mpeg4 (native) -> mpeg4 (native))\n";
    const QByteArray output =
        "[mpeg4 @ 0x5622de13f640] Bitrate 600 is extremely low, maybe you mean 600k\nThe bitrate "
        "parameter is set too low. It takes bits/s as argument, not kbits/s\nOutput #0, mp4, to "
        "'/w/out.mp4':\n  Stream #0:0: Video: mpeg4 (mp4v / 0x7634706D), yuv420p, 160x120\n";
    const QByteArray end = "frame=    0 fps=0.0 q=0.0 Lsize=       0kB time=00:00:00.00 "
                           "bitrate=N/A speed=   0x    \nvideo:0kB audio:0kB subtitle:0kB other "
                           "streams:0kB global headers:0kB muxing overhead: unknown\n[aac @ "
                           "0x559298320400] Qavg: nan\nConversion failed!\n";
    // The header of a WMV announces a picture stream; the file ends before its first frame.
    QTest::newRow("picture stream without a frame")
        << input + "Cannot determine format of input stream 0:0 after EOF\nError marking filters "
                   "as finished\nConversion failed!\n"
        << "the file holds no picture or sound (Cannot determine format of input stream 0:0 "
           "after EOF)";
    QTest::newRow("no stream at all")
        << input + output + "Output file #0 does not contain any stream\n"
        << "the file holds no picture or sound (Output file #0 does not contain any stream)";
    // The first half of an MP4: its index, written last, is missing.
    QTest::newRow("index never written")
        << QByteArray("[mov,mp4,m4a,3gp,3g2,mj2 @ 0x5621ca546900] moov atom not found\n%s: "
                      "Invalid data found when processing input\n")
        << "the file is damaged (moov atom not found)";
    QTest::newRow("scrambled")
        << QByteArray("%s: Invalid data found when processing input\n")
        << "not a video the converter can read (Invalid data found when processing input)";
    // The decoder's own "[wmav2 @ ...]" line is passed over; the "Error while decoding" line gives
    // the cause.
    QTest::newRow("sound that cannot be decoded")
        << input +
               "[wmav2 @ 0x559298312e80] Input packet size too small (162 < 743)\nError while "
               "decoding stream #0:1: Invalid data found when processing input\n" +
               output + end
        << "not a video the converter can read (Error while decoding stream #0:1: Invalid data "
           "found when processing input)";
    // Of the several lines about the codec, only the "Decoder ... not found" line is named.
    QTest::newRow("unknown codec")
        << QByteArray("[asf @ 0x562e86702900] Could not find codec parameters for stream 0 "
                      "(Video: none (XQZ9 / 0x395A5158), none, 160x120): unknown codec\nConsider "
                      "increasing the value for the 'analyzeduration' (0) and 'probesize' "
                      "(5000000) options\nGuessed Channel Layout for Input Stream #0.1 : mono\n") +
               input + "Decoder (codec none) not found for input stream #0:0\n"
        << "a codec the converter lacks (Decoder (codec none) not found for input stream #0:0)";
    QTest::newRow("unreadable") << QByteArray("%s: Permission denied\n")
                                << "no permission to read it (Permission denied)";
    QTest::newRow("missing") << QByteArray("%s: No such file or directory\n")
                             << "the file is not there (No such file or directory)";
    QTest::newRow("read fault")
        << QByteArray("%s: Input/output error\n")
        << "the file could not be read: a disk or network fault (Input/output error)";
    QTest::newRow("disk full at the start")
        << input + output +
               "Could not write header for output file #0 (incorrect codec parameters ?): No "
               "space left on device\nError initializing output stream 0:1 -- \n[aac @ "
               "0x561a0f829200] Qavg: nan\nConversion failed!\n"
        << "the disk is full (Could not write header for output file #0 (incorrect codec "
           "parameters ?): No space left on device)";
    // Both the trailer and the closing of the file report a full disk; the later of the two lines
    // is named.
    QTest::newRow("disk full at the end")
        << input + output +
               "Error writing trailer of /w/out.mp4: No space left on device\nvideo:215kB "
               "audio:40kB subtitle:0kB other streams:0kB global headers:0kB muxing overhead: "
               "unknown\nError closing file /w/out.mp4: No space left on device\n[aac @ "
               "0x55aac35a4f80] Qavg: 0.000\n"
        << "the disk is full (Error closing file /w/out.mp4: No space left on device)";
    // A line of no known meaning is the cause as it stands; closing lines never are.
    QTest::newRow("unknown message")
        << input + "%s: corrupt decoded frame in stream 0\n" + output + end
        << "corrupt decoded frame in stream 0";
    QTest::newRow("closing lines alone") << input + output + end << "";
    // The path in the "Input #0 ... from" line is not read as a message, even when it reads like a
    // known cause.
    QTest::newRow("file named like a cause")
        << QByteArray("Input #0, asf, from '/v/No space left on device.wmv':\n") + output + end
        << "";
    // The known cause comes first, and kKeptMessages unknown messages then push it out of what is
    // kept. The cause becomes the last of them, with its "[wmv2 @ ...]" tag stripped.
    QByteArray many = "%s: moov atom not found\n";
    for (int i = 1; i <= ConverterOutput::kKeptMessages; ++i)
        many += "[wmv2 @ 0x5581f52ad2c0] Error at MB: " + QByteArray::number(i) + "\n";
    QTest::newRow("the last messages only")
        << many + end << "Error at MB: " + QString::number(ConverterOutput::kKeptMessages);
}

void TestConverterOutput::namesTheCause()
{
    QFETCH(QByteArray, output);
    QFETCH(QString, cause);
    const QString source = QStringLiteral("/v/clip.wmv");
    ConverterOutput read;
    // "%s" is replaced with the source path, encoded as file names are. That lets failureCause
    // strip the "path: " prefix, as the "unknown message" row shows.
    read.append(output.replace("%s", QFile::encodeName(source)));
    QCOMPARE(read.failureCause(source), cause);
}

// Runs without any QApplication; nothing here needs an event loop.
QTEST_APPLESS_MAIN(TestConverterOutput)
#include "tst_converteroutput.moc"
