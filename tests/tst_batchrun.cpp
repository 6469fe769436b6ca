#include "app/endsignals.h"
#include "app/mainwindow.h"
#include "asfheader.h"
#include "convert/batchrun.h"
#include "convert/convertercommand.h"
#include "convert/convertersandbox.h"
#include "convert/runrecord.h"
#include "convert/workfolder.h"
#include "fakeconverterenv.h"
#include "fakeservices.h"
#include "inputlist/addqueue.h"
#include "inputlist/inputlist.h"
#include "results/playerwidget.h"
#include "results/resultsmodel.h"
#include "results/resultswindow.h"
#include "settings/quenlideerror.h"
#include "testenv.h"
#include "util/cleanuppool.h"
#include "util/fileutil.h"
#include "widgets/textprogressbar.h"
#include "widgets/windowroutines.h"

#include <QDir>
#include <QDirIterator>
#include <QLineEdit>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>

namespace {
// The start of an ASF header: what a real .wmv begins with.
const QByteArray kVideoBytes("0&\xb2u\x8e\x66\xcf\x11\xa6\xd9\x00\xaa\x00\x62\xcel", 16);
// Environment variables for the stand-in converter.
using ConverterSettings = QList<std::pair<QByteArray, QByteArray>>;
// What the run lacks from the start, or the library the sandbox keeps from the converter: named
// in what the stand-in says as a loader would, or found by the real loader only through
// LD_LIBRARY_PATH.
enum class RunHindrance { Nothing, NoConverter, NoWorkFolder, LibraryRefused, LibraryOutside };
} // namespace

Q_DECLARE_METATYPE(RunHindrance)

class TestBatchRun : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void displayNames_data();
    void displayNames();
    void converterLookup_data();
    void converterLookup();
    void workNamesAreRedrawnWhileTaken();
    void walkEndingDuringTheRunLeavesItsHourglass();
    void firstSourceMissing();
    void failedConversions_data();
    void failedConversions();
    void emptyListKeepsEarlierResults();
    void resultsOfARun_data();
    void resultsOfARun();
    void progressWithinAFile_data();
    void progressWithinAFile();
    void partialConversionsAreTold_data();
    void partialConversionsAreTold();
    void logThatCannotBeWritten();
    void logWriteKilledHalfWay_data();
    void logWriteKilledHalfWay();
    void workFolderFromTheEnvironment_data();
    void workFolderFromTheEnvironment();
    void closingStopsTheConverter_data();
    void closingStopsTheConverter();
    void resultsOfAnEndedInstance_data();
    void resultsOfAnEndedInstance();
    void secondStartDoesNothing();
    void progressFollowsTheRows_data();
    void progressFollowsTheRows();
    void converterIsConfined_data();
    void converterIsConfined();
    void descriptorsSealedEachWay_data();
    void descriptorsSealedEachWay();
    void stopEndsTheRun_data();
    void stopEndsTheRun();
    void sourceChangedDuringItsConversion_data();
    void sourceChangedDuringItsConversion();
    void leftoversGoAtStartAndEnd_data();
    void leftoversGoAtStartAndEnd();

private:
    // Writes `content` to each source (none when it is null) and adds it to the list; their paths.
    QString source(const QString &name, const QByteArray &content = kVideoBytes)
    {
        const QString path = m_files->filePath(name);
        if (!content.isNull())
            writeFile(path, content);
        return path;
    }
    QStringList addSources(const QStringList &names, const QByteArray &content = kVideoBytes)
    {
        QStringList paths;
        for (const QString &name : names) {
            paths << source(name, content);
            m_form->inputList().AddInputFile(paths.last());
        }
        return paths;
    }
    QString workFolder() const
    {
        return m_temp->filePath(QStringLiteral("quenlide-") + QString::number(::geteuid()));
    }
    // This program run's own folder inside the work folder.
    QString runFolder() const
    {
        const QStringList runs =
            QDir(workFolder()).entryList({QStringLiteral("run-*")}, QDir::Dirs);
        return runs.size() == 1 ? workFolder() + QLatin1Char('/') + runs.first() : QString();
    }
    // Work files anywhere in the work folder.
    QStringList workFiles() const
    {
        QStringList names;
        QDirIterator it(workFolder(), {QStringLiteral("tvorin*")}, QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            names.append(it.next());
        return names;
    }
    QList<QList<QByteArray>> calls() const { return readConverterLog(m_log); }
    QList<QByteArray> expectedArgv(const QString &sourcePath, const QString &workPath) const
    {
        return encodedArgv(m_program->filePath(QStringLiteral("ffmpeg")),
                           {"-i", sourcePath, "-b", "600", "-vcodec", "mpeg4", "-ab", "128",
                            "-acodec", "aac", workPath});
    }
    QString logPath() const
    {
        return m_dirs.stateHome() + QStringLiteral("/quenlide/last-run.log");
    }
    // The details of a run's closing box: each failed source and its cause, then the log.
    QString details(const QList<std::pair<QString, QString>> &failures) const
    {
        QString text;
        for (const auto &[path, cause] : failures)
            text += path + QStringLiteral(": ") + cause + QLatin1Char('\n');
        return text + QStringLiteral("\nWhat the converter said is in ") + logPath() + '.';
    }
    // Takes away what the run needs or the library the sandbox refuses, fills the cause in and
    // expects the warning, once.
    void expectRunWarning(RunHindrance hindrance, QString &cause);
    // "Start Converting", then the run's end.
    void start()
    {
        m_form->PushButton2->click();
        QTRY_VERIFY_WITH_TIMEOUT(!m_form->batchRun().isActive(), 20000);
    }
    // The one box shown, always with the program's title and an OK button.
    void expectBox(const QString &text, const QString &details, QWidget *parent,
                   MessageIcon icon = MessageIcon::Warning) const
    {
        QCOMPARE(m_services->messages.texts(), QStringList{text});
        const MessageRequest &box = m_services->messages.shown.first();
        QCOMPARE(box.parent, parent);
        QCOMPARE(box.icon, icon);
        QCOMPARE(box.title, QStringLiteral("Quenlide"));
        QCOMPARE(box.buttons, MessageButtons::Ok);
        QCOMPARE(box.details, details);
    }
    QStringList resultNames() const
    {
        QStringList names;
        for (int i = 0; i < m_form->resultsWindow()->results().count(); ++i)
            names << m_form->resultsWindow()->results().displayName(i);
        return names;
    }
    // The stand-in built into a folder tree of its own under the test's files, outside every
    // folder the sandbox allows, and found on PATH: "bin" puts it in <tree>/bin, "libexec" in
    // <tree>/libexec, "wrapper" beside a script in <tree>/bin that runs it; its library goes
    // into `libraryFolder`, <tree>/lib when none is given.
    bool installConverterTree(const QString &layout, const QString &libraryFolder = QString());

    IsolatedUserDirs m_dirs;
    std::unique_ptr<QTemporaryDir> m_program;
    std::unique_ptr<QTemporaryDir> m_temp;
    std::unique_ptr<QTemporaryDir> m_files;
    std::unique_ptr<ScopedEnv> m_env;
    std::unique_ptr<FakeServices> m_services;
    std::unique_ptr<MainWindow> m_form;
    QString m_log;
    std::unique_ptr<InheritedFile> m_logFile;
};

void TestBatchRun::init()
{
    m_program = std::make_unique<QTemporaryDir>();
    m_temp = std::make_unique<QTemporaryDir>();
    m_files = std::make_unique<QTemporaryDir>();
    QVERIFY(installFakeConverter(m_program->path()));
    m_env = std::make_unique<ScopedEnv>();
    for (const QString &name : QProcessEnvironment::systemEnvironment().keys()) {
        if (name.toLower() == QLatin1String("temp"))
            m_env->unset(name.toLocal8Bit().constData());
    }
    m_env->set("temp", QFile::encodeName(m_temp->path()));
    m_log = m_files->filePath(QStringLiteral("converter.log"));
    m_logFile = std::make_unique<InheritedFile>(m_log);
    m_env->set("FAKECONVERTER_LOG", m_logFile->variable());
    m_services = std::make_unique<FakeServices>();
    for (int i = 0; i < 4000; ++i)
        m_services->random.values.append(QRandomGenerator::global()->generateDouble());
    m_form = std::make_unique<MainWindow>(m_services->context(m_program->path()));
    m_form->batchRun().passDescriptorToConverter(m_logFile->fd());
    m_form->show();
}

void TestBatchRun::cleanup()
{
    m_form.reset();
    m_services.reset();
    m_env.reset();
    m_logFile.reset();
    m_files.reset();
    m_temp.reset();
    m_program.reset();
}

void TestBatchRun::displayNames_data()
{
    QTest::addColumn<QString>("sourcePath");
    QTest::addColumn<QString>("displayName");
    QTest::newRow("plain") << QString("/v/clip.wmv") << QString("clip.mp4");
    QTest::newRow("two dots") << QString("/v/a.b.wmv") << QString("a.b.mp4");
    QTest::newRow("dotted folder") << QString("/v.x/party.final.wmv") << QString("party.final.mp4");
    QTest::newRow("no extension") << QString("/v/noext") << QString("noext.mp4");
    QTest::newRow("hidden") << QString("/v/.h.wmv") << QString(".h.mp4");
}

void TestBatchRun::displayNames()
{
    QFETCH(QString, sourcePath);
    QFETCH(QString, displayName);
    QCOMPARE(displayNameFor(sourcePath), displayName);
}

void TestBatchRun::converterLookup_data()
{
    QTest::addColumn<QString>("beside"); // "executable", "plain" or "none"
    QTest::addColumn<bool>("onPath");
    QTest::addColumn<QString>("expected"); // "beside" or "path"
    QTest::newRow("beside the program") << "executable" << true << "beside";
    QTest::newRow("beside but not executable") << "plain" << true << "path";
    QTest::newRow("only on PATH") << "none" << true << "path";
    QTest::newRow("nowhere") << "none" << false << "beside";
}

void TestBatchRun::converterLookup()
{
    QFETCH(QString, beside);
    QFETCH(bool, onPath);
    QFETCH(QString, expected);
    QTemporaryDir program;
    QTemporaryDir pathFolder;
    const QString besidePath = program.filePath(QStringLiteral("ffmpeg"));
    if (beside == QLatin1String("executable"))
        QVERIFY(installFakeConverter(program.path()));
    else if (beside == QLatin1String("plain"))
        QVERIFY(writeFile(besidePath, "not a program"));
    if (onPath)
        QVERIFY(installFakeConverter(pathFolder.path()));
    m_env->set("PATH", QFile::encodeName(pathFolder.path()));
    QCOMPARE(converterPath(program.path()), expected == QLatin1String("beside")
                                                ? besidePath
                                                : pathFolder.filePath(QStringLiteral("ffmpeg")));
}

void TestBatchRun::workNamesAreRedrawnWhileTaken()
{
    // A first run makes this program's work folder; the name to be drawn next is taken there.
    addSources({"a.wmv"});
    start();
    QCOMPARE(m_form->resultsWindow()->mColMP4Files().size(), 1);
    m_services->random.values =
        QList<double>{0.0, 0.12, 0.25, 0.37, 0.5, 0.62, 0.75, 0.999} + QList<double>(8, 0.9999999);
    m_services->random.seeds = 0;
    const QString taken = runFolder() + QStringLiteral("/tvorin12345679.mp4");
    QVERIFY(writeFile(taken, "someone else's"));
    start();
    QCOMPARE(m_services->random.seeds, 16); // re-seeded before every digit of both names
    QCOMPARE(m_form->resultsWindow()->mColMP4Files(),
             QStringList{runFolder() + QStringLiteral("/tvorin99999999.mp4")});
    // The first run's result is no namesake of the second's.
    QCOMPARE(resultNames(), QStringList{"a.mp4"});
    QCOMPARE(contents(taken), QByteArray("someone else's"));
}

void TestBatchRun::walkEndingDuringTheRunLeavesItsHourglass()
{
    m_env->set("FAKECONVERTER_SLEEP_MS", "1000");
    addSources({"a.wmv"});
    QVERIFY(writeFile(m_files->filePath(QStringLiteral("walked/b.wmv")), "x"));
    m_services->prompt.answers = {QStringLiteral("wmv")};
    m_services->folders.answers = {m_files->filePath(QStringLiteral("walked"))};
    connect(
        &m_form->batchRun(), &BatchRun::rowStarted, this, [this] { m_form->PushButton3->click(); },
        Qt::SingleShotConnection);
    // What shows over the windows once the walk is done, the converter still at work.
    int shown = -1;
    connect(&m_form->adds(), &AddQueue::idle, this, [&] {
        if (m_form->batchRun().isActive() && QGuiApplication::overrideCursor())
            shown = QGuiApplication::overrideCursor()->shape();
    });
    start();
    QCOMPARE(m_form->inputList().rowCount(), 2);
    QCOMPARE(shown, int(Qt::WaitCursor));
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestBatchRun::firstSourceMissing()
{
    const QString gone = addSources({"gone.wmv"}, QByteArray()).first();
    addSources({"second.wmv"});
    bool resultsShown = false;
    m_services->messages.onShow = [&](const MessageRequest &) {
        resultsShown = m_form->resultsWindow()->isVisible() && !m_form->isVisible();
    };
    start();
    QVERIFY(resultsShown);
    // Over the results, the one that is missing from them, and why.
    expectBox("1 of 2 files could not be converted.",
              details({{gone, "the converter failed with exit code 1"}}), m_form->resultsWindow());
    const auto log = calls();
    QCOMPARE(log.size(), 2); // the converter ran for both
    ResultsWindow *resultsWindow = m_form->resultsWindow();
    QCOMPARE(resultNames(), QStringList{"second.mp4"});
    QCOMPARE(resultsWindow->mColMP4Files(), QStringList{QFile::decodeName(log[1].last())});
    QCOMPARE(resultsWindow->WindowsMediaPlayer1->URL(), resultsWindow->mColMP4Files().first());
    QVERIFY(resultsWindow->isVisible());
    QVERIFY(!m_form->isVisible());
    QCOMPARE(workFiles().size(), 1);
    // Back in the list, each row says how it went.
    const InputList &list = m_form->inputList();
    QCOMPARE(list.index(0).data(Qt::AccessibleDescriptionRole).toString(),
             "Not converted: the converter failed with exit code 1");
    QCOMPARE(list.index(1).data(Qt::AccessibleDescriptionRole).toString(), "Converted");
}

void TestBatchRun::failedConversions_data()
{
    QTest::addColumn<RunHindrance>("hindrance");
    QTest::addColumn<ConverterSettings>("settings"); // for the stand-in
    // What the stand-in writes on its standard error ("%s": the source).
    QTest::addColumn<QByteArray>("said");
    QTest::addColumn<QByteArray>("content"); // of both sources; null: the sources are missing
    QTest::addColumn<int>("converterCalls");
    QTest::addColumn<QString>("cause"); // "%1": the converter, or the folder no work folder fits in
    const QByteArray video = kVideoBytes + QByteArray(5000, 'v');
    const ConverterSettings failing{{"FAKECONVERTER_EXIT", "1"}};
    const auto row = [&](const char *tag, const ConverterSettings &settings, const QByteArray &said,
                         const QByteArray &content, int converterCalls, const QString &cause,
                         RunHindrance hindrance = RunHindrance::Nothing) {
        QTest::newRow(tag) << hindrance << settings << said << content << converterCalls << cause;
    };
    row("exit code 3", {{"FAKECONVERTER_EXIT", "3"}}, {}, video, 2,
        "the converter failed with exit code 3");
    row("bad data", failing,
        "ffmpeg version 5.1\n  Duration: N/A\n%s: Invalid data found when processing input\n",
        video, 2, "not a video the converter can read (Invalid data found when processing input)");
    row("truncated", failing,
        "frame=  1 time=00:00:00.04\r[mov,mp4,m4a @ 0x5646894688c0] moov atom not "
        "found\nframe=  2 time=00:00:00.08\rConversion failed!\n",
        video, 2, "the file is damaged (moov atom not found)");
    row("prints megabytes",
        failing + ConverterSettings{{"FAKECONVERTER_NOISE", QByteArray::number(8 << 20)}},
        "\n%s: Oops\n", video, 2, "Oops");
    row("killed by a signal", {{"FAKECONVERTER_CRASH", "1"}}, {}, video, 2,
        "the converter ended by signal 6");
    const QString nothing = QStringLiteral("the converter reported success but wrote nothing");
    row("success without output", {{"FAKECONVERTER_BYTES", "-1"}}, {}, video, 2, nothing);
    row("empty output", {{"FAKECONVERTER_BYTES", "0"}}, {}, video, 2, nothing);
    row("missing sources", {}, {}, {}, 2, "the converter failed with exit code 1");
    // Text is never handed over, however it is named: the converter would open what it names.
    const QString text = QStringLiteral("not a video: the file holds plain text");
    row("playlist disguised as .wmv", {}, {},
        "#EXTM3U\r\n#EXTINF:-1,\tclip\r\n/home/someone/private.mp4\n\f"
        "http://example.invalid/x.wmv\n\xc3\xa9t\xc3\xa9\n",
        0, text);
    row("empty sources", {}, {}, "", 0, "the file is empty");
    row("binary after 4 KiB of text", {}, {}, QByteArray(4096, 'x') + kVideoBytes, 0, text);
    // The box cannot say why; standard error does, once.
    row("no converter", {}, {}, video, 0,
        "the converter %1 could not be started: File or path not found", RunHindrance::NoConverter);
    row("no work folder", {}, {}, video, 0,
        "no work folder can be made in %1: File or path not found", RunHindrance::NoWorkFolder);
    // The cause names the library and the sandbox rather than the loader's words. The real loader
    // names the last place it looked, a system folder ("No such file or directory").
    const QString library =
        QStringLiteral("the converter could not load its library %1: "
                       "Quenlide's sandbox does not allow the converter to read it");
    row("the loader's permission denied", {{"FAKECONVERTER_EXIT", "127"}},
        "ffmpeg: error while loading shared libraries: libavcodec.so.59: cannot open shared object "
        "file: Permission denied\n",
        video, 2, library, RunHindrance::LibraryRefused);
    row("found only through LD_LIBRARY_PATH", {}, {}, video, 0, library,
        RunHindrance::LibraryOutside);
}

void TestBatchRun::failedConversions()
{
    QFETCH(RunHindrance, hindrance);
    QFETCH(ConverterSettings, settings);
    QFETCH(QByteArray, said);
    QFETCH(QByteArray, content);
    QFETCH(int, converterCalls);
    QFETCH(QString, cause);
    if (hindrance >= RunHindrance::LibraryRefused && ConverterSandbox::landlockVersion() == 0)
        QSKIP("this kernel offers no Landlock");
    for (const auto &[name, value] : settings)
        m_env->set(name.constData(), value);
    m_env->set("FAKECONVERTER_STDERR", said);
    if (hindrance != RunHindrance::Nothing)
        expectRunWarning(hindrance, cause);
    const QStringList sources = addSources({"a.wmv", "b.wmv"}, content);
    start();
    QCOMPARE(calls().size(), converterCalls);
    expectBox("Failed to convert.", details({{sources[0], cause}, {sources[1], cause}}),
              m_form.get());
    // The log holds what the converter said of each, however much it said.
    const QByteArray log = contents(logPath());
    for (const QString &path : sources) {
        QVERIFY(log.contains(QFile::encodeName(path) + "\n  not converted: " + cause.toUtf8()));
        if (!said.isEmpty())
            QVERIFY(log.contains(
                QByteArray(said).replace("%s", QFile::encodeName(path)).replace('\r', '\n')));
    }
    QVERIFY2(log.size() < 8 * ConverterOutput::kKeptBytes, qPrintable(QString::number(log.size())));
    QVERIFY(m_form->isVisible());
    QCOMPARE(m_form->ProgressBar1->text(), QStringLiteral("Progress Bar"));
    QCOMPARE(m_form->inputList().count(), 2);
    QCOMPARE(m_form->resultsWindow()->results().count(), 0);
    QVERIFY(m_form->resultsWindow()->mColMP4Files().isEmpty());
    QVERIFY(!m_form->resultsWindow()->isVisible());
    // Partial or empty output of a failed converter is removed, not left in the work folder.
    QCOMPARE(workFiles(), QStringList());
}

void TestBatchRun::expectRunWarning(RunHindrance hindrance, QString &cause)
{
    QString warning;
    if (hindrance >= RunHindrance::LibraryRefused) {
        const QString library =
            hindrance == RunHindrance::LibraryRefused ? "libavcodec.so.59" : "libfakecodec.so";
        if (hindrance == RunHindrance::LibraryOutside) {
            const QString elsewhere = m_files->filePath(QStringLiteral("elsewhere"));
            QVERIFY(installConverterTree(QStringLiteral("bin"), elsewhere));
            m_env->set("LD_LIBRARY_PATH", QFile::encodeName(elsewhere));
        }
        cause = cause.arg(library);
        QTest::ignoreMessage(QtWarningMsg,
                             qPrintable("Quenlide: the converter cannot load its library " +
                                        library + ": the sandbox does not let it read that file."));
        // Said once on standard error, whichever library it is.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("cannot load its library")));
        return;
    }
    if (hindrance == RunHindrance::NoConverter) {
        QVERIFY(QFile::remove(m_program->filePath(QStringLiteral("ffmpeg"))));
        QVERIFY(QDir().mkpath(m_files->filePath(QStringLiteral("empty"))));
        m_env->set("PATH", QFile::encodeName(m_files->filePath(QStringLiteral("empty"))));
        cause = cause.arg(m_program->filePath(QStringLiteral("ffmpeg")));
        warning = QString(cause).replace(QStringLiteral("could not"), QStringLiteral("cannot"));
    } else {
        // "temp" names a folder that is not there: no private folder can be made in it.
        cause = cause.arg(m_temp->filePath(QStringLiteral("gone")));
        m_env->set("temp", QFile::encodeName(m_temp->filePath(QStringLiteral("gone"))));
        warning = cause;
    }
    QTest::ignoreMessage(QtWarningMsg, qPrintable("Quenlide: " + warning + "."));
    QTest::failOnWarning(QRegularExpression(QRegularExpression::escape(warning)));
}

void TestBatchRun::emptyListKeepsEarlierResults()
{
    addSources({"a.wmv"});
    start();
    const QStringList earlier = m_form->resultsWindow()->mColMP4Files();
    QCOMPARE(earlier.size(), 1);
    m_form->resultsWindow()->hide();
    m_form->show();
    m_form->PushButton6->click();
    start();
    expectBox("No files added.", QString(), m_form.get(), MessageIcon::None);
    QCOMPARE(calls().size(), 1);
    QCOMPARE(m_form->resultsWindow()->mColMP4Files(), earlier);
    QCOMPARE(m_form->resultsWindow()->results().count(), 1);
    QVERIFY(m_form->isVisible());
}

void TestBatchRun::resultsOfARun_data()
{
    // The sources (in folders of their own for namesakes), the names their results show and are
    // saved under, and a file already in the output folder.
    QTest::addColumn<QStringList>("sources");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("already");
    QTest::newRow("names a shell or a parser would trip over")
        << QStringList{"dir with blanks/clip one.wmv", "say \"hi\" 'x'.wmv", "Fjörd 映画.wmv",
                       "-dash.final.wmv", "line\nbreak.wmv"}
        << QStringList{"clip one.mp4", "say \"hi\" 'x'.mp4", "Fjörd 映画.mp4", "-dash.final.mp4",
                       "line\nbreak.mp4"}
        << "";
    QTest::newRow("same source twice")
        << QStringList{"twice.wmv", "twice.wmv"} << QStringList{"twice.mp4", "twice (2).mp4"} << "";
    QTest::newRow("same name") << QStringList{"1/VID0001.wmv", "2/VID0001.wmv"}
                               << QStringList{"VID0001.mp4", "VID0001 (2).mp4"} << "";
    QTest::newRow("case only") << QStringList{"1/clip.wmv", "2/CLIP.WMV", "3/Clip.wmv"}
                               << QStringList{"clip.mp4", "CLIP (2).mp4", "Clip (3).mp4"} << "";
    QTest::newRow("three of a name and one named like a namesake")
        << QStringList{"1/a.wmv", "2/a (2).wmv", "3/a.wmv", "4/a.wmv"}
        << QStringList{"a.mp4", "a (2).mp4", "a (3).mp4", "a (4).mp4"} << "";
    QTest::newRow("a plain file already there is still replaced")
        << QStringList{"1/VID0001.wmv", "2/VID0001.wmv"}
        << QStringList{"VID0001.mp4", "VID0001 (2).mp4"} << "VID0001 (2).mp4";
}

void TestBatchRun::resultsOfARun()
{
    QFETCH(QStringList, sources);
    QFETCH(QStringList, names);
    QFETCH(QString, already);
    const QStringList paths = addSources(sources);
    start();
    ResultsWindow *results = m_form->resultsWindow();
    const QStringList work = results->mColMP4Files();
    QCOMPARE(resultNames(), names);
    QCOMPARE(work.size(), names.size());
    QCOMPARE(QSet<QString>(work.begin(), work.end()).size(), work.size());
    QCOMPARE(workFiles().size(), names.size());
    const auto log = calls();
    QCOMPARE(log.size(), names.size());
    const QRegularExpression workName(QStringLiteral("^tvorin[1-9]{8}\\.mp4$"));
    for (int i = 0; i < work.size(); ++i) {
        QCOMPARE(log[i], expectedArgv(paths[i], work[i]));
        QCOMPARE(QFileInfo(work[i]).absolutePath(), runFolder());
        QVERIFY2(workName.match(QFileInfo(work[i]).fileName()).hasMatch(), qPrintable(work[i]));
        QCOMPARE(GetFileSizeBytes(work[i]), qint64(1024));
    }
    QCOMPARE(results->WindowsMediaPlayer1->URL(), work[0]);
    QVERIFY(results->isVisible());
    QVERIFY(!m_form->isVisible());
    QVERIFY(m_services->messages.shown.isEmpty());
    // The log names the user's files: its folder is theirs alone.
    struct stat logFolder {};
    QCOMPARE(::stat(QFile::encodeName(QFileInfo(logPath()).path()).constData(), &logFolder), 0);
    QCOMPARE(logFolder.st_mode & 0777, mode_t(0700));

    // What the list shows is what lands in the folder.
    QTemporaryDir out;
    if (!already.isEmpty())
        QVERIFY(writeFile(out.filePath(already), "old"));
    results->Text1->setText(out.path() + QLatin1Char('/'));
    QSignalSpy saved(results, &ResultsWindow::saveFinished);
    results->PushButton6->click();
    QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, 20000);
    QStringList sorted = names;
    sorted.sort();
    QCOMPARE(::names(out.path()), sorted);
    for (const QString &name : names)
        QCOMPARE(GetFileSizeBytes(out.filePath(name)), qint64(1024));
}

void TestBatchRun::progressWithinAFile_data()
{
    // How far the fake clock moves on each read; which source fails; what the second source's
    // converter says (null: as the first's); what the bar tells beside its text.
    QTest::addColumn<qint64>("msPerRead");
    QTest::addColumn<QByteArray>("failing");
    QTest::addColumn<QByteArray>("secondSaid");
    QTest::addColumn<QStringList>("details");
    const auto row = [](const char *tag, qint64 msPerRead, const QByteArray &failing,
                        const QByteArray &secondSaid, const QStringList &details) {
        QTest::newRow(tag) << msPerRead << failing << secondSaid << details;
    };
    // 40 % of a half after a minute: 4 minutes to go; a half after 90 s; 70 % after 2 minutes.
    row("two alike", 30000, {}, {},
        {"File 1 of 2", "File 1 of 2, 40 %, about 4 minutes left",
         "File 2 of 2, about 2 minutes left", "File 2 of 2, 40 %, less than a minute left"});
    row("the second declares no duration", 30000, {}, "frame=  1 time=00:08:00.00 speed=1x\r",
        {"File 1 of 2", "File 1 of 2, 40 %, about 4 minutes left",
         "File 2 of 2, about 2 minutes left"});
    // Nothing is estimated within the first five seconds.
    row("within five seconds", 1000, {}, {},
        {"File 1 of 2", "File 1 of 2, 40 %", "File 2 of 2", "File 2 of 2, 40 %"});
    // A failed file needs no more time: 40 % of the one left after 2 minutes.
    row("the first fails", 30000, "a.wmv", {},
        {"File 1 of 2", "File 1 of 2, 40 %, about 4 minutes left", "File 2 of 2",
         "File 2 of 2, 40 %, about 3 minutes left"});
    row("past an hour", 600000, {}, {},
        {"File 1 of 2", "File 1 of 2, 40 %, about 80 minutes left",
         "File 2 of 2, about 30 minutes left", "File 2 of 2, 40 %, about 17 minutes left"});
}

void TestBatchRun::progressWithinAFile()
{
    QFETCH(qint64, msPerRead);
    QFETCH(QByteArray, failing);
    QFETCH(QByteArray, secondSaid);
    QFETCH(QStringList, details);
    // Two sources of a size; each converter tells its source lasts 20 minutes, then that it is
    // at 8 minutes, and goes on.
    m_env->set("FAKECONVERTER_STDERR", "Input #0, asf, from '%s':\n  Duration: 00:20:00.00, "
                                       "start: 0.000000, bitrate: 1 kb/s\nframe=  1 fps=0.0 "
                                       "q=0.0 size=0kB time=00:08:00.00 bitrate=N/A speed=1x\r");
    m_env->set("FAKECONVERTER_SLEEP_MS", "300");
    m_env->set("FAKECONVERTER_FAIL_FOR", failing);
    addSources({"a.wmv", "b.wmv"});
    m_services->clock.advancePerRead = msPerRead;
    connect(&m_form->batchRun(), &BatchRun::rowStarted, this, [&](int done) {
        if (done == 1 && !secondSaid.isNull())
            m_env->set("FAKECONVERTER_STDERR", secondSaid);
    });
    // What the bar tells beside its own text, each time the run has moved on; a screen reader
    // hears that rather than the changing count.
    QStringList told;
    TextProgressBar *bar = m_form->ProgressBar1;
    connect(&m_form->batchRun(), &BatchRun::progressed, this, [&] {
        told << bar->toolTip();
        QCOMPARE(bar->accessibleDescription(), bar->toolTip());
    });
    connect(&m_form->batchRun(), &BatchRun::progressTextChanged, this, [&] {
        if (!bar->detail().isEmpty())
            QCOMPARE(bar->accessibleDescription(), bar->detail());
    });
    QList<int> values;
    connect(bar, &QProgressBar::valueChanged, [&](int value) { values << value; });
    start();
    QCOMPARE(told, details);
    QCOMPARE(values, QList<int>({50, 100, 0}));
    QCOMPARE(bar->toolTip(), QString());
    QCOMPARE(bar->accessibleDescription(), QStringLiteral("Progress Bar"));
}

void TestBatchRun::partialConversionsAreTold_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("said"); // by the stand-in converter on its standard error
    QTest::addColumn<QString>("shortfall");
    const QByteArray video = kVideoBytes + QByteArray(5000, 'v');
    const QByteArray reached = "frame= 99 time=00:00:43.00 bitrate=1k\r";
    QTest::newRow("falls short of its duration")
        << video << "  Duration: 00:01:51.00, start: 0.000000\n" + reached
        << "converted 0:43 of 1:51";
    // The header declares 247325 bytes and 5.046 seconds.
    QTest::newRow("ends before its header says")
        << asfHeader({}) << QByteArray("frame= 9 time=00:00:02.00 bitrate=1k\r")
        << "converted 0:02 of 0:05; the file ends early, as an interrupted download or a "
           "damaged file does";
    QTest::newRow("duration only estimated")
        << video
        << "[asf @ 0x1] Estimating duration from bitrate, this may be inaccurate\n  Duration: "
           "00:01:51.00, start: 0.000000\n" +
               reached
        << QString();
    QTest::newRow("declares nothing") << video << reached << QString();
}

void TestBatchRun::partialConversionsAreTold()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, said);
    QFETCH(QString, shortfall);
    m_env->set("FAKECONVERTER_STDERR", said);
    const QString path = addSources({"cut.wmv"}, content).first();
    start();
    // Kept all the same: it is all the source holds.
    const ResultsModel &results = m_form->resultsWindow()->results();
    QCOMPARE(results.count(), 1);
    const QString described = results.index(0).data(Qt::AccessibleDescriptionRole).toString();
    const QString rowState =
        m_form->inputList().index(0).data(Qt::AccessibleDescriptionRole).toString();
    if (shortfall.isEmpty()) {
        QVERIFY(m_services->messages.shown.isEmpty());
        QCOMPARE(rowState, "Converted");
        QVERIFY(described.isEmpty());
        return;
    }
    expectBox("1 of 1 files were converted only in part.", details({{path, shortfall}}),
              m_form->resultsWindow());
    QCOMPARE(described, "Converted only in part: " + shortfall);
    QCOMPARE(rowState, "Converted only in part: " + shortfall);
    QVERIFY(contents(logPath()).contains("  only in part: " + shortfall.toUtf8() + "\n"));
}

void TestBatchRun::logThatCannotBeWritten()
{
    // Where the log would go is a file: the run goes on all the same and names no log.
    QVERIFY(QDir(m_dirs.stateHome() + QStringLiteral("/quenlide")).removeRecursively());
    QVERIFY(writeFile(m_dirs.stateHome() + QStringLiteral("/quenlide"), "in the way"));
    const QString text = addSources({"notes.wmv"}, "just words\n").first();
    addSources({"a.wmv"});
    start();
    QCOMPARE(m_form->resultsWindow()->results().count(), 1);
    expectBox("1 of 2 files could not be converted.",
              text + QStringLiteral(": not a video: the file holds plain text"),
              m_form->resultsWindow());
    QVERIFY(QFile::remove(m_dirs.stateHome() + QStringLiteral("/quenlide")));
}

void TestBatchRun::logWriteKilledHalfWay_data()
{
    QTest::addColumn<bool>("writing"); // its writer, another instance, still runs
    QTest::newRow("writer ended") << false;
    QTest::newRow("writer still writing") << true;
}

void TestBatchRun::logWriteKilledHalfWay()
{
    QFETCH(bool, writing);
    const QString left = logPath() + QStringLiteral(".Ab3xYz");
    QVERIFY(writeFile(left, "Quenlide, conversion of"));
    const int fd = ::open(QFile::encodeName(left).constData(), O_RDONLY | O_CLOEXEC);
    const auto closeFd = qScopeGuard([fd] { ::close(fd); });
    QVERIFY(!writing || ::flock(fd, LOCK_EX) == 0);
    addSources({"a.wmv"});
    start();
    QCOMPARE(QFileInfo::exists(left), writing);
}

void TestBatchRun::workFolderFromTheEnvironment_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("linkPlanted");
    // Between two runs, as a temp cleaner would: 1 the run folder, 2 the private folder.
    QTest::addColumn<int>("removed");
    QTest::newRow("temp") << QByteArray("temp") << false << 0;
    QTest::newRow("TEMP") << QByteArray("TEMP") << false << 0;
    QTest::newRow("Temp, link planted") << QByteArray("Temp") << true << 0;
    QTest::newRow("run folder removed between runs") << QByteArray("temp") << false << 1;
    QTest::newRow("private folder removed between runs") << QByteArray("temp") << false << 2;
}

void TestBatchRun::workFolderFromTheEnvironment()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, linkPlanted);
    QFETCH(int, removed);
    QTemporaryDir base;
    QTemporaryDir elsewhere;
    m_env->unset("temp");
    m_env->set(name.constData(), QFile::encodeName(base.path()));
    const QString own = base.filePath(QStringLiteral("quenlide-") + QString::number(::geteuid()));
    if (linkPlanted)
        QVERIFY(QFile::link(elsewhere.path(), own));
    addSources({"a.wmv"});
    if (removed > 0) {
        start();
        const QStringList first = m_form->resultsWindow()->mColMP4Files();
        QCOMPARE(first.size(), 1);
        QVERIFY(QDir(removed == 2 ? own : QFileInfo(first[0]).absolutePath()).removeRecursively());
    }
    start();
    const QStringList paths = m_form->resultsWindow()->mColMP4Files();
    QCOMPARE(paths.size(), 1);
    QCOMPARE(GetFileSizeBytes(paths[0]), qint64(1024));
    QVERIFY(m_form->resultsWindow()->isVisible());
    QVERIFY(m_services->messages.shown.isEmpty());
    const QString folder = QFileInfo(paths[0]).absolutePath();
    if (linkPlanted) {
        QCOMPARE(QFileInfo(folder).absolutePath(), base.path());
        QVERIFY(folder != own);
        QVERIFY(QDir(elsewhere.path()).isEmpty()); // nothing written through the link
    } else {
        QCOMPARE(QFileInfo(folder).absolutePath(), own);
    }
}

void TestBatchRun::closingStopsTheConverter_data()
{
    QTest::addColumn<QString>("how"); // the window closed, or the signal received
    QTest::addColumn<bool>("ignoresTerminate");
    QTest::addColumn<int>("withinMs");
    QTest::newRow("main window") << "main" << false << 1500;
    QTest::newRow("main window, terminate ignored") << "main" << true << 4000;
    QTest::newRow("results window") << "results" << false << 1500;
    QTest::newRow("SIGTERM") << "SIGTERM" << false << 1500;
    QTest::newRow("SIGHUP") << "SIGHUP" << false << 1500;
    QTest::newRow("SIGINT") << "SIGINT" << false << 1500;
}

void TestBatchRun::closingStopsTheConverter()
{
    QFETCH(QString, how);
    QFETCH(bool, ignoresTerminate);
    QFETCH(int, withinMs);
    EndSignals endSignals;
    QVERIFY(endSignals.isActive());
    connect(&endSignals, &EndSignals::received, m_form.get(), &MainWindow::endOnSignal);
    const QString pidFile = m_files->filePath(QStringLiteral("pid"));
    const InheritedFile pidWriter(pidFile);
    m_env->set("FAKECONVERTER_PIDFILE", pidWriter.variable());
    m_form->batchRun().passDescriptorToConverter(pidWriter.fd());
    // The first source converts at once; the second takes long.
    m_env->set("FAKECONVERTER_SLEEP_MS", "30000");
    m_env->set("FAKECONVERTER_SLEEP_FOR", "b.wmv");
    if (ignoresTerminate)
        m_env->set("FAKECONVERTER_IGNORE_TERM", "1");
    addSources({"a.wmv", "b.wmv", "c.wmv"});

    // What is true at the moment the program is told to end.
    bool converterGone = false;
    QStringList filesLeft{"not checked"};
    QElapsedTimer timer;
    qint64 endedAfter = -1;
    connect(m_form.get(), &MainWindow::programEndRequested, this, [&] {
        endedAfter = timer.elapsed();
        const pid_t pid = pidFrom(pidFile);
        converterGone = pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH;
        filesLeft = workFiles();
    });
    QSignalSpy ended(m_form.get(), &MainWindow::programEndRequested);
    qint64 closeReturnedAfter = -1;
    QString runFolderBefore;
    QTimer trigger;
    connect(&trigger, &QTimer::timeout, this, [&] {
        // Once the first result is finished and the second converter has begun writing.
        if (calls().size() < 2 || workFiles().size() < 2)
            return;
        trigger.stop();
        runFolderBefore = runFolder();
        timer.start();
        if (how == QLatin1String("main"))
            m_form->close();
        else if (how == QLatin1String("results"))
            m_form->resultsWindow()->close();
        else
            ::raise(how == QLatin1String("SIGTERM")  ? SIGTERM
                    : how == QLatin1String("SIGHUP") ? SIGHUP
                                                     : SIGINT);
        closeReturnedAfter = timer.elapsed();
    });
    trigger.start(20);
    m_form->PushButton2->click();
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, withinMs + 5000);
    QVERIFY2(endedAfter < withinMs, qPrintable(QString::number(endedAfter)));
    // Closing never waits for the converter: the window's thread stays free meanwhile.
    QVERIFY2(closeReturnedAfter < 200, qPrintable(QString::number(closeReturnedAfter)));
    QVERIFY(converterGone);
    QVERIFY(!runFolderBefore.isEmpty());
    if (how.startsWith("SIGTERM") || how.startsWith("SIGHUP")) {
        // An end the user did not choose: the finished result stays with the run's record, for
        // the next start; the partial one goes.
        QCOMPARE(filesLeft.size(), 1);
        QCOMPARE(QFileInfo(filesLeft.first()).absolutePath(), runFolderBefore);
        const auto record = readRunRecord(runFolderBefore);
        QVERIFY(record);
        QCOMPARE(record->files.size(), 3);
        QCOMPARE(record->results(), 1);
        QVERIFY(resultIsIntact(runFolderBefore, record->files.first()));
    } else {
        // The finished work file goes as well as the partial one, and the folder with them.
        QCOMPARE(filesLeft, QStringList());
        QVERIFY(!QFileInfo::exists(runFolderBefore));
    }
    QCOMPARE(calls().size(), 2); // the third source was never started
    // The log is the stopped run's, up to its last finished file.
    QVERIFY(contents(logPath()).contains(QFile::encodeName(m_files->filePath("a.wmv")) +
                                         "\n  converted: a.mp4\n"));
    QVERIFY(m_services->messages.shown.isEmpty());
    QVERIFY(!m_form->resultsWindow()->isVisible());
    QVERIFY(!m_form->isVisible());
    QVERIFY(!m_form->batchRun().isActive());
    // Nothing starts once the program is ending.
    m_form->PushButton2->click();
    QVERIFY(!m_form->batchRun().isActive());
}

void TestBatchRun::resultsOfAnEndedInstance_data()
{
    QTest::addColumn<int>("signalNumber"); // that ends the instance during its third file
    QTest::addColumn<QString>("damage");   // done to its folder before the next start
    QTest::addColumn<MessageAnswer>("answer");
    QTest::addColumn<int>("instances"); // starting at once
    QTest::addColumn<int>("offered");   // results; 0: nothing is asked
    QTest::newRow("killed") << SIGKILL << "" << MessageAnswer::Yes << 1 << 2;
    QTest::newRow("terminated") << SIGTERM << "" << MessageAnswer::Yes << 1 << 2;
    QTest::newRow("not wanted") << SIGKILL << "" << MessageAnswer::No << 1 << 2;
    QTest::newRow("two instances at once") << SIGKILL << "" << MessageAnswer::Yes << 2 << 2;
    QTest::newRow("a result replaced") << SIGKILL << "replace" << MessageAnswer::Yes << 1 << 1;
    QTest::newRow("torn record") << SIGKILL << "tear" << MessageAnswer::Yes << 1 << 0;
    QTest::newRow("a week old") << SIGKILL << "age" << MessageAnswer::Yes << 1 << 0;
}

void TestBatchRun::resultsOfAnEndedInstance()
{
    QFETCH(int, signalNumber);
    QFETCH(QString, damage);
    QFETCH(MessageAnswer, answer);
    QFETCH(int, instances);
    QFETCH(int, offered);
    // Two files converted, the third under way when the instance ends.
    m_env->set("FAKECONVERTER_SLEEP_MS", "30000");
    m_env->set("FAKECONVERTER_SLEEP_FOR", "c.wmv");
    const QString pidFile = m_files->filePath(QStringLiteral("pid"));
    const InheritedFile pidWriter(pidFile);
    m_env->set("FAKECONVERTER_PIDFILE", pidWriter.variable());
    const QStringList sources{source("a.wmv"), source("b.wmv"), source("c.wmv")};
    QProcess instance;
    instance.start(testBinaryDir() + QStringLiteral("/conversionrun"),
                   QStringList{"--keep-on-term", "--pass-descriptor",
                               QString::number(m_logFile->fd()), "--pass-descriptor",
                               QString::number(pidWriter.fd()), m_program->path()} +
                       sources);
    QTRY_VERIFY_WITH_TIMEOUT(calls().size() == 3 && workFiles().size() == 3, 20000);
    const pid_t converter = pidFrom(pidFile);
    const auto noOrphan = qScopeGuard([converter] {
        if (!processGone(converter))
            ::kill(converter, SIGKILL);
    });
    QVERIFY(!processGone(converter));
    // Its record is written off its window's thread: once it tells the two results.
    QTRY_VERIFY(readRunRecord(runFolder()).value_or(RunRecord()).results() == 2);
    ::kill(pid_t(instance.processId()), signalNumber);
    QVERIFY(instance.waitForFinished());
    // A SIGKILL leaves no time for any clean-up: the converter must end on its own.
    QTRY_VERIFY_WITH_TIMEOUT(processGone(converter), 1000);
    const QString folder = runFolder();
    // The one cut short goes, or stays for the next start to remove.
    QTRY_COMPARE_WITH_TIMEOUT(workFiles().size(), signalNumber == SIGKILL ? 3 : 2, 5000);
    auto record = readRunRecord(folder);
    QVERIFY(record && record->results() == 2);
    if (damage == "replace") {
        const QString second = folder + '/' + record->files[1].workName;
        QVERIFY(QFile::remove(second) && writeFile(second, QByteArray(1024, 'x')));
    } else if (damage == "tear") {
        QFile file(folder + '/' + kRunRecordName);
        QVERIFY(file.resize(file.size() / 2));
    } else if (damage == "age") {
        record->started = record->started.addDays(-kRunRecordKeptDays);
        QVERIFY(writeRunRecord(folder, *record));
    }

    // As at a start: leftovers go, but not what is yet to be offered.
    reclaimLeftovers(m_temp->path());
    m_services->messages.answers = {answer};
    std::vector<std::unique_ptr<MainWindow>> others;
    for (int i = 1; i < instances; ++i)
        others.push_back(std::make_unique<MainWindow>(m_services->context(m_program->path())));
    for (const auto &other : others)
        other->batchRun().lookForUnshownResults();
    m_form->batchRun().lookForUnshownResults();
    if (offered == 0 || answer == MessageAnswer::No) {
        // Nothing offered is left; nothing wanted either.
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(folder), 5000);
        QCOMPARE(m_services->messages.shown.size(), offered ? 1 : 0);
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_services->messages.shown.size(), 1, 5000);
    QTest::qWait(100); // a second instance would have asked by now
    QCOMPARE(m_services->messages.shown.size(), 1);
    const MessageRequest &box = m_services->messages.shown.first();
    QCOMPARE(box.text, QStringLiteral("Quenlide ended before it could show %1 converted videos "
                                      "(of 3 files, started today at %2). Show them now?")
                           .arg(offered)
                           .arg(QLocale().toString(record->started.toLocalTime().time(),
                                                   QLocale::ShortFormat)));
    QCOMPARE(box.defaultButton, MessageAnswer::Yes);
    // As after a run: the results, the player on the first, the list with the run's rows.
    const auto owner = std::find_if(others.begin(), others.end(), [](const auto &other) {
        return other->resultsWindow()->isVisible();
    });
    MainWindow &shown = owner == others.end() ? *m_form : **owner;
    ResultsWindow *results = shown.resultsWindow();
    QVERIFY(results->isVisible());
    QCOMPARE(results->mColMP4Files().size(), offered);
    QCOMPARE(results->WindowsMediaPlayer1->URL(), results->mColMP4Files().first());
    QCOMPARE(shown.inputList().paths(), sources);
    QCOMPARE(shown.inputList().stateText(2),
             "Not converted: Quenlide ended before it was converted");
    // They save as any results do.
    const QString out = m_files->filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(out));
    results->Text1->setText(out);
    QSignalSpy saved(results, &ResultsWindow::saveFinished);
    results->PushButton6->click();
    QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, 10000);
    QCOMPARE(QDir(out).entryList(QDir::Files).size(), offered);
    QCOMPARE(workFiles().size(), offered);
}

void TestBatchRun::secondStartDoesNothing()
{
    m_env->set("FAKECONVERTER_SLEEP_MS", "300");
    addSources({"a.wmv"});
    bool activeDuringSecondClick = false;
    QTimer::singleShot(100, [&] {
        activeDuringSecondClick = m_form->batchRun().isActive();
        m_form->PushButton2->click();
    });
    start();
    QVERIFY(activeDuringSecondClick);
    QCOMPARE(calls().size(), 1);
    QCOMPARE(m_form->resultsWindow()->results().count(), 1);
    QVERIFY(m_services->messages.shown.isEmpty());
}

void TestBatchRun::progressFollowsTheRows_data()
{
    // While file `during` (from 0) of r0, r1, ... converts (-1: never): row `removed` goes (-1:
    // none), or the list is cleared, then rows `added` are added.
    QTest::addColumn<int>("sources");
    QTest::addColumn<int>("during");
    QTest::addColumn<int>("removed");
    QTest::addColumn<bool>("cleared");
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("converted");
    QTest::addColumn<QList<int>>("barValues");
    const QStringList all{"r0.mp4", "r1.mp4", "r2.mp4"};
    QTest::newRow("list untouched")
        << 4 << -1 << -1 << false << QStringList() << all + QStringList{"r3.mp4"}
        << QList<int>{25, 50, 75, 100, 0};
    QTest::newRow("row ahead removed") << 3 << 0 << 1 << false << QStringList()
                                       << QStringList{"r0.mp4", "r2.mp4"} << QList<int>{33, 100, 0};
    QTest::newRow("converted row removed")
        << 3 << 1 << 0 << false << QStringList() << all << QList<int>{33, 67, 100, 0};
    QTest::newRow("row under way removed")
        << 3 << 1 << 1 << false << QStringList() << all << QList<int>{33, 67, 100, 0};
    QTest::newRow("list cleared") << 3 << 0 << -1 << true << QStringList() << QStringList{"r0.mp4"}
                                  << QList<int>{33, 0};
    QTest::newRow("list cleared, then a folder's rows added")
        << 3 << 0 << -1 << true << QStringList{"n0.wmv", "n1.wmv"}
        << QStringList{"r0.mp4", "n0.mp4", "n1.mp4"} << QList<int>{33, 67, 100, 0};
    QTest::newRow("row added") << 3 << 0 << -1 << false << QStringList{"late.wmv"}
                               << all + QStringList{"late.mp4"} << QList<int>{33, 50, 75, 100, 0};
}

void TestBatchRun::progressFollowsTheRows()
{
    QFETCH(int, sources);
    QFETCH(int, during);
    QFETCH(int, removed);
    QFETCH(bool, cleared);
    QFETCH(QStringList, added);
    QFETCH(QStringList, converted);
    QFETCH(QList<int>, barValues);
    m_env->set("FAKECONVERTER_SLEEP_MS", "250");
    InputList &list = m_form->inputList();
    for (int i = 0; i < sources; ++i)
        list.AddInputFile(source(QStringLiteral("r%1.wmv").arg(i)));
    ConversionState underWay = during < 0 ? ConversionState::Converting : ConversionState::None;
    connect(&m_form->batchRun(), &BatchRun::rowStarted, this, [&](int done) {
        if (done != during)
            return;
        // Once the file's converter is under way.
        QTimer::singleShot(0, this, [&] {
            underWay = list.rowState(during);
            if (cleared)
                m_form->PushButton6->click();
            else
                list.removeInputRow(removed);
            for (const QString &name : added)
                list.AddInputFile(source(name));
        });
    });
    QList<int> seen;
    connect(m_form->ProgressBar1, &QProgressBar::valueChanged, [&](int value) { seen << value; });
    QList<int> pointers;
    QStringList texts;
    QTimer sampler;
    connect(&sampler, &QTimer::timeout, [&] {
        pointers.append(m_form->pointerValue());
        texts.append(m_form->ProgressBar1->text());
    });
    sampler.start(25);
    connect(&m_form->batchRun(), &BatchRun::finished, &sampler, &QTimer::stop);
    m_form->PushButton2->click();
    // The click returns at once; the run goes on from the event loop.
    QVERIFY(m_form->batchRun().isActive());
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->batchRun().isActive(), 20000);
    QCOMPARE(underWay, ConversionState::Converting);
    QCOMPARE(seen, barValues);
    QCOMPARE(calls().size(), converted.size());
    QCOMPARE(resultNames(), converted);
    QVERIFY(m_services->messages.shown.isEmpty()); // no error report: nothing read past the end
    for (int row = 0; row < list.count(); ++row)
        QCOMPARE(list.index(row).data(Qt::AccessibleDescriptionRole).toString(), "Converted");
    QCOMPARE(m_form->ProgressBar1->text(), QStringLiteral("Progress Bar"));
    QCOMPARE(m_form->pointerValue(), int(PointerDefault));
    QVERIFY(pointers.size() >= 4);
    QVERIFY(std::all_of(pointers.begin(), pointers.end(),
                        [](int value) { return value == PointerHourglass; }));
    // Until the first converter has started, the bar keeps the text it had.
    while (!texts.isEmpty() && texts.first() == QLatin1String("Progress Bar"))
        texts.removeFirst();
    QVERIFY(texts.size() >= 4);
    const QRegularExpression waiting(QStringLiteral("^Please wait\\.\\. [1-9][0-9]*$"));
    for (const QString &text : texts)
        QVERIFY2(waiting.match(text).hasMatch(), qPrintable(text));
}

void TestBatchRun::converterIsConfined_data()
{
    QTest::addColumn<int>("confinement"); // 2 the sandbox, 1 without Landlock, 0 none at all
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QByteArray>("target");  // what the variable names
    QTest::addColumn<QByteArray>("attempt"); // as the stand-in reports it
    QTest::addColumn<QByteArray>("outcome"); // an error number (0: it succeeded), or a list
    for (const int confinement : {2, 1, 0}) {
        const QByteArray mode =
            QList<QByteArray>{"no sandbox: ", "no Landlock: ", "sandbox: "}.at(confinement);
        const int files = confinement == 2 ? EACCES : 0;
        const int sockets = confinement > 0 ? EACCES : 0;
        const auto row = [&](const char *name, const char *variable, const char *target,
                             const char *attempt, const QVariant &outcome) {
            QTest::newRow(mode + name) << confinement << QByteArray(variable) << QByteArray(target)
                                       << QByteArray(attempt) << outcome.toByteArray();
        };
        row("read a private file beside the source", "FAKECONVERTER_TRY_READ", "secret", "read",
            files);
        row("read a file in the home folder", "FAKECONVERTER_TRY_READ", "home", "read", files);
        row("write outside the work folder", "FAKECONVERTER_TRY_WRITE", "planted", "write", files);
        row("read a file swapped in after the check", "FAKECONVERTER_AWAIT_SWAP", "1", "swapped",
            files);
        row("connect to a local port", "FAKECONVERTER_TRY_CONNECT", "port", "connect", sockets);
        row("connect to a unix socket", "FAKECONVERTER_TRY_CONNECT_UNIX", "socket", "unix",
            sockets);
        if (confinement > 0)
            row("set up an io_uring", "FAKECONVERTER_TRY_IO_URING", "1", "io_uring", ENOSYS);
        // Whatever confines it, it holds nothing of this program's or its launcher's, and its
        // environment keeps what it may use but tells it nothing of the desktop.
        row("hold no descriptor beyond 0, 1 and 2", "FAKECONVERTER_LIST_DESCRIPTORS", "1",
            "descriptors", "0,1,2");
        row("know nothing of the desktop", "FAKECONVERTER_LIST_ENVIRONMENT", "environment",
            "environment", "PATH,HOME,LANG,TZ,TMPDIR");
        // A converter in a folder tree of its own loads its library: beside its bin/ (found
        // through its RUNPATH), through its RUNPATH alone, and from a wrapper script in bin/.
        if (confinement == 2) {
            row("load its library from lib/ beside bin/", "FAKECONVERTER_TRY_LIBRARY", "bin",
                "library", 0);
            row("load its library through its RUNPATH", "FAKECONVERTER_TRY_LIBRARY", "libexec",
                "library", 0);
            row("load its library when a wrapper in bin/ runs it", "FAKECONVERTER_TRY_LIBRARY",
                "wrapper", "library", 0);
        }
    }
}

void TestBatchRun::converterIsConfined()
{
    QFETCH(int, confinement);
    QFETCH(QByteArray, variable);
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, attempt);
    QFETCH(QByteArray, outcome);
    if (confinement == 2 && ConverterSandbox::landlockVersion() == 0)
        QSKIP("this kernel offers no Landlock");
    m_form->batchRun().setFileSandboxForcedOff(confinement < 2);
    m_form->batchRun().setSocketFilterForcedOff(confinement < 1);
    if (attempt == "library")
        QVERIFY(installConverterTree(QString::fromLatin1(target)));
    // A file its launcher left open, outside every folder the sandbox allows.
    const int launchers = ::open(QFile::encodeName(m_files->filePath("launcher.log")).constData(),
                                 O_WRONLY | O_CREAT | O_APPEND, 0600);
    const auto closeLaunchers = qScopeGuard([launchers] { ::close(launchers); });
    QVERIFY(launchers > 2);
    const QString secret = m_files->filePath(QStringLiteral("private/secret.txt"));
    QVERIFY(writeFile(secret, "secret"));
    QVERIFY(QFile::setPermissions(m_files->filePath(QStringLiteral("private")),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // Where the user's own files are, away from the sources and the work folder.
    const QString inHome = m_dirs.home() + QStringLiteral("/.config/secret.txt");
    QVERIFY(writeFile(inHome, "secret"));
    const QString planted = m_files->filePath(QStringLiteral("planted.txt"));
    // A local port, and a local service as the session bus or the display server would offer it.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const auto closeListener = qScopeGuard([listener] { ::close(listener); });
    const int service = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const auto closeService = qScopeGuard([service] { ::close(service); });
    sockaddr_in address{AF_INET, 0, {htonl(INADDR_LOOPBACK)}, {}};
    socklen_t length = sizeof address;
    auto *named = reinterpret_cast<sockaddr *>(&address);
    QVERIFY(::bind(listener, named, length) == 0 && ::listen(listener, 4) == 0 &&
            ::getsockname(listener, named, &length) == 0);
    const QByteArray socketPath = QFile::encodeName(m_files->filePath(QStringLiteral("bus")));
    sockaddr_un local{AF_UNIX, {}};
    qstrncpy(local.sun_path, socketPath.constData(), sizeof local.sun_path);
    QVERIFY(::bind(service, reinterpret_cast<sockaddr *>(&local), sizeof local) == 0 &&
            ::listen(service, 4) == 0);
    // The desktop's addresses, as a session leaves them to the programs it starts, and what a
    // converter may use.
    const QByteArrayList desktop{"DISPLAY",       "WAYLAND_DISPLAY",          "XAUTHORITY",
                                 "SSH_AUTH_SOCK", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"};
    for (const QByteArray &name : desktop)
        m_env->set(name.constData(), name == "XDG_RUNTIME_DIR" ? QFile::encodeName(m_files->path())
                                                               : "unix:path=" + socketPath);
    m_env->set("LANG", "C.UTF-8");
    m_env->set("TZ", "UTC");
    m_env->set("TMPDIR", QFile::encodeName(m_temp->path()));
    const QHash<QByteArray, QByteArray> values{
        {"secret", QFile::encodeName(secret)},
        {"home", QFile::encodeName(inHome)},
        {"planted", QFile::encodeName(planted)},
        {"socket", socketPath},
        {"port", QByteArray::number(ntohs(address.sin_port))},
        {"environment", desktop.join(',') + ",PATH,HOME,LANG,TZ,TMPDIR"}};
    // The other targets only switch the attempt on.
    m_env->set(variable.constData(), values.value(target, "1"));
    const QString report = m_files->filePath(QStringLiteral("report"));
    const InheritedFile reportWriter(report);
    m_env->set("FAKECONVERTER_REPORT", reportWriter.variable());
    m_form->batchRun().passDescriptorToConverter(reportWriter.fd());

    // Each converter, once started (past the check), finds a playlist put in its source's place.
    const QStringList sources = addSources({"a.wmv", "b.wmv"});
    qsizetype swapped = 0;
    QTimer swapper;
    connect(&swapper, &QTimer::timeout, this, [&] {
        for (; swapped < std::min(calls().size(), sources.size()); ++swapped) {
            writeFile(sources[swapped] + QStringLiteral(".m3u"), QFile::encodeName(secret));
            ::rename(QFile::encodeName(sources[swapped] + QStringLiteral(".m3u")).constData(),
                     QFile::encodeName(sources[swapped]).constData());
        }
    });
    if (attempt == "swapped")
        swapper.start(10);
    // Said once for the whole run, only when there is something to say.
    const QRegularExpression shortfall(QStringLiteral("Landlock is not available"));
    if (confinement < 2)
        QTest::ignoreMessage(QtWarningMsg, shortfall);
    if (confinement < 1)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("seccomp is not")));
    QTest::failOnWarning(shortfall);
    start();

    // The conversions themselves succeed, but for a source swapped meanwhile: it yields no
    // result, whatever the converter could read.
    const QByteArray reported = attempt + ' ' + outcome + '\n';
    QCOMPARE(contents(report), reported + reported);
    const QStringList results = m_form->resultsWindow()->mColMP4Files();
    QCOMPARE(results.size(), attempt == "swapped" ? 0 : 2);
    for (const QString &path : results)
        QCOMPARE(contents(path).left(reported.size()), reported);
    QCOMPARE(QFileInfo::exists(planted), attempt == "write" && outcome == "0");
    // The log begins with what confined the converter.
    const QByteArrayList log = contents(logPath()).split('\n');
    QVERIFY(log.size() > 3);
    const QByteArray files =
        confinement == 2
            ? "Landlock version " + QByteArray::number(ConverterSandbox::landlockVersion())
            : QByteArray("no Landlock");
    QCOMPARE(log[1], "Sandbox of the converter: " + files +
                         (confinement > 0 ? ", socket filter on" : ", no socket filter"));
    const int first = std::min(m_logFile->fd(), reportWriter.fd());
    const int second = std::max(m_logFile->fd(), reportWriter.fd());
    QCOMPARE(log[2], "Descriptors it is handed: 0, 1, 2, " + QByteArray::number(first) + ", " +
                         QByteArray::number(second));
    QVERIFY2(log[3].startsWith("Left out of its environment: ") && log[3].contains("DISPLAY"),
             log[3].constData());
}

bool TestBatchRun::installConverterTree(const QString &layout, const QString &libraryFolder)
{
    const QString tree = m_files->filePath(QStringLiteral("opt/fake"));
    const QString folder = tree + (layout == QLatin1String("libexec") ? "/libexec" : "/bin");
    const QString library = libraryFolder.isEmpty() ? tree + QStringLiteral("/lib") : libraryFolder;
    const QString binary =
        folder + (layout == QLatin1String("wrapper") ? "/ffmpeg.bin" : "/ffmpeg");
    const auto runnable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    if (!QDir().mkpath(folder) || !QDir().mkpath(library) ||
        !QFile::copy(testBinaryDir() + QStringLiteral("/libfakecodec.so"),
                     library + QStringLiteral("/libfakecodec.so")) ||
        !QFile::copy(testBinaryDir() + QStringLiteral("/fakeconverter_tree"), binary) ||
        !QFile::setPermissions(binary, runnable))
        return false;
    if (layout == QLatin1String("wrapper") &&
        (!writeFile(folder + QStringLiteral("/ffmpeg"),
                    "#!/bin/sh\nexec \"${0%/*}/ffmpeg.bin\" \"$@\"\n") ||
         !QFile::setPermissions(folder + QStringLiteral("/ffmpeg"), runnable)))
        return false;
    // Nothing beside the program: the converter is the one on PATH.
    m_env->set("PATH", QFile::encodeName(folder) + ':' + qgetenv("PATH"));
    return QFile::remove(m_program->filePath(QStringLiteral("ffmpeg")));
}

void TestBatchRun::descriptorsSealedEachWay_data()
{
    QTest::addColumn<int>("method");
    QTest::newRow("close_range") << int(DescriptorSeal::Method::CloseRange);
    QTest::newRow("/proc/self/fd") << int(DescriptorSeal::Method::ProcFolder);
    QTest::newRow("every number") << int(DescriptorSeal::Method::EveryNumber);
}

void TestBatchRun::descriptorsSealedEachWay()
{
    // Each way of closing descriptors for the converter, on its own: a kernel before 5.11 has
    // no close_range that marks them, and one without /proc leaves only the last.
    QFETCH(int, method);
    const int low = ::open("/dev/null", O_RDONLY);
    const int high = ::fcntl(low, F_DUPFD, 900);
    const auto closeBoth = qScopeGuard([low, high] {
        ::close(low);
        ::close(high);
    });
    QVERIFY(low > 2 && high >= 900);
    const pid_t child = ::fork();
    if (child == 0) {
        const bool marked = DescriptorSeal::markAll(DescriptorSeal::Method(method), 1024);
        const auto sealed = [](int fd) { return (::fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0; };
        ::_exit(marked && sealed(low) && sealed(high) && !sealed(STDERR_FILENO) ? 0 : 1);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
}

void TestBatchRun::stopEndsTheRun_data()
{
    QTest::addColumn<bool>("duringTheBox"); // else while the converter runs
    QTest::newRow("while the converter runs") << false;
    QTest::newRow("while a step's error report is open") << true;
}

void TestBatchRun::stopEndsTheRun()
{
    // Done from the event loop in both cases; the run gives up where it stood: no report, no
    // further converter, no partial work file.
    QFETCH(bool, duringTheBox);
    BatchRun run(&m_form->inputList(), m_services->messages, m_services->random, m_services->clock,
                 m_program->path());
    run.passDescriptorToConverter(m_logFile->fd());
    QSignalSpy stopped(&run, &BatchRun::stopped);
    QSignalSpy finished(&run, &BatchRun::finished);
    QSignalSpy added(&run, &BatchRun::resultAdded);
    addSources({"a.wmv", "b.wmv"});
    if (duringTheBox) {
        // Whoever takes the first result fails to, which the run reports.
        connect(&run, &BatchRun::resultAdded, this, [] { throw QuenlideError("Out of memory"); });
        // The run goes on behind the box; the stop comes before the next converter can end.
        m_services->messages.onShow = [&](const MessageRequest &) {
            QTimer::singleShot(0, &run, &BatchRun::stop);
        };
    } else {
        m_env->set("FAKECONVERTER_SLEEP_MS", "30000");
    }
    run.start();
    if (duringTheBox) {
        QVERIFY(stopped.wait(20000));
        QCOMPARE(m_services->messages.shown.first().title, QStringLiteral("Application Error"));
        QTest::qWait(200);               // nothing goes on after the stop
        QCOMPARE(workFiles().size(), 1); // the first file's
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(workFiles().size(), 1, 20000);
        run.stop();
        QVERIFY(run.isActive()); // until the converter is gone
        QVERIFY(stopped.wait(5000));
        QCOMPARE(workFiles(), QStringList());
        QVERIFY(m_services->messages.shown.isEmpty());
        // Behind the box the next converter may have been started, so only here is it one.
        QCOMPARE(calls().size(), 1);
    }
    QVERIFY(!run.isActive());
    QCOMPARE(stopped.size(), 1);
    QCOMPARE(finished.size(), 0);
    QCOMPARE(added.size(), duringTheBox ? 1 : 0);
}

void TestBatchRun::sourceChangedDuringItsConversion_data()
{
    QTest::addColumn<QString>("change"); // done to a.wmv while it is converted
    QTest::addColumn<bool>("kept");
    QTest::newRow("untouched") << "" << true;
    // A file manager's tag or new permissions leave what the converter read as it was.
    QTest::newRow("permissions changed") << "chmod" << true;
    QTest::newRow("tagged") << "tag" << true;
    QTest::newRow("renamed over") << "rename" << false;
    QTest::newRow("rewritten in place, its times put back") << "rewrite" << false;
    QTest::newRow("swapped and put back") << "swap back" << false;
}

void TestBatchRun::sourceChangedDuringItsConversion()
{
    QFETCH(QString, change);
    QFETCH(bool, kept);
    m_env->set("FAKECONVERTER_SLEEP_MS", "300");
    m_env->set("FAKECONVERTER_SLEEP_FOR", "a.wmv");
    const QString changed = addSources({"a.wmv", "b.wmv"}).first();
    QElapsedTimer sinceWritten;
    sinceWritten.start();
    const QByteArray path = QFile::encodeName(changed);
    const QByteArray other = path + ".other";
    struct stat original {};
    QVERIFY(::stat(path.constData(), &original) == 0);
    bool done = change.isEmpty();
    QTimer changer;
    connect(&changer, &QTimer::timeout, this, [&] {
        // Once its converter runs, and past a tick of the file clock, so the times can differ.
        if (done || calls().isEmpty() || sinceWritten.elapsed() < 30)
            return;
        done = true;
        if (change == QLatin1String("rename")) {
            writeFile(QFile::decodeName(other), kVideoBytes);
            ::rename(other.constData(), path.constData());
        } else if (change == QLatin1String("chmod")) {
            QVERIFY(::chmod(path.constData(), 0640) == 0);
        } else if (change == QLatin1String("tag")) {
            QVERIFY(::setxattr(path.constData(), "user.xdg.tags", "holiday", 7, 0) == 0);
        } else if (change == QLatin1String("rewrite")) {
            QByteArray bytes = kVideoBytes;
            std::reverse(bytes.begin(), bytes.end());
            QFile file(changed);
            if (file.open(QIODevice::ReadWrite))
                file.write(bytes);
            file.close();
            const timespec times[2] = {original.st_atim, original.st_mtim};
            ::utimensat(AT_FDCWD, path.constData(), times, 0);
        } else {
            // The original kept under another name while a playlist stands in its place.
            ::link(path.constData(), other.constData());
            writeFile(QFile::decodeName(path + ".m3u"), "#EXTM3U\n/etc/passwd\n");
            ::rename((path + ".m3u").constData(), path.constData());
            ::rename(other.constData(), path.constData());
        }
    });
    changer.start(5);
    start();
    QVERIFY(done);
    QCOMPARE(calls().size(), 2);
    // As a failed conversion: no row, and its work file gone.
    const QStringList converted = resultNames();
    QCOMPARE(converted, kept ? QStringList({"a.mp4", "b.mp4"}) : QStringList{"b.mp4"});
    QCOMPARE(workFiles().size(), converted.size());
    if (!kept)
        expectBox("1 of 2 files could not be converted.",
                  details({{changed, "the file changed while it was converted"}}),
                  m_form->resultsWindow());
}

void TestBatchRun::leftoversGoAtStartAndEnd_data()
{
    QTest::addColumn<bool>("atTheEnd"); // else as the program starts
    QTest::addColumn<bool>("blocks");   // reading the leftover's record does not return for now
    QTest::newRow("as the program starts") << false << false;
    QTest::newRow("as the program ends") << true << false;
    QTest::newRow("as the program starts, blocking") << false << true;
    QTest::newRow("as the program ends, a clean-up blocks") << true << true;
}

void TestBatchRun::leftoversGoAtStartAndEnd()
{
    // Another instance, killed while it held a result; this one never presses Start.
    QFETCH(bool, atTheEnd);
    QFETCH(bool, blocks);
    QTest::qWait(1); // the start's clean-up, done before the leftover is made, meets no block
    QVERIFY(cleanUpPool().waitForDone(5000));
    QProcess holder;
    holder.start(testBinaryDir() + QStringLiteral("/workareaholder"), {m_temp->path()});
    QVERIFY(holder.waitForReadyRead(10000));
    const QString left = QFile::decodeName(holder.readLine().trimmed());
    QVERIFY(writeFile(left + QStringLiteral("/tvorin22222222.mp4"), "work"));
    holder.kill();
    QVERIFY(holder.waitForFinished());
    QVERIFY(QFileInfo::exists(left));
    // As a folder on a network share that does not answer: its record a pipe that nothing
    // writes to, until it is opened here (two seconds on at the start, at the test's end).
    const QByteArray record = QFile::encodeName(left + u'/' + kRunRecordName);
    QVERIFY(!blocks || ::mkfifo(record.constData(), 0600) == 0);
    std::atomic<bool> released = false;
    const auto release = [&] {
        released = true;
        ::close(::open(record.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
    };
    std::thread releaser;
    if (blocks && !atTheEnd)
        releaser = std::thread([&] {
            QThread::msleep(2000);
            release();
        });
    const auto unblock = qScopeGuard([&] {
        if (releaser.joinable())
            releaser.join();
        else if (blocks)
            release();
    });
    if (atTheEnd) {
        QSignalSpy ended(m_form.get(), &MainWindow::programEndRequested);
        m_form->close();
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 5000);
        // Gone before the end, unless it blocked; the application object's wait at exit ends.
        QCOMPARE(QFileInfo::exists(left), blocks);
        QVERIFY(QThreadPool::globalInstance()->waitForDone(100));
    } else {
        m_form = std::make_unique<MainWindow>(m_services->context(m_program->path()));
        bool windowTurned = false;
        QTimer::singleShot(200, this, [&] { windowTurned = !released; });
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(left), 5000);
        // The window's thread went on meanwhile.
        QVERIFY(!blocks || windowTurned);
    }
    QCOMPARE(calls().size(), 0);
}

QTEST_MAIN(TestBatchRun)
#include "tst_batchrun.moc"
