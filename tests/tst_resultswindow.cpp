#include "fakeseams.h"
#include "results/playercontrols.h"
#include "results/playerwidget.h"
#include "results/resultsmodel.h"
#include "results/resultswindow.h"
#include "settings/errorreport.h"
#include "settings/settings.h"
#include "testenv.h"
#include "util/fileutil.h"
#include "widgets/accessaids.h"
#include "widgets/cursorfile.h"
#include "widgets/windowroutines.h"

#include <QAccessible>
#include <QAudioOutput>
#include <QDialog>
#include <QDirIterator>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMediaPlayer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSlider>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

#include <unistd.h>

class TestResultsWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void layoutInTwips_data();
    void layoutInTwips();
    void loadSetsUpTheWindow();
    void customPointer_data();
    void customPointer();
    void outputFolderAtLoad_data();
    void outputFolderAtLoad();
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
    void backDeletesWorkFilesAndShowsMainWindow();
    void closeCleansUpThenEndsTheProgram();
    void previewPlaysTheChosenRow();
    void pointerRule_data();
    void pointerRule();
    void realClipPlaysAndIsReleased();
    void unplayableFileOpensNoDialog();
    void accessibility_data();
    void accessibility();
    void mediaKeys_data();
    void mediaKeys();
    void fitsTheScreen();

private:
    // One result: a work file in the work folder and its row.
    QString addResult(const QString &displayName, const QByteArray &bytes);
    QStringList errorReports() const;
    void showForm();
    // The body of failedCopyIsReportedAndSavingGoesOn.
    void saveFailing(const QString &how, int reports);

    IsolatedUserDirs m_dirs;
    std::unique_ptr<QTemporaryDir> m_programFolder;
    std::unique_ptr<QTemporaryDir> m_work;
    std::unique_ptr<QTemporaryDir> m_out;
    std::unique_ptr<FakeSeams> m_seams;
    std::unique_ptr<QWidget> m_mainWindow;
    std::unique_ptr<ResultsWindow> m_form;
    int m_workCounter = 0;
};

static QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

static QStringList names(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// True while this process holds `path` open.
static bool heldOpen(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    QDirIterator fds(QStringLiteral("/proc/self/fd"), QDir::Files | QDir::System);
    while (fds.hasNext()) {
        if (QFileInfo(fds.next()).symLinkTarget() == canonical)
            return true;
    }
    return false;
}

void TestResultsWindow::init()
{
    m_dirs.resetSettings();
    m_programFolder = std::make_unique<QTemporaryDir>();
    m_work = std::make_unique<QTemporaryDir>();
    m_out = std::make_unique<QTemporaryDir>();
    m_seams = std::make_unique<FakeSeams>();
    m_mainWindow = std::make_unique<QWidget>();
    m_form = std::make_unique<ResultsWindow>(m_seams->context(m_programFolder->path()),
                                             m_mainWindow.get());
}

void TestResultsWindow::cleanup()
{
    m_form.reset();
    m_mainWindow.reset();
    m_seams.reset();
    m_out.reset();
    m_work.reset();
    m_programFolder.reset();
}

QString TestResultsWindow::addResult(const QString &displayName, const QByteArray &bytes)
{
    const QString path =
        m_work->filePath(QStringLiteral("tvorin%1.mp4").arg(11111111 + ++m_workCounter));
    if (!writeFile(path, bytes))
        return QString();
    m_form->results().addResult(displayName, path);
    return path;
}

QStringList TestResultsWindow::errorReports() const
{
    QStringList reports;
    for (const MessageRequest &request : m_seams->messages.shown) {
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

void TestResultsWindow::layoutInTwips_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("twips");
    QTest::newRow("list") << "ListView1" << QRect(120, 120, 7800, 1815);
    QTest::newRow("player") << "WindowsMediaPlayer1" << QRect(120, 2040, 7800, 5895);
    QTest::newRow("frame") << "Frame1" << QRect(120, 8010, 7800, 810);
    QTest::newRow("folder text in frame") << "Text1" << QRect(240, 300, 6540, 345);
    QTest::newRow("browse in frame") << "PushButton7" << QRect(6840, 300, 720, 345);
    QTest::newRow("back") << "PushButton8" << QRect(120, 8955, 3720, 405);
    QTest::newRow("save") << "PushButton6" << QRect(3960, 8955, 3960, 405);
}

void TestResultsWindow::layoutInTwips()
{
    QFETCH(QString, control);
    QFETCH(QRect, twips);
    m_form->Form_Load();
    const double perTwip = windowDpi(m_form.get()) / 1440.0;
    const QSize client(qRound(8040 * perTwip), qRound(9465 * perTwip));
    QCOMPARE(m_form->size(), client);
    QCOMPARE(m_form->minimumSize(), client);
    QCOMPARE(m_form->maximumSize(), client);
    auto *widget = m_form->findChild<QWidget *>(control);
    QVERIFY(widget);
    const QRect expected(qRound(twips.x() * perTwip), qRound(twips.y() * perTwip),
                         qRound(twips.width() * perTwip), qRound(twips.height() * perTwip));
    QCOMPARE(widget->geometry(), expected);
}

void TestResultsWindow::loadSetsUpTheWindow()
{
    m_form->Form_Load();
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
    QCOMPARE(m_form->ListView1->header()->sectionSize(0),
             qRound(6500 * windowDpi(m_form.get()) / 1440.0));
    QVERIFY(m_form->ListView1->uniformRowHeights());
    QVERIFY(!m_form->ListView1->rootIsDecorated());

    for (QWidget *widget :
         {static_cast<QWidget *>(m_form.get()), static_cast<QWidget *>(m_form->ListView1)}) {
        QCOMPARE(widget->font().family(), QStringLiteral("Arial"));
        QCOMPARE(widget->font().pointSizeF(), 9.0);
        QVERIFY(widget->font().bold());
    }
    for (QPushButton *button : {m_form->PushButton6, m_form->PushButton7, m_form->PushButton8}) {
        QCOMPARE(button->font().family(), QStringLiteral("Arial"));
        QCOMPARE(button->font().pointSizeF(), 11.25);
        QVERIFY(button->font().bold());
    }
    // The player's defaults: volume 50, picture kept in proportion.
    QCOMPARE(m_form->WindowsMediaPlayer1->controls()->volumeSlider()->value(), 50);
    QCOMPARE(m_form->WindowsMediaPlayer1->audioOutput()->volume(), 0.5f);
    m_form->WindowsMediaPlayer1->controls()->volumeSlider()->setValue(20);
    QCOMPARE(m_form->WindowsMediaPlayer1->audioOutput()->volume(), 0.2f);
    QVERIFY(m_seams->messages.shown.isEmpty());
}

void TestResultsWindow::customPointer_data()
{
    QTest::addColumn<QString>("cursorFile"); // "valid", "garbage" or "" for none
    QTest::addColumn<bool>("custom");
    QTest::newRow("no cursor file") << "" << false;
    QTest::newRow("cursor file") << "valid" << true;
    QTest::newRow("unreadable cursor file") << "garbage" << false;
}

void TestResultsWindow::customPointer()
{
    QFETCH(QString, cursorFile);
    QFETCH(bool, custom);
    const QString path = m_programFolder->filePath(QStringLiteral("HAND-M.CUR"));
    if (cursorFile == QLatin1String("valid")) {
        QImage hand(32, 32, QImage::Format_ARGB32);
        hand.fill(Qt::red);
        QVERIFY(writeCursorFile(path, hand, QPoint(4, 1)));
    } else if (cursorFile == QLatin1String("garbage")) {
        QVERIFY(writeFile(path, "not a cursor"));
    }
    m_form->Form_Load();
    QCOMPARE(m_form->pointer().hasCustomCursor(), custom);
}

void TestResultsWindow::outputFolderAtLoad_data()
{
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("value");
    QTest::newRow("first load: desktop") << false << QString();
    QTest::newRow("stored with /") << true << "/srv/videos/";
    QTest::newRow("stored without /") << true << "/srv/videos";
    QTest::newRow("stored folder no longer there") << true << "/no/such/folder/";
    QTest::newRow("stored empty stays empty") << true << "";
}

void TestResultsWindow::outputFolderAtLoad()
{
    QFETCH(bool, stored);
    QFETCH(QString, value);
    if (stored)
        WriteSetting(QStringLiteral("Output Folder"), value);
    m_form->Form_Load();
    const QString expected = stored ? value : m_dirs.desktop() + QLatin1Char('/');
    QCOMPARE(m_form->Text1->text(), expected);
    QCOMPARE(ReadSetting(QStringLiteral("Output Folder"), QStringLiteral("<absent>")), expected);
}

void TestResultsWindow::folderEditsAreStored()
{
    m_form->Form_Load();
    m_form->Text1->clear();
    QCOMPARE(ReadSetting(QStringLiteral("Output Folder"), QStringLiteral("<absent>")), QString());
    QStringList seen;
    connect(m_form->Text1, &QLineEdit::textChanged, this, [&] {
        seen.append(ReadSetting(QStringLiteral("Output Folder"), QStringLiteral("<absent>")));
    });
    QTest::keyClicks(m_form->Text1, QStringLiteral("/tmp"));
    // Each keystroke is stored before anyone else hears of the change.
    QCOMPARE(seen, QStringList({"/", "/t", "/tm", "/tmp"}));
    QVERIFY(m_seams->messages.shown.isEmpty());
}

void TestResultsWindow::unwritableStoreIsToldOnce()
{
    m_form->Form_Load();
    // A configuration "folder" that is a file cannot hold the store.
    const QString blocker = m_work->filePath(QStringLiteral("config-is-a-file"));
    QVERIFY(writeFile(blocker, "x"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(blocker));
    QTest::keyClicks(m_form->Text1, QStringLiteral("abc"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dirs.configHome()));
    QCOMPARE(m_seams->messages.shown.size(), 1);
    QCOMPARE(m_seams->messages.shown.first().icon, MessageIcon::Warning);
    QCOMPARE(m_seams->messages.shown.first().title, QStringLiteral("Quenlide"));
    QVERIFY(m_seams->messages.shown.first().text.contains(QStringLiteral("Output Folder")));
    QVERIFY(m_form->Text1->text().endsWith(QStringLiteral("abc")));
    // Once the store works again, the next change is stored.
    QTest::keyClick(m_form->Text1, Qt::Key_D);
    QCOMPARE(ReadSetting(QStringLiteral("Output Folder"), QString()), m_form->Text1->text());
}

void TestResultsWindow::browse_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("text");
    QTest::newRow("folder gets /") << "/media/x"
                                   << "/media/x/";
    QTest::newRow("root stays /") << "/"
                                  << "/";
    QTest::newRow("trailing / kept") << "/media/x/"
                                     << "/media/x/";
    QTest::newRow("cancel keeps text") << ""
                                       << "/kept/";
}

void TestResultsWindow::browse()
{
    QFETCH(QString, answer);
    QFETCH(QString, text);
    WriteSetting(QStringLiteral("Output Folder"), QStringLiteral("/kept/"));
    m_form->Form_Load();
    m_seams->folders.answers = {answer};
    m_form->PushButton7->click();
    QCOMPARE(m_seams->folders.titles, QStringList({"Please select folder:"}));
    QCOMPARE(m_form->Text1->text(), text);
    QCOMPARE(ReadSetting(QStringLiteral("Output Folder"), QString()), text);
    QVERIFY(m_seams->messages.shown.isEmpty());
}

void TestResultsWindow::saveRefusesMissingFolder_data()
{
    QTest::addColumn<QString>("folderText"); // "<deleted>" names a folder removed after choosing
    QTest::newRow("empty text") << "";
    QTest::newRow("deleted folder") << "<deleted>";
}

void TestResultsWindow::saveRefusesMissingFolder()
{
    QFETCH(QString, folderText);
    m_form->Form_Load();
    addResult(QStringLiteral("clip.mp4"), "data");
    if (folderText == QLatin1String("<deleted>")) {
        folderText = m_out->path() + QLatin1Char('/');
        QVERIFY(m_out->remove());
    }
    m_form->Text1->setText(folderText);
    m_form->PushButton6->click();
    QCOMPARE(m_seams->messages.shown.size(), 1);
    const MessageRequest &box = m_seams->messages.shown.first();
    QCOMPARE(box.text, QStringLiteral("Output folder not exists."));
    QCOMPARE(box.icon, MessageIcon::Warning);
    QCOMPARE(box.title, QStringLiteral("Quenlide"));
    QCOMPARE(box.buttons, MessageButtons::Ok);
    QCOMPARE(names(m_work->path()).size(), 1);
    if (QFileInfo::exists(m_out->path()))
        QVERIFY(names(m_out->path()).isEmpty());
}

void TestResultsWindow::saveCopiesEveryResult_data()
{
    QTest::addColumn<bool>("trailingSlash");
    QTest::addColumn<QStringList>("displayNames");
    QTest::addColumn<QStringList>("expectedFiles");
    QTest::addColumn<QList<int>>("expectedSources"); // which result each expected file holds
    QTest::newRow("two results, folder with /")
        << true << QStringList({"a.mp4", "b c.mp4"}) << QStringList({"a.mp4", "b c.mp4"})
        << QList<int>({0, 1});
    QTest::newRow("folder without /") << false << QStringList({"a.mp4", "b.mp4"})
                                      << QStringList({"a.mp4", "b.mp4"}) << QList<int>({0, 1});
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
    m_form->Text1->setText(m_out->path() + (trailingSlash ? QStringLiteral("/") : QString()));

    for (int pass = 0; pass < 2; ++pass) { // saving again replaces the first copies
        m_seams->messages.shown.clear();
        m_form->PushButton6->click();
        QCOMPARE(m_seams->messages.texts(), QStringList({"Done."}));
        QCOMPARE(m_seams->messages.shown.first().icon, MessageIcon::None);
        QCOMPARE(m_seams->messages.shown.first().title, QStringLiteral("Quenlide"));
        QCOMPARE(names(m_out->path()), expectedFiles);
        for (int i = 0; i < expectedFiles.size(); ++i)
            QCOMPARE(contents(m_out->filePath(expectedFiles[i])),
                     contents(works[expectedSources[i]]));
    }
    for (const QString &work : works)
        QVERIFY(QFileInfo::exists(work)); // saving is a copy
}

void TestResultsWindow::failedCopyIsReportedAndSavingGoesOn_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("reports");
    QTest::newRow("destination is a folder") << "folder" << 1;
    QTest::newRow("destination is the work file") << "work folder" << 1;
    QTest::newRow("folder text names a file") << "file" << 2;
    QTest::newRow("read-only output folder") << "read-only" << 2;
}

void TestResultsWindow::failedCopyIsReportedAndSavingGoesOn()
{
    QFETCH(QString, how);
    QFETCH(int, reports);
    // Root writes whatever the permissions say; a user of the program does not.
    asOrdinaryUser([&] { saveFailing(how, reports); },
                   {m_dirs.root(), m_work->path(), m_out->path()});
}

void TestResultsWindow::saveFailing(const QString &how, int reports)
{
    m_form->Form_Load();
    QString folder = m_out->path() + QLatin1Char('/');
    QString firstName = QStringLiteral("first.mp4");
    if (how == QLatin1String("work folder")) {
        // Output folder = work folder, and the first result is named like its own work file.
        folder = m_work->path() + QLatin1Char('/');
        firstName = QStringLiteral("tvorin%1.mp4").arg(11111111 + m_workCounter + 1);
    }
    const QString first = addResult(firstName, "first result");
    const QString second = addResult(QStringLiteral("second.mp4"), "second result");
    if (how == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(m_out->filePath(QStringLiteral("first.mp4/inside"))));
    if (how == QLatin1String("file")) {
        QVERIFY(writeFile(m_out->filePath(QStringLiteral("plain")), "a file"));
        folder = m_out->filePath(QStringLiteral("plain"));
    }
    if (how == QLatin1String("read-only")) {
        QVERIFY(writeFile(m_out->filePath(QStringLiteral("first.mp4")), "the user's file"));
        QVERIFY(QFile::setPermissions(m_out->path(), QFile::ReadOwner | QFile::ExeOwner));
    }
    const QStringList before = names(QFileInfo(folder).absolutePath());
    m_form->Text1->setText(folder);
    m_form->PushButton6->click();
    QFile::setPermissions(m_out->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const QStringList boxes = errorReports();
    QCOMPARE(boxes.size(), reports);
    const QString where =
        handlerLabel(QStringLiteral("Form2"), QStringLiteral("PushButton6_Click"));
    for (const QString &box : boxes)
        QVERIFY2(box.contains(where + QStringLiteral("at line 128")), qPrintable(box));
    QCOMPARE(m_seams->messages.texts().last(), QStringLiteral("Done."));
    QCOMPARE(contents(first), QByteArray("first result"));
    QCOMPARE(contents(second), QByteArray("second result"));

    if (how == QLatin1String("folder")) {
        QVERIFY(QFileInfo::exists(m_out->filePath(QStringLiteral("first.mp4/inside"))));
        QCOMPARE(contents(m_out->filePath(QStringLiteral("second.mp4"))),
                 QByteArray("second result"));
        QCOMPARE(names(m_out->path()), QStringList({"first.mp4", "second.mp4"}));
    } else if (how == QLatin1String("work folder")) {
        QCOMPARE(contents(m_work->filePath(QStringLiteral("second.mp4"))),
                 QByteArray("second result"));
    } else {
        // Nothing new, nothing half-written.
        QCOMPARE(names(m_out->path()), before);
        if (how == QLatin1String("read-only"))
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
    m_form->WindowsMediaPlayer1->setURL(a);
    m_form->PushButton8->click();

    QCOMPARE(m_form->WindowsMediaPlayer1->URL(), QString());
    QCOMPARE(m_form->WindowsMediaPlayer1->mediaPlayer()->source(), QUrl());
    QCOMPARE(m_form->WindowsMediaPlayer1->mediaPlayer()->playbackState(),
             QMediaPlayer::StoppedState);
    QVERIFY(!QFileInfo::exists(a));
    QVERIFY(!QFileInfo::exists(b));
    QCOMPARE(names(m_work->path()), QStringList({"other.mp4", "tvorin99999999.mp4"}));
    QVERIFY(m_mainWindow->isVisible());
    QVERIFY(m_form->isHidden());
    QCOMPARE(m_form->results().count(), 4);
    QCOMPARE(m_form->mColMP4Files().size(), 4);
    QVERIFY(m_seams->messages.shown.isEmpty());
}

void TestResultsWindow::closeCleansUpThenEndsTheProgram()
{
    m_form->Form_Load();
    const QString a = addResult(QStringLiteral("a.mp4"), "a");
    const QString b = addResult(QStringLiteral("b.mp4"), "b");
    showForm();
    m_form->WindowsMediaPlayer1->setURL(a);
    QSignalSpy ended(m_form.get(), &ResultsWindow::programEndRequested);
    bool filesGoneAtEnd = false;
    bool hiddenAndSilentAtEnd = false;
    connect(m_form.get(), &ResultsWindow::programEndRequested, this, [&] {
        filesGoneAtEnd = !QFileInfo::exists(a) && !QFileInfo::exists(b);
        // The window is gone and the player silenced before the end; it is not unloaded.
        hiddenAndSilentAtEnd =
            m_form->isHidden() && m_form->WindowsMediaPlayer1->audioOutput()->isMuted();
    });
    QVERIFY(m_form->close());
    QCOMPARE(ended.size(), 1);
    QVERIFY(filesGoneAtEnd);
    QVERIFY(hiddenAndSilentAtEnd);
    QVERIFY(m_seams->messages.shown.isEmpty());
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
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    m_form->ListView1->setFocus(); // taking the focus chooses nothing
    QVERIFY(m_form->ListView1->hasFocus());
    QCOMPARE(m_form->WindowsMediaPlayer1->URL(), QString());
    QList<int> pointerWhileOpening;
    connect(m_form->WindowsMediaPlayer1->mediaPlayer(), &QMediaPlayer::sourceChanged, this,
            [&] { pointerWhileOpening.append(m_form->pointer().value()); });

    QTreeView *list = m_form->ListView1;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(m_form->results().index(1)).center());
    QCOMPARE(m_form->WindowsMediaPlayer1->URL(), third);
    QCOMPARE(pointerWhileOpening, QList<int>({PointerHourglass}));
    QCOMPARE(m_form->pointer().value(), int(PointerDefault));

    QTest::keyClick(list, Qt::Key_Up); // choosing with the keyboard plays too
    QCOMPARE(m_form->WindowsMediaPlayer1->URL(), second);
    QCOMPARE(pointerWhileOpening.size(), 2);
}

void TestResultsWindow::pointerRule_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("after");
    QTest::newRow("save shows hand") << 0 << "PushButton6" << 99;
    QTest::newRow("browse shows hand") << 0 << "PushButton7" << 99;
    QTest::newRow("back shows hand") << 0 << "PushButton8" << 99;
    QTest::newRow("list back to default") << 99 << "ListView1" << 0;
    QTest::newRow("frame back to default") << 99 << "Frame1" << 0;
    QTest::newRow("window back to default") << 99 << "Form2" << 0;
    QTest::newRow("hourglass kept on button") << 11 << "PushButton6" << 11;
    QTest::newRow("hourglass kept on list") << 11 << "ListView1" << 11;
    QTest::newRow("hourglass kept on frame") << 11 << "Frame1" << 11;
    QTest::newRow("folder text leaves value") << 99 << "Text1" << 99;
}

void TestResultsWindow::pointerRule()
{
    QFETCH(int, before);
    QFETCH(QString, target);
    QFETCH(int, after);
    m_form->Form_Load();
    showForm();
    m_form->pointer().setValue(before);
    QWidget *widget =
        target == QLatin1String("Form2") ? m_form.get() : m_form->findChild<QWidget *>(target);
    QVERIFY(widget);
    if (auto *area = qobject_cast<QAbstractScrollArea *>(widget))
        widget = area->viewport();
    QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
    QCOMPARE(m_form->pointer().value(), after);
}

void TestResultsWindow::realClipPlaysAndIsReleased()
{
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    QVERIFY2(!ffmpeg.isEmpty(), "ffmpeg is needed to make the test clip");
    const QString clip = m_work->filePath(QStringLiteral("tvorin12341234.mp4"));
    QProcess make;
    make.setStandardInputFile(QProcess::nullDevice());
    make.start(ffmpeg,
               {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25", "-f", "lavfi",
                "-i", "sine=frequency=440", "-t", "2", "-vcodec", "mpeg4", "-acodec", "aac", clip});
    QVERIFY(make.waitForFinished(60000));
    QCOMPARE(make.exitCode(), 0);

    m_form->Form_Load();
    m_form->results().addResult(QStringLiteral("clip.mp4"), clip);
    showForm();
    PlayerWidget *player = m_form->WindowsMediaPlayer1;
    QMediaPlayer *media = player->mediaPlayer();
    player->setURL(clip); // as the run hands over its first result

    QTRY_COMPARE_WITH_TIMEOUT(media->playbackState(), QMediaPlayer::PlayingState, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(media->position() > 0, 10000);
    const qint64 first = media->position();
    QTRY_VERIFY_WITH_TIMEOUT(media->position() >= first + 300, 5000);
    QCOMPARE(player->errorText(), QString());
    QVERIFY(player->controls()->timeLabel()->text().endsWith(QStringLiteral("/ 0:02")));
    QVERIFY(player->controls()->seekSlider()->maximum() == 2);
    if (!player->hasAudio())
        qInfo("no audio device: the clip plays without sound");

    // The transport controls drive the player.
    player->controls()->playButton()->click();
    QTRY_COMPARE(media->playbackState(), QMediaPlayer::PausedState);
    player->controls()->seekSlider()->setValue(0);
    player->controls()->seekSlider()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QTRY_VERIFY(qAbs(media->position() - 1000) < 100);
    player->controls()->playButton()->click();
    QTRY_COMPARE(media->playbackState(), QMediaPlayer::PlayingState);
    QVERIFY(heldOpen(clip));

    m_form->PushButton8->click();
    QCOMPARE(media->playbackState(), QMediaPlayer::StoppedState);
    QTRY_VERIFY(!heldOpen(clip));
    QVERIFY(!QFileInfo::exists(clip));
}

void TestResultsWindow::unplayableFileOpensNoDialog()
{
    m_form->Form_Load();
    const QString bad = addResult(QStringLiteral("bad.mp4"), QByteArray(4096, '\x07'));
    showForm();
    m_form->ListView1_ItemClick(0);
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->WindowsMediaPlayer1->errorText().isEmpty(), 10000);
    QVERIFY(m_form->WindowsMediaPlayer1->controls()->timeLabel()->toolTip().size() > 0);
    for (QWidget *top : QApplication::topLevelWidgets())
        QVERIFY2(!(qobject_cast<QDialog *>(top) && top->isVisible()), "a dialog popped up");
    QVERIFY(m_seams->messages.shown.isEmpty());
    // Choosing another clip clears the old error.
    m_form->WindowsMediaPlayer1->setURL(QString());
    QCOMPARE(m_form->WindowsMediaPlayer1->errorText(), QString());
    QCOMPARE(bad, m_form->mColMP4Files().first());
}

void TestResultsWindow::accessibility_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::addColumn<bool>("playing");
    QTest::addColumn<QString>("tabTo");
    const int button = QAccessible::Button;
    const int slider = QAccessible::Slider;
    QTest::newRow("list") << "ListView1" << int(QAccessible::Tree) << "Converted files"
                          << "" << false << "playButton";
    // The tool tips serve as descriptions.
    QTest::newRow("play") << "playButton" << button << "Play"
                          << "Play" << false << "stopButton";
    QTest::newRow("pause") << "playButton" << button << "Pause"
                           << "Pause" << true << "stopButton";
    QTest::newRow("stop") << "stopButton" << button << "Stop"
                          << "Stop" << false << "seekSlider";
    QTest::newRow("position") << "seekSlider" << slider << "Position"
                              << "0:03 of 0:04" << false << "volumeSlider";
    QTest::newRow("volume") << "volumeSlider" << slider << "Volume"
                            << "Volume" << false << "Text1";
    QTest::newRow("folder text") << "Text1" << int(QAccessible::EditableText) << "Output folder"
                                 << "" << false << "PushButton7";
    QTest::newRow("browse") << "PushButton7" << button << "Choose the output folder"
                            << "" << false << "PushButton8";
    QTest::newRow("back") << "PushButton8" << button << "Back"
                          << "" << false << "PushButton6";
    QTest::newRow("save") << "PushButton6" << button << "Save Results"
                          << "" << false << "ListView1";
}

void TestResultsWindow::accessibility()
{
    QFETCH(QString, control);
    QFETCH(int, role);
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(bool, playing);
    QFETCH(QString, tabTo);
    m_form->Form_Load();
    // A dark palette: the player's icons must stay visible on it.
    QPalette dark = m_form->palette();
    dark.setColor(QPalette::Button, QColor(0x2a, 0x2a, 0x2a));
    dark.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Window, QColor(0x2a, 0x2a, 0x2a));
    m_form->setPalette(dark);
    showForm();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    PlayerControls *controls = m_form->WindowsMediaPlayer1->controls();
    controls->setState(playing ? QMediaPlayer::PlayingState : QMediaPlayer::PausedState);
    controls->setDuration(4000);
    controls->setPosition(3000);
    QCOMPARE(accessibilityProblems(m_form.get()), QStringList());

    auto *widget = m_form->findChild<QWidget *>(control);
    QVERIFY(widget);
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(widget);
    QCOMPARE(int(node->role()), role);
    QCOMPARE(node->text(QAccessible::Name), name);
    QCOMPARE(node->text(QAccessible::Description), description);
    widget->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(widget, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), tabTo);

    if (auto *list = qobject_cast<QAbstractScrollArea *>(widget)) {
        const auto edge = [list] {
            const QImage shot = list->viewport()->grab().toImage();
            return shot.pixelColor(1, shot.height() / 2);
        };
        const QColor unfocused = edge();
        list->setFocus();
        QCOMPARE(edge(), focusFrameColour(list->palette()));
        QVERIFY(contrastRatio(edge(), unfocused) >= 3.0);
    }
    if (auto *tool = qobject_cast<QToolButton *>(widget)) {
        // The icon's drawn pixels stand out at least 3:1 from the button face.
        const QImage icon = tool->icon().pixmap(16).toImage();
        int drawn = 0;
        for (int y = 0; y < icon.height(); ++y) {
            for (int x = 0; x < icon.width(); ++x) {
                const QColor pixel = icon.pixelColor(x, y);
                if (pixel.alpha() < 200)
                    continue;
                ++drawn;
                QVERIFY(contrastRatio(pixel, dark.color(QPalette::Button)) >= 3.0);
            }
        }
        QVERIFY(drawn > 0);
    }
    if (auto *pushable = qobject_cast<QAbstractButton *>(widget)) {
        QSignalSpy clicked(pushable, &QAbstractButton::clicked);
        QTest::keyClick(widget, Qt::Key_Return);
        QTest::keyClick(widget, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(clicked.size(), 2);
    }
}

void TestResultsWindow::mediaKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("playing");
    QTest::addColumn<bool>("active");
    QTest::addColumn<QString>("request");
    QTest::newRow("play while paused") << int(Qt::Key_MediaPlay) << false << true << "play";
    QTest::newRow("play key toggles") << int(Qt::Key_MediaPlay) << true << true << "pause";
    QTest::newRow("toggle to play") << int(Qt::Key_MediaTogglePlayPause) << false << true << "play";
    QTest::newRow("toggle to pause")
        << int(Qt::Key_MediaTogglePlayPause) << true << true << "pause";
    QTest::newRow("pause") << int(Qt::Key_MediaPause) << true << true << "pause";
    QTest::newRow("stop") << int(Qt::Key_MediaStop) << true << true << "stop";
    QTest::newRow("other window active") << int(Qt::Key_MediaStop) << true << false << "";
}

void TestResultsWindow::mediaKeys()
{
    QFETCH(int, key);
    QFETCH(bool, playing);
    QFETCH(bool, active);
    QFETCH(QString, request);
    m_form->Form_Load();
    PlayerControls *controls = m_form->WindowsMediaPlayer1->controls();
    QStringList requests;
    connect(controls, &PlayerControls::play, this, [&] { requests << QStringLiteral("play"); });
    connect(controls, &PlayerControls::pause, this, [&] { requests << QStringLiteral("pause"); });
    connect(controls, &PlayerControls::stop, this, [&] { requests << QStringLiteral("stop"); });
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
    QTest::sendKeyEvent(QTest::Click, target, Qt::Key(key), QString(), Qt::NoModifier);
    QCOMPARE(requests, request.isEmpty() ? QStringList() : QStringList(request));
}

void TestResultsWindow::fitsTheScreen()
{
    // Run again by CTest on a small scaled screen and on a very short one.
    m_form->Form_Load();
    for (const char *name : {"a.mp4", "b.mp4", "c.mp4"})
        QVERIFY(!addResult(QLatin1String(name), "x").isEmpty());
    showForm();
    const QRect available = m_form->screen()->availableGeometry();
    QVERIFY(m_form->frameGeometry().width() <= available.width());
    PlayerControls *controls = m_form->WindowsMediaPlayer1->controls();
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
    QVERIFY(bottom(m_form->ListView1) < m_form->WindowsMediaPlayer1->y());
    QVERIFY(bottom(m_form->WindowsMediaPlayer1) < m_form->Frame1->y());
    QVERIFY(bottom(m_form->Frame1) < m_form->PushButton8->y());
    const double perTwip = windowDpi(m_form.get()) / 1440.0;
    QCOMPARE(m_form->PushButton6->height(), qRound(405 * perTwip));
    QCOMPARE(m_form->width(), qRound(8040 * perTwip));
    if (available.height() < kShortestScreenForWholeWindows)
        return;
    QVERIFY(m_form->frameGeometry().height() <= available.height());
    // The player gives up height first: the list keeps its own.
    QCOMPARE(m_form->ListView1->height(), qRound(1815 * perTwip));
}

QTEST_MAIN(TestResultsWindow)
#include "tst_resultswindow.moc"
