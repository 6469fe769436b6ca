/*
 * Drives the results window through its user-visible behaviour: loading and storing the output
 * folder, browsing, saving copies of the work files, going back, previewing clips, media keys and
 * fitting on screen. Each test builds a fresh window on fake services, temporary program, work and
 * output folders and reset settings, and checks the window's widgets, stored settings, files on
 * disk and the messages the fakes recorded. A model tester watches the window's results model
 * throughout, so a model that breaks its own rules fails whichever test caused it. Saving runs
 * while the event loop keeps turning, so several tests wait on the saveFinished signal.
 */
#include "fakeservices.h"
#include "results/playercontrols.h"
#include "results/playerwidget.h"
#include "results/resultsmodel.h"
#include "results/resultswindow.h"
#include "settings/errorreport.h"
#include "settings/settings.h"
#include "testenv.h"
#include "util/fileutil.h"
#include "widgets/windowroutines.h"

#include <QAbstractItemModelTester>
#include <QAudioOutput>
#include <QDialog>
#include <QDirIterator>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMediaPlayer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QSlider>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

namespace {
// What stands in a save's way.
enum class SaveHindrance {
    // An entry named like the first result already exists in the output folder as a folder, so
    // that one copy cannot land.
    FolderAtDestination,
    // The output folder is the work folder and the first result's display name is its own work
    // file's name, so source and destination coincide.
    IntoTheWorkFolder,
    // The folder text points at an existing plain file, so no copy can be made into it.
    FolderTextNamesAFile,
    // The output folder may be read but not written, and it already holds a read-only file of the
    // first result's name; both copies fail.
    ReadOnlyFolder
};
// What happens while a save runs; from Close on, the window goes.
enum class DuringSave { Nothing, Save, Back, Browse, Close, CloseAtReport, CloseBefore, Destroy };
} // namespace

// QtTest data columns of these enum types need them registered as metatypes; without this,
// addColumn with either type would not compile.
Q_DECLARE_METATYPE(SaveHindrance)
Q_DECLARE_METATYPE(DuringSave)

#include <unistd.h>

class TestResultsWindow : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls init before and cleanup after every test function and every data row, so each
    // run starts from new folders, settings and window.
    void init();
    void cleanup();
    // Each _data function fills the rows that QtTest then runs its same-named test function with,
    // once per row.
    void loadSetsUpTheWindow_data();
    void loadSetsUpTheWindow();
    void folderEditsAreStored();
    void unwritableStoreIsToldOnce();
    void browse_data();
    void browse();
    void saveRefusesMissingFolder_data();
    void saveRefusesMissingFolder();
    void saveCopiesEveryResult_data();
    void saveCopiesEveryResult();
    void failedCopyIsReportedAndSavingGoesOn_data();
    void failedCopyIsReportedAndSavingGoesOn();
    void duringASave_data();
    void duringASave();
    void backDeletesWorkFilesAndShowsMainWindow();
    void previewPlaysTheChosenRow();
    void realClipPlaysAndIsReleased();
    void unplayableFileOpensNoDialog();
    void mediaKeys_data();
    void mediaKeys();
    void fitsTheScreen();

private:
    // One result: a work file in the work folder and its row.
    QString addResult(const QString &displayName, const QByteArray &bytes);
    // Only messages titled "Application Error" count as error reports; warnings and the final
    // "Done." are left out.
    QStringList errorReports() const;
    void showForm();
    // The number of error reports the given hindrance is expected to cause is passed in by the
    // data row.
    void saveFailing(SaveHindrance hindrance, int reports);
    void saveAndWait();

    // Gives the tests their desktop, configuration home and root folders, and a way to reset the
    // stored settings.
    IsolatedUserDirs m_dirs;
    std::unique_ptr<QTemporaryDir> m_programFolder;
    std::unique_ptr<QTemporaryDir> m_work;
    std::unique_ptr<QTemporaryDir> m_out;
    std::unique_ptr<FakeServices> m_services;
    // Stands in for the main window, which the results window is given and which going Back shows
    // again.
    std::unique_ptr<QWidget> m_mainWindow;
    std::unique_ptr<ResultsWindow> m_form;
    // Checks the results model's consistency on every change it makes; with QtTest reporting, a
    // violation fails the running test.
    std::unique_ptr<QAbstractItemModelTester> m_resultsTester;
    // Lives as long as the test object, so it keeps counting across tests; only the fresh work
    // folder keeps the names from meeting leftovers.
    int m_workCounter = 0;
};

// True while this process holds `path` open.
static bool heldOpen(const QString &path)
{
    // Compared against the resolved targets of the descriptor links, so the path has to be
    // canonical as well, with any symbolic links resolved.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // Each entry under /proc/self/fd is a link to what one open descriptor refers to; QDir::System
    // is needed so that links to sockets, pipes and special files are listed alongside the rest.
    QDirIterator fds(QStringLiteral("/proc/self/fd"), QDir::Files | QDir::System);
    while (fds.hasNext()) {
        if (QFileInfo(fds.next()).symLinkTarget() == canonical)
            return true;
    }
    // No descriptor of this process points at the file.
    return false;
}

void TestResultsWindow::init()
{
    // Settings from an earlier test would otherwise change what Form_Load shows and stores.
    m_dirs.resetSettings();
    m_programFolder = std::make_unique<QTemporaryDir>();
    m_work = std::make_unique<QTemporaryDir>();
    m_out = std::make_unique<QTemporaryDir>();
    m_services = std::make_unique<FakeServices>();
    m_mainWindow = std::make_unique<QWidget>();
    m_form = std::make_unique<ResultsWindow>(m_services->context(m_programFolder->path()),
                                             m_mainWindow.get());
    m_resultsTester = std::make_unique<QAbstractItemModelTester>(
        &m_form->results(), QAbstractItemModelTester::FailureReportingMode::QtTest);
}

void TestResultsWindow::cleanup()
{
    // Torn down in the reverse order of init: the tester observes the form's model and must go
    // first, and the form goes before the main window and the services it was built from.
    m_resultsTester.reset();
    m_form.reset();
    m_mainWindow.reset();
    m_services.reset();
    m_out.reset();
    m_work.reset();
    m_programFolder.reset();
}

QString TestResultsWindow::addResult(const QString &displayName, const QByteArray &bytes)
{
    // The counter is raised before use, so the first result of the process is tvorin11111112.mp4,
    // the next tvorin11111113.mp4 and so on.
    const QString path =
        m_work->filePath(QStringLiteral("tvorin%1.mp4").arg(11111111 + ++m_workCounter));
    // An empty path tells the caller the file could not be written; no row is added then.
    if (!writeFile(path, bytes))
        return QString();
    m_form->results().addResult(displayName, path);
    return path;
}

QStringList TestResultsWindow::errorReports() const
{
    QStringList reports;
    for (const MessageRequest &request : m_services->messages.shown) {
        if (request.title == QLatin1String("Application Error"))
            reports.append(request.text);
    }
    return reports;
}

void TestResultsWindow::showForm()
{
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TestResultsWindow::saveAndWait()
{
    // The spy is in place before the click, so a save that finishes at once is still caught.
    QSignalSpy finished(m_form.get(), &ResultsWindow::saveFinished);
    m_form->PushButton6->click();
    // Saving copies files while the event loop runs, so the test waits up to thirty seconds for
    // exactly one finish.
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
    QVERIFY(!m_form->isSaving());
}

void TestResultsWindow::loadSetsUpTheWindow_data()
{
    QTest::addColumn<bool>("stored"); // an output folder is stored
    QTest::addColumn<QString>("value");
    // With nothing stored, the desktop folder with one slash added becomes both the shown and the
    // stored folder.
    QTest::newRow("first load: desktop") << false << QString();
    QTest::newRow("stored with /") << true << "/srv/videos/";
    QTest::newRow("stored without /") << true << "/srv/videos";
    // A stored folder is taken as it stands: a missing slash is not added and a folder that no
    // longer exists is not replaced.
    QTest::newRow("stored folder no longer there") << true << "/no/such/folder/";
    QTest::newRow("stored empty stays empty") << true << "";
}

void TestResultsWindow::loadSetsUpTheWindow()
{
    QFETCH(bool, stored);
    QFETCH(QString, value);
    if (stored)
        WriteSetting(QStringLiteral("Output Folder"), value);
    m_form->Form_Load();
    // Whatever is shown must also be written back to the store, so a first load stores the desktop
    // folder.
    const QString expected = stored ? value : m_dirs.desktop() + QLatin1Char('/');
    QCOMPARE(m_form->Text1->text(), expected);
    QCOMPARE(ReadSetting(QStringLiteral("Output Folder"), QStringLiteral("<absent>")), expected);
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Quenlide"));
    QVERIFY(!m_form->windowIcon().isNull());
    QCOMPARE(m_form->palette().color(QPalette::Window), m_form->palette().color(QPalette::Button));
    QCOMPARE(m_form->Frame1->palette().color(QPalette::Window),
             m_form->Frame1->palette().color(QPalette::Button));
    QCOMPARE(m_form->Frame1->title(), QStringLiteral("Save Result(s) To This Folder"));
    QCOMPARE(m_form->PushButton6->text(), QStringLiteral("Save Results"));
    QCOMPARE(m_form->PushButton7->text(), QStringLiteral("..."));
    QCOMPARE(m_form->PushButton8->text(), QStringLiteral("< Back"));
    QCOMPARE(m_form->Text1->parentWidget(), m_form->Frame1);
    QCOMPARE(m_form->PushButton7->parentWidget(), m_form->Frame1);

    QCOMPARE(m_form->ListView1->header()->count(), 1);
    QCOMPARE(m_form->results().headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
             QStringLiteral("Preview"));
    // Shown, the column keeps its width rather than filling the list.
    showForm();
    // At 96 dpi this is 6500 × 96 / 1440 = 433.33, rounded to 433 pixels.
    QCOMPARE(m_form->ListView1->header()->sectionSize(0),
             qRound(6500 * windowDpi(m_form.get()) / 1440.0));
    QVERIFY(m_form->ListView1->uniformRowHeights());
    QVERIFY(!m_form->ListView1->rootIsDecorated());

    const QList<std::pair<QWidget *, qreal>> fonts = {{m_form.get(), 9.0},
                                                      {m_form->ListView1, 9.0},
                                                      {m_form->PushButton6, 11.25},
                                                      {m_form->PushButton7, 11.25},
                                                      {m_form->PushButton8, 11.25}};
    for (const auto &[widget, pointSize] : fonts) {
        QCOMPARE(widget->font().family(), QStringLiteral("Arial"));
        QCOMPARE(widget->font().pointSizeF(), pointSize);
        QVERIFY(widget->font().bold());
    }
    // The player's defaults: volume 50, picture kept in proportion.
    QCOMPARE(m_form->WindowsMediaPlayer1->controls()->volumeSlider()->value(), 50);
    QCOMPARE(m_form->WindowsMediaPlayer1->audioOutput()->volume(), 0.5f);
    m_form->WindowsMediaPlayer1->controls()->volumeSlider()->setValue(20);
    QCOMPARE(m_form->WindowsMediaPlayer1->audioOutput()->volume(), 0.2f);
    QVERIFY(m_services->messages.shown.isEmpty());
}

void TestResultsWindow::folderEditsAreStored()
{
    m_form->Form_Load();
    // Clearing the field is itself an edit and stores the empty text.
    m_form->Text1->clear();
    QCOMPARE(ReadSetting(QStringLiteral("Output Folder"), QStringLiteral("<absent>")), QString());
    QStringList seen;
    // Connected after the window's own handler, so it runs after that handler and sees what the
    // handler stored.
    connect(m_form->Text1, &QLineEdit::textChanged, this, [&] {
        seen.append(ReadSetting(QStringLiteral("Output Folder"), QStringLiteral("<absent>")));
    });
    QTest::keyClicks(m_form->Text1, QStringLiteral("/tmp"));
    // Each keystroke is stored before anyone else hears of the change.
    QCOMPARE(seen, QStringList({"/", "/t", "/tm", "/tmp"}));
    QVERIFY(m_services->messages.shown.isEmpty());
}

void TestResultsWindow::unwritableStoreIsToldOnce()
{
    m_form->Form_Load();
    // A configuration "folder" that is a file cannot hold the store.
    const QString blocker = m_work->filePath(QStringLiteral("config-is-a-file"));
    QVERIFY(writeFile(blocker, "x"));
    // The store now lives under a path that cannot hold folders, so each of the next three
    // keystrokes fails to be written.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(blocker));
    QTest::keyClicks(m_form->Text1, QStringLiteral("abc"));
    // The real configuration home is restored before the checks, so later writes and the test's
    // own reads work again.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dirs.configHome()));
    // Three failed writes, yet the user is warned only once.
    QCOMPARE(m_services->messages.shown.size(), 1);
    QCOMPARE(m_services->messages.shown.first().icon, MessageIcon::Warning);
    QCOMPARE(m_services->messages.shown.first().title, QStringLiteral("Quenlide"));
    QVERIFY(m_services->messages.shown.first().text.contains(QStringLiteral("Output Folder")));
    // The failed store does not undo the typing.
    QVERIFY(m_form->Text1->text().endsWith(QStringLiteral("abc")));
    // Once the store works again, the next change is stored.
    QTest::keyClick(m_form->Text1, Qt::Key_D);
    QCOMPARE(ReadSetting(QStringLiteral("Output Folder"), QString()), m_form->Text1->text());
}

void TestResultsWindow::browse_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("text");
    // The picked folder gains a trailing slash when it has none.
    QTest::newRow("folder gets /") << "/media/x"
                                   << "/media/x/";
    QTest::newRow("root stays /") << "/"
                                  << "/";
    QTest::newRow("trailing / kept") << "/media/x/"
                                     << "/media/x/";
    // An empty answer stands for a cancelled dialog: the stored /kept/ text stays, with no change
    // to the field.
    QTest::newRow("cancel keeps text") << ""
                                       << "/kept/";
}

void TestResultsWindow::browse()
{
    QFETCH(QString, answer);
    QFETCH(QString, text);
    WriteSetting(QStringLiteral("Output Folder"), QStringLiteral("/kept/"));
    m_form->Form_Load();
    // The fake folder dialog returns this answer when the window asks for a folder.
    m_services->folders.answers = {answer};
    m_form->PushButton7->click();
    // The test waits for the fake to have been asked, since the dialog need not be answered at
    // once.
    QTRY_VERIFY(m_services->answered());
    QCOMPARE(m_services->folders.titles, QStringList({"Please select folder:"}));
    QCOMPARE(m_form->Text1->text(), text);
    QCOMPARE(ReadSetting(QStringLiteral("Output Folder"), QString()), text);
    QVERIFY(m_services->messages.shown.isEmpty());
}

void TestResultsWindow::saveRefusesMissingFolder_data()
{
    // Both rows leave the save with no existing folder to write into.
    QTest::addColumn<bool>("deleted"); // the chosen folder is removed; else the text is empty
    QTest::newRow("empty text") << false;
    QTest::newRow("deleted folder") << true;
}

void TestResultsWindow::saveRefusesMissingFolder()
{
    QFETCH(bool, deleted);
    m_form->Form_Load();
    addResult(QStringLiteral("clip.mp4"), "data");
    // The folder is the output folder with a slash, removed before saving in the deleted row; in
    // the other row the text is empty.
    const QString folder = deleted ? m_out->path() + QLatin1Char('/') : QString();
    if (deleted)
        QVERIFY(m_out->remove());
    m_form->Text1->setText(folder);
    m_form->PushButton6->click();
    // Only the warning appears: no "Done.", no error report.
    QCOMPARE(m_services->messages.shown.size(), 1);
    const MessageRequest &box = m_services->messages.shown.first();
    QCOMPARE(box.text, QStringLiteral("Output folder not exists."));
    QCOMPARE(box.icon, MessageIcon::Warning);
    QCOMPARE(box.title, QStringLiteral("Quenlide"));
    QCOMPARE(box.buttons, MessageButtons::Ok);
    // The work file stays where it was and nothing reaches the output folder, if it still exists.
    QCOMPARE(names(m_work->path()).size(), 1);
    if (QFileInfo::exists(m_out->path()))
        QVERIFY(names(m_out->path()).isEmpty());
}

void TestResultsWindow::saveCopiesEveryResult_data()
{
    QTest::addColumn<bool>("trailingSlash");
    QTest::addColumn<QStringList>("displayNames");
    QTest::addColumn<QStringList>("expectedFiles");
    // Indexes into the results: expected file i must hold the bytes of work file
    // expectedSources[i].
    QTest::addColumn<QList<int>>("expectedSources"); // which result each expected file holds
    QTest::newRow("two results, folder with /")
        << true << QStringList({"a.mp4", "b c.mp4"}) << QStringList({"a.mp4", "b c.mp4"})
        << QList<int>({0, 1});
    QTest::newRow("folder without /") << false << QStringList({"a.mp4", "b.mp4"})
                                      << QStringList({"a.mp4", "b.mp4"}) << QList<int>({0, 1});
    // Both results go to one name; the second copy replaces the first, so only one file remains,
    // holding result 1.
    QTest::newRow("same display name: later one remains")
        << true << QStringList({"clip.mp4", "clip.mp4"}) << QStringList({"clip.mp4"})
        << QList<int>({1});
}

void TestResultsWindow::saveCopiesEveryResult()
{
    QFETCH(bool, trailingSlash);
    QFETCH(QStringList, displayNames);
    QFETCH(QStringList, expectedFiles);
    QFETCH(QList<int>, expectedSources);
    m_form->Form_Load();
    QStringList works;
    for (int i = 0; i < displayNames.size(); ++i)
        works.append(addResult(displayNames[i], QByteArray("result ") + QByteArray::number(i)));
    // A file of a destination's name is already there: it is replaced without a question.
    QVERIFY(writeFile(m_out->filePath(expectedFiles.first()), QByteArray(10000, 'o')));
    // A save killed half-way left its temporary copy, which nobody holds any more: it goes.
    QString host = QSysInfo::machineHostName();
    // Only letters, digits and hyphens of the host name are kept, and at most 32 of them, as in
    // the temporary name below.
    host.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9-]")));
    // A leftover temporary copy of a.mp4 for this host; names() must show only the expected files
    // afterwards, so the save has to remove it.
    QVERIFY(writeFile(
        m_out->filePath(QStringLiteral(".a.mp4.quenlide-%1-1-abcdefgh.part").arg(host.left(32))),
        "half"));
    m_form->Text1->setText(m_out->path() + (trailingSlash ? QStringLiteral("/") : QString()));

    for (int pass = 0; pass < 2; ++pass) { // saving again replaces the first copies
        m_services->messages.shown.clear();
        QSignalSpy finished(m_form.get(), &ResultsWindow::saveFinished);
        saveAndWait();
        // The finish signal carries the result count twice and the folder text as shown; with two
        // results and a trailing slash that is (2, 2, "<out>/").
        QCOMPARE(finished.first(), QVariantList({int(displayNames.size()), int(displayNames.size()),
                                                 m_form->Text1->text()}));
        // A successful save ends with the single "Done." message, shown without an icon.
        QCOMPARE(m_services->messages.texts(), QStringList({"Done."}));
        QCOMPARE(m_services->messages.shown.first().icon, MessageIcon::None);
        QCOMPARE(m_services->messages.shown.first().title, QStringLiteral("Quenlide"));
        QCOMPARE(names(m_out->path()), expectedFiles);
        for (int i = 0; i < expectedFiles.size(); ++i)
            QCOMPARE(contents(m_out->filePath(expectedFiles[i])),
                     contents(works[expectedSources[i]]));
    }
    // The work files are still there after both passes.
    for (const QString &work : works)
        QVERIFY(QFileInfo::exists(work)); // saving is a copy
}

void TestResultsWindow::failedCopyIsReportedAndSavingGoesOn_data()
{
    QTest::addColumn<SaveHindrance>("hindrance");
    QTest::addColumn<int>("reports");
    QTest::newRow("destination is a folder") << SaveHindrance::FolderAtDestination << 1;
    QTest::newRow("destination is the work file") << SaveHindrance::IntoTheWorkFolder << 1;
    // When the folder text names a file or the folder is read-only, both copies fail and two
    // reports follow; in the other two rows only the first copy fails.
    QTest::newRow("folder text names a file") << SaveHindrance::FolderTextNamesAFile << 2;
    QTest::newRow("read-only output folder") << SaveHindrance::ReadOnlyFolder << 2;
}

void TestResultsWindow::failedCopyIsReportedAndSavingGoesOn()
{
    QFETCH(SaveHindrance, hindrance);
    QFETCH(int, reports);
    // Root writes whatever the permissions say; a user of the program does not.
    asOrdinaryUser([&] { saveFailing(hindrance, reports); },
                   {m_dirs.root(), m_work->path(), m_out->path()});
}

void TestResultsWindow::saveFailing(SaveHindrance hindrance, int reports)
{
    m_form->Form_Load();
    QString folder = m_out->path() + QLatin1Char('/');
    QString firstName = QStringLiteral("first.mp4");
    if (hindrance == SaveHindrance::IntoTheWorkFolder) {
        // Output folder = work folder, and the first result is named like its own work file.
        folder = m_work->path() + QLatin1Char('/');
        // Because addResult raises the counter before naming its file, counter + 1 is the name the
        // first result's work file is about to get; with the counter at 0 both are
        // tvorin11111112.mp4, so the copy's source and destination are the same file.
        firstName = QStringLiteral("tvorin%1.mp4").arg(11111111 + m_workCounter + 1);
    }
    const QString first = addResult(firstName, "first result");
    const QString second = addResult(QStringLiteral("second.mp4"), "second result");
    if (hindrance == SaveHindrance::FolderAtDestination)
        QVERIFY(QDir().mkpath(m_out->filePath(QStringLiteral("first.mp4/inside"))));
    if (hindrance == SaveHindrance::FolderTextNamesAFile) {
        QVERIFY(writeFile(m_out->filePath(QStringLiteral("plain")), "a file"));
        folder = m_out->filePath(QStringLiteral("plain"));
    }
    if (hindrance == SaveHindrance::ReadOnlyFolder) {
        QVERIFY(writeFile(m_out->filePath(QStringLiteral("first.mp4")), "the user's file"));
        // A file the user may write would be written in place.
        QVERIFY(
            QFile::setPermissions(m_out->filePath(QStringLiteral("first.mp4")), QFile::ReadOwner));
        QVERIFY(QFile::setPermissions(m_out->path(), QFile::ReadOwner | QFile::ExeOwner));
    }
    // The listing is of the folder the save targets: for a path ending in / that is the folder
    // itself, and for the plain file it is the folder holding it.
    const QStringList before = names(QFileInfo(folder).absolutePath());
    m_form->Text1->setText(folder);
    // Each report is dismissed before the next copy starts.
    QStringList savedAtFirstReport{QStringLiteral("<no report>")};
    m_services->messages.onShow = [&](const MessageRequest &) {
        if (savedAtFirstReport == QStringList{QStringLiteral("<no report>")})
            savedAtFirstReport = names(QFileInfo(folder).absolutePath());
    };
    saveAndWait();
    // At the first report the target folder is unchanged: the failed copy left nothing behind and
    // the second copy had not started.
    QCOMPARE(savedAtFirstReport, before);
    // Write permission is given back so the later checks can list the folder and the temporary
    // folder can be removed.
    QFile::setPermissions(m_out->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const QStringList boxes = errorReports();
    QCOMPARE(boxes.size(), reports);
    // Each report must name the Save Results click handler of Form2 as the place of the error.
    const QString where =
        handlerLabel(QStringLiteral("Form2"), QStringLiteral("PushButton6_Click"));
    for (const QString &box : boxes)
        QVERIFY2(box.contains(where + QStringLiteral("at line 128")), qPrintable(box));
    // Failed copies do not stop the save: it still ends with "Done." and the work files keep their
    // contents.
    QCOMPARE(m_services->messages.texts().last(), QStringLiteral("Done."));
    QCOMPARE(contents(first), QByteArray("first result"));
    QCOMPARE(contents(second), QByteArray("second result"));

    if (hindrance == SaveHindrance::FolderAtDestination) {
        QVERIFY(QFileInfo::exists(m_out->filePath(QStringLiteral("first.mp4/inside"))));
        QCOMPARE(contents(m_out->filePath(QStringLiteral("second.mp4"))),
                 QByteArray("second result"));
        // The blocking folder stays and the second result is copied beside it.
        QCOMPARE(names(m_out->path()), QStringList({"first.mp4", "second.mp4"}));
    } else if (hindrance == SaveHindrance::IntoTheWorkFolder) {
        // The first copy onto itself failed without harming its source, and the second result
        // still lands in the work folder.
        QCOMPARE(contents(m_work->filePath(QStringLiteral("second.mp4"))),
                 QByteArray("second result"));
    } else {
        // Nothing new, nothing half-written.
        QCOMPARE(names(m_out->path()), before);
        if (hindrance == SaveHindrance::ReadOnlyFolder)
            QCOMPARE(contents(m_out->filePath(QStringLiteral("first.mp4"))),
                     QByteArray("the user's file"));
    }
}

void TestResultsWindow::backDeletesWorkFilesAndShowsMainWindow()
{
    m_form->Form_Load();
    const QString a = addResult(QStringLiteral("a.mp4"), "a");
    const QString b = addResult(QStringLiteral("b.mp4"), "b");
    // An item that is a folder is not a work file to delete; other files stay too.
    const QString folder = m_work->filePath(QStringLiteral("tvorin99999999.mp4"));
    QVERIFY(QDir().mkpath(folder));
    m_form->results().addResult(QStringLiteral("c.mp4"), folder);
    QVERIFY(writeFile(m_work->filePath(QStringLiteral("other.mp4")), "not ours"));
    m_form->results().addResult(QStringLiteral("d.mp4"),
                                m_work->filePath(QStringLiteral("already-gone.mp4")));

    showForm();
    // A loaded clip must be released before its file can be removed.
    m_form->WindowsMediaPlayer1->setURL(a);
    m_form->PushButton8->click();

    // Unloading may finish after the click returns, so the test waits for the URL to clear.
    QTRY_COMPARE(m_form->WindowsMediaPlayer1->URL(), QString());
    QCOMPARE(m_form->WindowsMediaPlayer1->mediaPlayer()->source(), QUrl());
    QCOMPARE(m_form->WindowsMediaPlayer1->mediaPlayer()->playbackState(),
             QMediaPlayer::StoppedState);
    QVERIFY(!QFileInfo::exists(a));
    QVERIFY(!QFileInfo::exists(b));
    // Only the two real work files are deleted; the folder result and the unrelated file remain,
    // and the missing file causes no message.
    QCOMPARE(names(m_work->path()), QStringList({"other.mp4", "tvorin99999999.mp4"}));
    QVERIFY(m_mainWindow->isVisible());
    QVERIFY(m_form->isHidden());
    // The list keeps all four rows after Back.
    QCOMPARE(m_form->results().count(), 4);
    QCOMPARE(m_form->mColMP4Files().size(), 4);
    QVERIFY(m_services->messages.shown.isEmpty());
}

void TestResultsWindow::duringASave_data()
{
    QTest::addColumn<DuringSave>("during");
    using enum DuringSave;
    QTest::newRow("nothing") << Nothing;
    QTest::newRow("Save Results ignored") << Save;
    QTest::newRow("Back ignored") << Back;
    QTest::newRow("... ignored") << Browse;
    QTest::newRow("closed") << Close;
    QTest::newRow("closed at the report of a failed copy") << CloseAtReport;
    // Closing before the click means the click starts no save.
    QTest::newRow("closed before: no save") << CloseBefore;
    QTest::newRow("window destroyed") << Destroy;
}

void TestResultsWindow::duringASave()
{
    QFETCH(DuringSave, during);
    using enum DuringSave;
    m_form->Form_Load();
    // 48 << 20 is 50,331,648 bytes, large enough that the copy is still running when the next
    // steps act.
    const QString big = addResult(QStringLiteral("big.mp4"), QByteArray(48 << 20, 'b'));
    const QString small = addResult(QStringLiteral("small.mp4"), "small");
    showForm();
    m_form->WindowsMediaPlayer1->setURL(small);
    m_form->Text1->setText(m_out->path());
    // If the browse button did open a folder dialog during the save, this answer would change the
    // folder text; the end checks for no dialog title and the text unchanged.
    m_services->folders.answers = {QStringLiteral("/elsewhere")};
    QSignalSpy saved(m_form.get(), &ResultsWindow::saveFinished);
    QSignalSpy ended(m_form.get(), &ResultsWindow::programEndRequested);
    QSignalSpy shutDown(m_form.get(), &ResultsWindow::shutDownFinished);
    // Closing hides the window and shutDown ends it; the second shutDown must not emit
    // shutDownFinished again.
    const auto closeAndShutDown = [&] {
        QVERIFY(m_form->close());
        QVERIFY(m_form->isHidden());
        m_form->shutDown();
        m_form->shutDown(); // once is enough
    };
    // A timer that needs the event loop keeps firing while the copies run.
    int ticksWhileSaving = 0;
    QTimer ticker;
    // Counts only the ticks that come while a save is running; they can come only if the copy
    // leaves the event loop running.
    connect(&ticker, &QTimer::timeout, this, [&] { ticksWhileSaving += m_form->isSaving(); });
    ticker.start(0);
    if (during == CloseAtReport) {
        // A folder named big.mp4 makes the first copy fail, and the report it brings closes the
        // window from inside the message.
        QVERIFY(QDir().mkpath(m_out->filePath(QStringLiteral("big.mp4")))); // the first copy fails
        m_services->messages.onShow = [&](const MessageRequest &) { closeAndShutDown(); };
    }
    if (during == CloseBefore)
        closeAndShutDown();

    m_form->PushButton6->click();
    // A closed window refuses to start saving; otherwise the save is running once the click
    // returns.
    QCOMPARE(m_form->isSaving(), during != CloseBefore);
    // The wait cursor is set exactly while a save runs.
    QCOMPARE(QGuiApplication::overrideCursor() != nullptr, m_form->isSaving());
    if (m_form->isSaving())
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    if (during == Save)
        m_form->PushButton6->click();
    if (during == Back)
        m_form->PushButton8->click();
    if (during == Browse)
        m_form->PushButton7->click();
    if (during == Destroy)
        m_form.reset(); // the copy is stopped and waited for
    if (during == Close)
        closeAndShutDown();

    // Relies on the enum's order: Close, CloseAtReport, CloseBefore and Destroy are declared last,
    // and they are the cases where the window goes.
    if (during >= Close) {
        if (m_form) {
            // Shutting down asks to end the program, unloads the player and deletes the work
            // files, and no save finish is ever reported.
            QTRY_COMPARE(shutDown.size(), 1);
            QCOMPARE(ended.size(), 1);
            QVERIFY(!m_form->isSaving());
            QCOMPARE(m_form->WindowsMediaPlayer1->mediaPlayer()->source(), QUrl());
            QVERIFY(!QFileInfo::exists(big) && !QFileInfo::exists(small));
            // A pause lets any late signal arrive, so a second shutdown or a late save finish
            // would be caught.
            QTest::qWait(100);
            QCOMPARE(shutDown.size(), 1);
            QCOMPARE(saved.size(), 0);
        }
        // The copy stopped: nothing half written, no temporary file, nothing after it.
        const QStringList left = names(m_out->path());
        // Either nothing was written, or big.mp4 is there: whole at 50,331,648 bytes, or as the
        // blocking folder in the report case.
        QVERIFY2(left.isEmpty() || left == QStringList({"big.mp4"}), qPrintable(left.join(' ')));
        QVERIFY(left.isEmpty() || during == CloseAtReport ||
                QFileInfo(m_out->filePath(left.first())).size() == 48 << 20);
        QVERIFY(!QGuiApplication::overrideCursor());
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, 30000);
    // At least three timer ticks fired while the save ran.
    QVERIFY2(ticksWhileSaving >= 3, qPrintable(QString::number(ticksWhileSaving)));
    QVERIFY(!QGuiApplication::overrideCursor());
    QCOMPARE(m_services->messages.texts(), QStringList({"Done."}));
    QCOMPARE(contents(m_out->filePath(QStringLiteral("small.mp4"))), QByteArray("small"));
    QCOMPARE(QFileInfo(m_out->filePath(QStringLiteral("big.mp4"))).size(), 48 << 20);
    QVERIFY(QFileInfo::exists(big) && QFileInfo::exists(small));
    // The buttons pressed during the save had no effect: Back did not show the main window, no
    // folder dialog opened and the text kept the output folder.
    QVERIFY(!m_mainWindow->isVisible());
    QVERIFY(m_form->isVisible());
    QCOMPARE(m_services->folders.titles, QStringList());
    QCOMPARE(m_form->Text1->text(), m_out->path());
    QTest::qWait(50);
    // Another click during the save did not start a second save.
    QCOMPARE(saved.size(), 1);
}

void TestResultsWindow::previewPlaysTheChosenRow()
{
    m_form->Form_Load();
    // Nothing to play in an empty list.
    m_form->ListView1_ItemClick(0);
    QCOMPARE(m_form->WindowsMediaPlayer1->URL(), QString());

    // Three inputs, the first of which failed: two results.
    const QString second = addResult(QStringLiteral("second.mp4"), "2");
    const QString third = addResult(QStringLiteral("third.mp4"), "3");
    showForm();
    // The window must be active for keyboard focus, and so for the arrow key below.
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    m_form->ListView1->setFocus(); // taking the focus chooses nothing
    QVERIFY(m_form->ListView1->hasFocus());
    QCOMPARE(m_form->WindowsMediaPlayer1->URL(), QString());
    QList<int> pointerWhileOpening;
    // Records the cursor each time the player gets a new source: the wait shape while opening, -1
    // for none.
    connect(m_form->WindowsMediaPlayer1->mediaPlayer(), &QMediaPlayer::sourceChanged, this, [&] {
        const QCursor *busy = QGuiApplication::overrideCursor();
        pointerWhileOpening.append(busy ? busy->shape() : -1);
    });

    QTreeView *list = m_form->ListView1;
    // Row 1 holds the second result added, the third.mp4 work file.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(m_form->results().index(1)).center());
    QCOMPARE(m_form->WindowsMediaPlayer1->URL(), third);
    QCOMPARE(pointerWhileOpening, QList<int>({Qt::WaitCursor}));
    // The wait cursor is set only for opening the clip and is gone afterwards.
    QVERIFY(!QGuiApplication::overrideCursor());

    // Moving up to row 0 changes the current row, which plays second.mp4 and opens a second time.
    QTest::keyClick(list, Qt::Key_Up); // choosing with the keyboard plays too
    QCOMPARE(m_form->WindowsMediaPlayer1->URL(), second);
    QCOMPARE(pointerWhileOpening.size(), 2);
}

void TestResultsWindow::realClipPlaysAndIsReleased()
{
    const QString clip = m_work->filePath(QStringLiteral("tvorin12341234.mp4"));
    // Makes a real two-second clip; this test needs ffmpeg on the machine.
    QVERIFY2(makeTestClip(clip, 2), "ffmpeg is needed to make the test clip");

    m_form->Form_Load();
    m_form->results().addResult(QStringLiteral("clip.mp4"), clip);
    showForm();
    PlayerWidget *player = m_form->WindowsMediaPlayer1;
    QMediaPlayer *media = player->mediaPlayer();
    player->setURL(clip); // as the run hands over its first result

    QTRY_COMPARE_WITH_TIMEOUT(media->playbackState(), QMediaPlayer::PlayingState, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(media->position() > 0, 10000);
    const qint64 first = media->position();
    // The position keeps moving by at least 300 ms, so the clip really plays.
    QTRY_VERIFY_WITH_TIMEOUT(media->position() >= first + 300, 5000);
    QCOMPARE(player->errorText(), QString());
    QVERIFY(player->controls()->timeLabel()->text().endsWith(QStringLiteral("/ 0:02")));
    // The seek slider counts whole seconds, so a two-second clip gives a maximum of 2.
    QVERIFY(player->controls()->seekSlider()->maximum() == 2);
    if (!player->hasAudio())
        qInfo("no audio device: the clip plays without sound");

    // The transport controls drive the player.
    player->controls()->playButton()->click();
    QTRY_COMPARE(media->playbackState(), QMediaPlayer::PausedState);
    player->controls()->seekSlider()->setValue(0);
    // One single step from 0 moves one second, so the player seeks to about 1000 ms.
    player->controls()->seekSlider()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QTRY_VERIFY(qAbs(media->position() - 1000) < 100);
    player->controls()->playButton()->click();
    QTRY_COMPARE(media->playbackState(), QMediaPlayer::PlayingState);
    // While playing, the player holds the file open, which is why Back must release it before
    // deleting.
    QVERIFY(heldOpen(clip));

    m_form->PushButton8->click();
    // Paused first: unloading a clip that plays can hold the window up to a second.
    QCOMPARE(media->playbackState(), QMediaPlayer::PausedState);
    QTRY_COMPARE(media->playbackState(), QMediaPlayer::StoppedState);
    // Only once the player lets go of the file does Back delete it.
    QTRY_VERIFY(!heldOpen(clip));
    QVERIFY(!QFileInfo::exists(clip));
}

void TestResultsWindow::unplayableFileOpensNoDialog()
{
    m_form->Form_Load();
    // A 4096-byte file of one repeated byte, which the player cannot play.
    const QString bad = addResult(QStringLiteral("bad.mp4"), QByteArray(4096, '\x07'));
    showForm();
    m_form->ListView1_ItemClick(0);
    // The failure appears as the player's error text and a tool tip on the time label rather than
    // as a dialog or message.
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->WindowsMediaPlayer1->errorText().isEmpty(), 10000);
    QVERIFY(m_form->WindowsMediaPlayer1->controls()->timeLabel()->toolTip().size() > 0);
    for (QWidget *top : QApplication::topLevelWidgets())
        QVERIFY2(!(qobject_cast<QDialog *>(top) && top->isVisible()), "a dialog popped up");
    QVERIFY(m_services->messages.shown.isEmpty());
    // Choosing another clip clears the old error.
    m_form->WindowsMediaPlayer1->setURL(QString());
    QCOMPARE(m_form->WindowsMediaPlayer1->errorText(), QString());
    // The failed result stays first in the window's list of work files.
    QCOMPARE(bad, m_form->mColMP4Files().first());
}

void TestResultsWindow::mediaKeys_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<bool>("playing");
    QTest::addColumn<bool>("active");
    QTest::addColumn<QString>("request");
    QTest::newRow("play while paused") << Qt::Key_MediaPlay << false << true << "play";
    // The play key toggles: pressed while playing it asks for a pause.
    QTest::newRow("play key toggles") << Qt::Key_MediaPlay << true << true << "pause";
    QTest::newRow("toggle to play") << Qt::Key_MediaTogglePlayPause << false << true << "play";
    QTest::newRow("toggle to pause") << Qt::Key_MediaTogglePlayPause << true << true << "pause";
    QTest::newRow("pause") << Qt::Key_MediaPause << true << true << "pause";
    QTest::newRow("stop") << Qt::Key_MediaStop << true << true << "stop";
    // With the main window active instead, the key must not reach the player.
    QTest::newRow("other window active") << Qt::Key_MediaStop << true << false << "";
}

void TestResultsWindow::mediaKeys()
{
    QFETCH(Qt::Key, key);
    QFETCH(bool, playing);
    QFETCH(bool, active);
    QFETCH(QString, request);
    m_form->Form_Load();
    PlayerControls *controls = m_form->WindowsMediaPlayer1->controls();
    QStringList requests;
    connect(controls, &PlayerControls::play, this, [&] { requests << QStringLiteral("play"); });
    connect(controls, &PlayerControls::pause, this, [&] { requests << QStringLiteral("pause"); });
    connect(controls, &PlayerControls::stop, this, [&] { requests << QStringLiteral("stop"); });
    // The controls' notion of playing or paused decides what play and toggle keys request.
    controls->setState(playing ? QMediaPlayer::PlayingState : QMediaPlayer::PausedState);
    QWidget *target = m_form->Text1; // a text field has the focus: the keys still reach the player
    if (active) {
        showForm();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        target->setFocus();
    } else {
        m_mainWindow->show();
        QVERIFY(QTest::qWaitForWindowActive(m_mainWindow.get()));
        target = m_mainWindow.get();
    }
    // Media keys carry no text; the plain key-click helper cannot make one.
    QTest::sendKeyEvent(QTest::Click, target, key, QString(), Qt::NoModifier);
    // Exactly one request is expected, or none in the inactive case.
    QCOMPARE(requests, request.isEmpty() ? QStringList() : QStringList(request));
}

void TestResultsWindow::fitsTheScreen()
{
    // Run again by CTest on a small scaled screen and on a very short one.
    m_form->Form_Load();
    // Three rows give the list something to show, so the visible-rows check means something.
    for (const char *name : {"a.mp4", "b.mp4", "c.mp4"})
        QVERIFY(!addResult(QLatin1String(name), "x").isEmpty());
    showForm();
    const QRect available = m_form->screen()->availableGeometry();
    QVERIFY(m_form->frameGeometry().width() <= available.width());
    PlayerControls *controls = m_form->WindowsMediaPlayer1->controls();
    // controlsOutside lists the given widgets that do not lie within the window; an empty list
    // means all can be reached.
    QCOMPARE(
        controlsOutside(m_form.get(),
                        {m_form->ListView1, m_form->WindowsMediaPlayer1, controls->playButton(),
                         controls->seekSlider(), controls->volumeSlider(), m_form->Text1,
                         m_form->PushButton7, m_form->PushButton8, m_form->PushButton6}),
        QStringList());
    // However short the screen, the player keeps its control bar and the list a few rows.
    QVERIFY(controls->height() >= controls->sizeHint().height());
    QVERIFY(wholeRowsInSight(m_form->ListView1) >= 2);
    const auto bottom = [this](QWidget *w) {
        return w->mapTo(m_form.get(), QPoint(0, w->height())).y();
    };
    // List, player, folder frame and the button row stack from top to bottom without overlap.
    QVERIFY(bottom(m_form->ListView1) < m_form->WindowsMediaPlayer1->y());
    QVERIFY(bottom(m_form->WindowsMediaPlayer1) < m_form->Frame1->y());
    QVERIFY(bottom(m_form->Frame1) < m_form->PushButton8->y());
    // At 96 dpi one unit is 96 / 1440 = 0.0667 pixels, giving a Save button 27 pixels high, a
    // window 536 wide and a list 121 high.
    const double perTwip = windowDpi(m_form.get()) / 1440.0;
    QCOMPARE(m_form->PushButton6->height(), qRound(405 * perTwip));
    QCOMPARE(m_form->width(), qRound(8040 * perTwip));
    // On screens shorter than this only the width and layout checks apply; the whole window need
    // not fit in height.
    if (available.height() < kShortestScreenForWholeWindows)
        return;
    QVERIFY(m_form->frameGeometry().height() <= available.height());
    // The player gives up height first: the list keeps its own.
    QCOMPARE(m_form->ListView1->height(), qRound(1815 * perTwip));
}

QTEST_MAIN(TestResultsWindow)
#include "tst_resultswindow.moc"
