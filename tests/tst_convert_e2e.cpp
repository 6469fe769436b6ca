/*
 * Drives the main window through whole conversion runs with the system's ffmpeg and ffprobe, and
 * also checks the program's converter helpers directly against real ffmpeg output. initTestCase
 * builds the input clips once for all tests: four valid WMV files with awkward names, one
 * scrambled, one truncated MP4 and one cut-off WMV. init and cleanup give each test function its
 * own program folder, temp folder, environment, fake services and shown MainWindow, and tear them
 * down in reverse order. A run is started by clicking PushButton2 and awaited by polling
 * batchRun().isActive() while events are processed. Results are then read from the results window,
 * from the fake message service and through ffprobe.
 */
#include "app/mainwindow.h"
#include "convert/batchrun.h"
#include "convert/convertercommand.h"
#include "convert/convertersandbox.h"
#include "convert/partialconversion.h"
#include "convert/sourcedeclaration.h"
#include "fakeconverterenv.h"
#include "fakeservices.h"
#include "inputlist/inputlist.h"
#include "results/playerwidget.h"
#include "results/resultsmodel.h"
#include "results/resultswindow.h"
#include "testenv.h"

#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Start Converting with the real ffmpeg on small generated clips.
class TestConvertEndToEnd : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void convertsClipsWithAwkwardNames();
    void converterPlaces_data();
    void converterPlaces();
    void playlistNamingAPrivateClip_data();
    void playlistNamingAPrivateClip();
    void cutSources_data();
    void cutSources();

private:
    bool makeClip(const QString &path, int seconds = 1) const;
    QStringList streams(const QString &path) const;
    QString workFolder() const;

    QString m_ffmpeg;
    QString m_ffprobe;
    QTemporaryDir m_clips;
    // Paths of the four valid clips, in the order they were made. Tests rely on that order: the
    // first is the one the player loads, and the last is the only one converterPlaces converts.
    QStringList m_goodClips;
    QString m_corruptClip;
    QString m_truncatedClip;
    QString m_cutClip;
    IsolatedUserDirs m_dirs;
    // Recreated by init() for each test function and released by cleanup().
    std::unique_ptr<QTemporaryDir> m_program;
    std::unique_ptr<QTemporaryDir> m_temp;
    std::unique_ptr<ScopedEnv> m_env;
    std::unique_ptr<FakeServices> m_services;
    std::unique_ptr<MainWindow> m_form;
};

// Encodes a test pattern and a 440 Hz tone, each `seconds` long, to WMV2 video and WMA2 audio at
// `path`, overwriting any file there. Returns true only if ffmpeg finished within 60 s, exited
// normally with code 0 and left a non-empty file.
bool TestConvertEndToEnd::makeClip(const QString &path, int seconds) const
{
    QProcess ffmpeg;
    // Gives ffmpeg an empty standard input, so it cannot wait on the terminal for key presses.
    ffmpeg.setStandardInputFile(QProcess::nullDevice());
    const QString duration = QStringLiteral(":duration=%1").arg(seconds);
    ffmpeg.start(m_ffmpeg, {"-loglevel", "error", "-y", "-f", "lavfi", "-i",
                            "testsrc=size=160x120:rate=10" + duration, "-f", "lavfi", "-i",
                            "sine=frequency=440" + duration, "-c:v", "wmv2", "-c:a", "wmav2",
                            "-shortest", path});
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitStatus() == QProcess::NormalExit &&
           ffmpeg.exitCode() == 0 && QFileInfo(path).size() > 0;
}

// Lists the streams of `path` as ffprobe prints them, one "codec_name,codec_type" line each, e.g.
// "mpeg4,video" then "aac,audio"; csv=p=0 drops the section name from each line. A file ffprobe
// cannot read prints nothing on standard output, so the list is empty.
QStringList TestConvertEndToEnd::streams(const QString &path) const
{
    QProcess ffprobe;
    ffprobe.setStandardInputFile(QProcess::nullDevice());
    ffprobe.start(m_ffprobe, {"-v", "error", "-show_entries", "stream=codec_type,codec_name", "-of",
                              "csv=p=0", path});
    ffprobe.waitForFinished(60000);
    return QString::fromUtf8(ffprobe.readAllStandardOutput())
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void TestConvertEndToEnd::initTestCase()
{
    m_ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    m_ffprobe = QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
    // Skips the whole test case, not just one function, when either tool is missing from PATH.
    if (m_ffmpeg.isEmpty() || m_ffprobe.isEmpty())
        QSKIP("ffmpeg and ffprobe are needed (scripts/quenlide.sh installs them)");
    // Names with a space, with quotes, with non-ASCII letters, and with a leading dash that would
    // look like an option on a command line. Each must survive the run into the output name.
    for (const QString &name :
         {QStringLiteral("clip one.wmv"), QStringLiteral("it's \"quoted\".wmv"),
          QStringLiteral("Fjörd 映画.wmv"), QStringLiteral("-dash.wmv")}) {
        const QString path = m_clips.filePath(name);
        QVERIFY2(makeClip(path), qPrintable(name));
        m_goodClips.append(path);
    }
    // A real header followed by scrambled bytes: ffmpeg gives up on it.
    QFile good(m_goodClips.first());
    QVERIFY(good.open(QIODevice::ReadOnly));
    QByteArray bytes = good.readAll();
    // Bytes 0 to 15 keep their values. Every later byte b becomes (b*7+13) mod 256, e.g. 0 becomes
    // 13 and 255 becomes 6, so the file begins like the clip but holds no usable data.
    for (qsizetype i = 16; i < bytes.size(); ++i)
        bytes[i] = char((uchar(bytes[i]) * 7 + 13) & 0xff);
    m_corruptClip = m_clips.filePath(QStringLiteral("corrupt.wmv"));
    QVERIFY(writeFile(m_corruptClip, bytes));
    // An MP4 whose index, written last, never made it: the first half of one.
    const QString whole = m_clips.filePath(QStringLiteral("whole.mp4"));
    QProcess ffmpeg;
    ffmpeg.setStandardInputFile(QProcess::nullDevice());
    ffmpeg.start(m_ffmpeg, {"-loglevel", "error", "-f", "lavfi", "-i",
                            "testsrc=size=160x120:rate=10:duration=2", "-c:v", "mpeg4", whole});
    QVERIFY(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0);
    m_truncatedClip = m_clips.filePath(QStringLiteral("truncated.wmv"));
    // The MP4 data is given a .wmv name. The run later reports "moov atom not found" for it, so
    // the converter identifies the file by its content, not by its extension.
    QVERIFY(writeFile(m_truncatedClip, contents(whole).first(QFileInfo(whole).size() / 2)));
    // A download of a five-second clip broken off at 40 %.
    m_cutClip = m_clips.filePath(QStringLiteral("cut.wmv"));
    QVERIFY(makeClip(m_cutClip, 5));
    // Multiplying before dividing keeps the 40 % exact in integers, e.g. 50,000 bytes become
    // 20,000.
    QVERIFY(writeFile(m_cutClip, contents(m_cutClip).first(QFileInfo(m_cutClip).size() * 2 / 5)));
}

void TestConvertEndToEnd::init()
{
    // The window takes this as the program's own folder; converterPlaces puts an ffmpeg beside the
    // program here.
    m_program = std::make_unique<QTemporaryDir>();
    m_temp = std::make_unique<QTemporaryDir>();
    m_env = std::make_unique<ScopedEnv>();
    // The run's work folder is expected under this path; see workFolder().
    m_env->set("temp", QFile::encodeName(m_temp->path()));
    m_services = std::make_unique<FakeServices>();
    // Queues 1000 doubles from Qt's global generator for the fake random source to hand out during
    // the test.
    for (int i = 0; i < 1000; ++i)
        m_services->random.values.append(QRandomGenerator::global()->generateDouble());
    m_form = std::make_unique<MainWindow>(m_services->context(m_program->path()));
    m_form->show();
}

void TestConvertEndToEnd::cleanup()
{
    // Reverse order of creation. The window goes first, since it was built from the services'
    // context and the program folder, and the ScopedEnv is reset before the folders its variables
    // point at are removed.
    m_form.reset();
    m_services.reset();
    m_env.reset();
    m_temp.reset();
    m_program.reset();
}

QString TestConvertEndToEnd::workFolder() const
{
    // E.g. with effective user id 1000 this is <temp>/quenlide-1000; each run's own folder sits
    // inside it.
    return m_temp->filePath(QStringLiteral("quenlide-") + QString::number(::geteuid()));
}

void TestConvertEndToEnd::convertsClipsWithAwkwardNames()
{
    // No ffmpeg beside the program: the one installed system-wide is used.
    for (const QString &clip : m_goodClips)
        m_form->inputList().AddInputFile(clip);
    m_form->inputList().AddInputFile(m_corruptClip);
    m_form->inputList().AddInputFile(m_truncatedClip);
    // A path that was never created, to be reported as missing.
    m_form->inputList().AddInputFile(m_clips.filePath(QStringLiteral("missing.wmv")));
    m_form->inputList().AddInputFile(m_cutClip);
    // Starts the batch. QTRY_VERIFY_WITH_TIMEOUT then spins the event loop for up to 120 s until
    // the run stops.
    m_form->PushButton2->click();
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->batchRun().isActive(), 120000);

    ResultsWindow *results = m_form->resultsWindow();
    QStringList names;
    for (int i = 0; i < results->results().count(); ++i)
        names.append(results->results().displayName(i));
    // Of the eight inputs, results come from the four good clips and the partly converted cut
    // clip. They keep input order, and each extension is turned to .mp4.
    QCOMPARE(names, QStringList({"clip one.mp4", "it's \"quoted\".mp4", "Fjörd 映画.mp4",
                                 "-dash.mp4", "cut.mp4"}));
    QCOMPARE(results->mColMP4Files().size(), 5);
    // This program run's own folder inside the work folder.
    const QString runFolder = QFileInfo(results->mColMP4Files().first()).absolutePath();
    QCOMPARE(QFileInfo(runFolder).absolutePath(), workFolder());
    for (const QString &path : results->mColMP4Files()) {
        QCOMPARE(QFileInfo(path).absolutePath(), runFolder);
        // Every output holds MPEG-4 video and AAC audio, whatever the source codecs were.
        QCOMPARE(streams(path), QStringList({"mpeg4,video", "aac,audio"}));
    }
    // The corrupt clip's output, if any was begun, is gone.
    QCOMPARE(QDir(runFolder).entryList({QStringLiteral("*.mp4")}, QDir::Files).size(), 5);
    // The player starts on the first output, and the results window takes the main window's place.
    QCOMPARE(results->WindowsMediaPlayer1->URL(), results->mColMP4Files().first());
    QVERIFY(results->isVisible());
    QVERIFY(!m_form->isVisible());
    // Which were left out, and what the converter said of each.
    QCOMPARE(m_services->messages.texts(),
             QStringList{"3 of 8 files could not be converted.\n"
                         "1 of 8 files were converted only in part."});
    // The message counts cover all eight inputs: the corrupt, truncated and missing clips fail,
    // and the cut clip is partial. The details give one line per such file in input order, then
    // more lines, the last of which names the log.
    const QStringList details = m_services->messages.shown.first().details.split('\n');
    // details[3], for the cut clip, must say it converted between 0:01 and 0:03 of 0:05. A cut at
    // 40 % of five seconds reaches about two seconds, and the range leaves room for where ffmpeg
    // stops.
    QCOMPARE(details.size(), 6);
    // The corrupt clip's cause text is not fixed; the check only requires that some text follows
    // "path: ".
    QVERIFY2(details[0].startsWith(m_corruptClip + ": ") &&
                 details[0].size() > m_corruptClip.size() + 2,
             qPrintable(details[0]));
    QCOMPARE(details[1], m_truncatedClip + ": the file is damaged (moov atom not found)");
    QCOMPARE(details[2], m_clips.filePath("missing.wmv") +
                             ": the file is not there (No such file or directory)");
    // What it holds of the cut clip, by the clip's own header and the converter's position.
    QVERIFY2(QRegularExpression("^" + QRegularExpression::escape(m_cutClip) +
                                ": converted 0:0[1-3] of 0:05; the file ends early, as an "
                                "interrupted download or a damaged file does$")
                 .match(details[3])
                 .hasMatch(),
             qPrintable(details[3]));
    QCOMPARE(details[5],
             "What the converter said is in " + m_dirs.stateHome() + "/quenlide/last-run.log.");
    // The log keeps the converter's own words, including those behind the truncated clip's cause.
    QVERIFY(
        contents(m_dirs.stateHome() + "/quenlide/last-run.log").contains("moov atom not found"));
}

void TestConvertEndToEnd::converterPlaces_data()
{
    QTest::addColumn<QString>("place");
    QTest::newRow("link beside the program") << "link";
    QTest::newRow("wrapper script beside the program") << "wrapper";
    QTest::newRow("on PATH in a folder under the home folder") << "home";
    QTest::newRow("nowhere") << "nowhere";
}

void TestConvertEndToEnd::converterPlaces()
{
    // Each runs confined to the folders it was found in, and still converts; without one, the
    // run fails as a whole.
    QFETCH(QString, place);
    QTemporaryDir emptyPath;
    // An empty folder as the whole PATH hides the system ffmpeg, so only the place this row sets
    // up can supply one.
    m_env->set("PATH", QFile::encodeName(emptyPath.path()));
    const QString beside = m_program->filePath(QStringLiteral("ffmpeg"));
    if (place == QLatin1String("link")) {
        QVERIFY(QFile::link(m_ffmpeg, beside));
    } else if (place == QLatin1String("wrapper")) {
        // A shell script that execs ffmpeg with its standard error discarded. The program then
        // reads no converter messages, yet it must still count the conversion as done.
        QVERIFY(writeFile(beside, "#!/bin/sh\nexec " + QFile::encodeName(m_ffmpeg) +
                                      " \"$@\" 2>/dev/null\n"));
        // Owner read and execute only, which is all the script needs to be run.
        QVERIFY(QFile::setPermissions(beside, QFile::ReadOwner | QFile::ExeOwner));
    } else if (place == QLatin1String("home")) {
        // m_dirs.home() is the isolated home folder. The copy goes into its .local/bin, and that
        // folder becomes the whole PATH.
        const QString bin = m_dirs.home() + QStringLiteral("/.local/bin");
        QVERIFY(QDir().mkpath(bin));
        QVERIFY(QFile::copy(m_ffmpeg, bin + QStringLiteral("/ffmpeg")));
        m_env->set("PATH", QFile::encodeName(bin));
    }
    const bool nowhere = place == QLatin1String("nowhere");
    // Rows that have a converter convert only the last good clip, "-dash.wmv". The nowhere row
    // adds all four clips, and they must fail together as one run-level failure.
    for (const QString &clip : nowhere ? m_goodClips : m_goodClips.mid(m_goodClips.size() - 1))
        m_form->inputList().AddInputFile(clip);
    m_form->PushButton2->click();
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->batchRun().isActive(), 120000);
    if (nowhere) {
        // A single message for the whole run rather than a count per file; the main window stays
        // up and no results are kept.
        QCOMPARE(m_services->messages.texts(), QStringList{"Failed to convert."});
        QVERIFY(m_form->isVisible());
        QVERIFY(!m_form->resultsWindow()->isVisible());
        QCOMPARE(m_form->resultsWindow()->results().count(), 0);
        return;
    }
    QCOMPARE(m_form->resultsWindow()->mColMP4Files().size(), 1);
    QCOMPARE(streams(m_form->resultsWindow()->mColMP4Files().first()),
             QStringList({"mpeg4,video", "aac,audio"}));
}

void TestConvertEndToEnd::playlistNamingAPrivateClip_data()
{
    QTest::addColumn<bool>("fileSandbox"); // off: as on a kernel without Landlock
    QTest::newRow("sandbox") << true;
    QTest::newRow("no Landlock") << false;
}

void TestConvertEndToEnd::playlistNamingAPrivateClip()
{
    // A concatenation list planted as a video, naming a clip in a private folder beside it; the
    // text check, which would keep it from the converter, is switched off.
    QFETCH(bool, fileSandbox);
    // A landlockVersion() of 0 means the kernel offers no Landlock, so the sandboxed row cannot
    // run there.
    if (fileSandbox && ConverterSandbox::landlockVersion() == 0)
        QSKIP("this kernel offers no Landlock");
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("private")));
    QVERIFY(QFile::copy(m_goodClips.first(), folder.filePath(QStringLiteral("private/clip.wmv"))));
    const QString planted = folder.filePath(QStringLiteral("holiday.wmv"));
    // "private/clip.wmv" is resolved relative to the list's own folder.
    QVERIFY(writeFile(planted, "ffconcat version 1.0\nfile private/clip.wmv\n"));
    // With the source check off, the list reaches ffmpeg. For the second row, forcing the file
    // sandbox off reproduces a kernel without Landlock.
    m_form->batchRun().setSourceCheckSkipped(true);
    m_form->batchRun().setFileSandboxForcedOff(!fileSandbox);
    if (!fileSandbox)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Landlock")));
    m_form->inputList().AddInputFile(planted);
    m_form->PushButton2->click();
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->batchRun().isActive(), 120000);
    // Whatever comes out of a list of names can only be the clip it names.
    const QStringList results = m_form->resultsWindow()->mColMP4Files();
    // Confined, the converter cannot open the named clip, so nothing comes out. Unconfined, the
    // single output holds the named clip's streams.
    QCOMPARE(results.size(), fileSandbox ? 0 : 1);
    if (!fileSandbox)
        QCOMPARE(streams(results.first()), QStringList({"mpeg4,video", "aac,audio"}));
}

void TestConvertEndToEnd::cutSources_data()
{
    // A five-second WMV made with this video codec, of which the first `percent` of its bytes
    // are kept (0: its header and the head of its data object alone).
    QTest::addColumn<QString>("codec");
    QTest::addColumn<int>("percent");
    QTest::addColumn<bool>("streamed"); // written into a pipe: a broadcast's header
    QTest::newRow("whole") << "wmv2" << 100 << false;
    QTest::newRow("cut to 40 %") << "wmv2" << 40 << false;
    // Its header announces a picture stream, whose format only a frame would tell.
    QTest::newRow("header alone") << "mpeg4" << 0 << false;
    QTest::newRow("streamed") << "wmv2" << 100 << true;
}

void TestConvertEndToEnd::cutSources()
{
    // The real converter with the program's arguments, judged as the run judges it.
    QFETCH(QString, codec);
    QFETCH(int, percent);
    QFETCH(bool, streamed);
    // The name carries the codec and the streamed flag, so rows that make different files use
    // different paths; -y lets a later row overwrite an earlier file.
    const QString whole =
        m_clips.filePath(QStringLiteral("whole-%1-%2.wmv").arg(codec).arg(streamed));
    QProcess ffmpeg;
    ffmpeg.setStandardInputFile(QProcess::nullDevice());
    // Writing to pipe:1, whose other end is this file, leaves ffmpeg unable to seek back and
    // complete the header. The row therefore expects no declared size or duration.
    if (streamed)
        ffmpeg.setStandardOutputFile(whole);
    ffmpeg.start(m_ffmpeg, {"-loglevel", "error", "-y", "-f", "lavfi", "-i",
                            "testsrc=size=160x120:rate=25:duration=5", "-f", "lavfi", "-i",
                            "sine=duration=5", "-c:v", codec, "-c:a", "wmav2", "-f", "asf",
                            streamed ? QStringLiteral("pipe:1") : whole});
    QVERIFY(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0);
    QProcess ffprobe;
    ffprobe.start(m_ffprobe,
                  {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", whole});
    QVERIFY(ffprobe.waitForFinished(60000));
    const double seconds = ffprobe.readAllStandardOutput().trimmed().toDouble();
    // For a seekable file, ffprobe must see nearly the full five seconds. A streamed file is
    // exempt, since its header declares no duration.
    QVERIFY(seconds > 4.5 || streamed);

    const QByteArray bytes = contents(whole);
    // The 64-bit little-endian value at byte offset 16, which the code takes as the header's size
    // in bytes.
    const qsizetype headerSize = qsizetype(qFromLittleEndian<quint64>(bytes.constData() + 16));
    const QString source = m_clips.filePath(QStringLiteral("source.wmv"));
    // E.g. at 40 %, 100,000 bytes keep 40,000. Percent 0 keeps the header plus 50 bytes, too few
    // for any frame.
    QVERIFY(writeFile(source,
                      bytes.first(percent > 0 ? bytes.size() * percent / 100 : headerSize + 50)));
    QProcess converter;
    converter.setStandardInputFile(QProcess::nullDevice());
    // converterArguments() supplies the program's own arguments, so the real ffmpeg runs as a
    // batch would run it.
    converter.start(m_ffmpeg, converterArguments(source, m_temp->filePath("out.mp4")));
    QVERIFY(converter.waitForFinished(60000));
    ConverterOutput output;
    output.append(converter.readAllStandardError());

    // The judging code works on an open descriptor. The declared size and duration come from
    // readDeclaredSource(fd), and the real size comes from fstat on the same descriptor.
    const int fd = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(fd >= 0);
    struct stat status {};
    QCOMPARE(::fstat(fd, &status), 0);
    const DeclaredSource declared = readDeclaredSource(fd);
    ::close(fd);
    // judgeConversion weighs what the header declares against the actual byte count and against
    // what the converter reported.
    const ConversionCompleteness judged = judgeConversion(declared, status.st_size, output);
    const QByteArray said = output.text();
    if (streamed) {
        // A header written to a pipe declares neither a size (-1) nor a duration (-1.0).
        QCOMPARE(declared.fileSize, qint64(-1));
        QCOMPARE(declared.durationSeconds, -1.0);
    } else {
        QCOMPARE(declared.fileSize, qint64(bytes.size()));
        // Otherwise the header declares the whole file's size and a duration within 0.1 s of
        // ffprobe's.
        QVERIFY2(qAbs(declared.durationSeconds - seconds) < 0.1,
                 qPrintable(QString::number(declared.durationSeconds)));
    }
    if (percent == 100) {
        QCOMPARE(converter.exitCode(), 0);
        QVERIFY2(!judged.partial, said.constData());
    } else if (percent > 0) {
        // ffmpeg reads what there is, says "Duration: N/A", and succeeds.
        QCOMPARE(converter.exitCode(), 0);
        // For example, a 5 s source cut to 40 % converts about 2 s, which lies between 0.5 and 3.0
        // (0.6 × 5).
        QVERIFY2(judged.partial && judged.endsEarly && judged.fallsShort, said.constData());
        QCOMPARE(judged.declaredSeconds, declared.durationSeconds);
        QVERIFY2(judged.convertedSeconds > 0.5 && judged.convertedSeconds < 0.6 * seconds,
                 qPrintable(QString::number(judged.convertedSeconds)));
    } else {
        // With the header alone, ffmpeg fails, the file still counts as ending early, and
        // failureCause names the missing frame.
        QVERIFY(converter.exitCode() != 0);
        QVERIFY(judged.endsEarly);
        QCOMPARE(output.failureCause(source),
                 "the file holds no picture or sound (Cannot determine format of input stream "
                 "0:0 after EOF)");
    }
}

QTEST_MAIN(TestConvertEndToEnd)
#include "tst_convert_e2e.moc"
