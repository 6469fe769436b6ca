/*
 * Tests the main window of a WMV-file list through QtTest. Each test function and data row gets a
 * freshly built window, whose program folder is a temporary directory and whose services are
 * FakeServices: random draws, a desktop opener, message boxes, a text prompt and a folder picker,
 * each recording calls or handing back set answers. Most tests call Form_Load and then drive the
 * window by clicks, keys, synthetic drag events or direct calls. They check the list's model, the
 * fakes' records and signal spies. The cases cover captions and layout, the skin and home page at
 * load, removing rows, drag acceptance, closing during an add, the results player, centring,
 * fitting the screen and start-up removal of leftover partial saves.
 */
#include "app/homepage.h"
#include "app/mainwindow.h"
#include "fakeservices.h"
#include "inputlist/addqueue.h"
#include "inputlist/inputlist.h"
#include "inputlist/inputlistview.h"
#include "results/playerwidget.h"
#include "results/resultsmodel.h"
#include "results/resultswindow.h"
#include "settings/settings.h"
#include "testenv.h"
#include "widgets/textprogressbar.h"
#include "widgets/windowroutines.h"

#include <QHeaderView>
#include <QMediaPlayer>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// A way to remove the list's second row: a key once the list is reached, by a click on the row or
// by Tab and then `tabThen` (unless that is Tab itself); a double click with a button; or a call
// once the row is current, tried first on the empty list.
struct RemovalGesture {
    // Sent to the list with `modifiers` after the row set-up, only in rows where neither
    // `doubleClick` nor `call` is set.
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers = {};
    Qt::Key tabThen = Qt::Key_unknown; // Qt::Key_unknown: the row is clicked
    // Any button other than Qt::NoButton makes the test show the window, select the second row
    // with a left click, then double click it with this button.
    Qt::MouseButton doubleClick = Qt::NoButton;
    // When set, runs once on the freshly loaded empty list, which must stay empty, and again once
    // the three rows are in and the second is current.
    void (*call)(MainWindow &) = nullptr;
};
} // namespace

// Registers the struct with Qt's meta-type system so QTest::addColumn and QFETCH can carry it as a
// data column.
Q_DECLARE_METATYPE(RemovalGesture)

class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void captionsAndListSetUp();
    void skinAndHomePage_data();
    void skinAndHomePage();
    void removalGestures_data();
    void removalGestures();
    void dragAcceptsOnlyLocalFiles_data();
    void dragAcceptsOnlyLocalFiles();
    void duplicatesAndManyRows();
    void closingEndsTheProgram_data();
    void closingEndsTheProgram();
    void closingTheResultsWithAClipPlaying();
    void centreFormAllowsNegativeOffsets();
    void fitsTheScreen();
    void abandonedSaveCopiesGoAtStartUp_data();
    void abandonedSaveCopiesGoAtStartUp();

private:
    // Handed to the window's context as its program folder; tests write the skin file and the
    // Samples folder inside it.
    std::unique_ptr<QTemporaryDir> m_programFolder;
    std::unique_ptr<FakeServices> m_services;
    std::unique_ptr<MainWindow> m_form;
    // Supplies the desktop path that abandonedSaveCopiesGoAtStartUp uses as the default output
    // folder.
    IsolatedUserDirs m_dirs;
};

// QtTest calls this before every test function and every data row, so each starts with a new,
// unloaded window, new fakes and an empty program folder.
void TestMainWindow::init()
{
    m_programFolder = std::make_unique<QTemporaryDir>();
    m_services = std::make_unique<FakeServices>();
    m_form = std::make_unique<MainWindow>(m_services->context(m_programFolder->path()));
}

void TestMainWindow::cleanup()
{
    // Torn down in the reverse of init's order: the window goes before the fakes and the folder
    // its context was built from.
    m_form.reset();
    m_services.reset();
    m_programFolder.reset();
}

void TestMainWindow::captionsAndListSetUp()
{
    m_form->Form_Load();
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Quenlide"));
    QVERIFY(!m_form->windowIcon().isNull());
    QCOMPARE(m_form->PushButton1->text(), QStringLiteral("Add WMV File(s)"));
    QCOMPARE(m_form->PushButton3->text(), QStringLiteral("Add All WMV File(s) In Folder"));
    QCOMPARE(m_form->PushButton6->text(), QStringLiteral("Clear List"));
    QCOMPARE(m_form->PushButton7->text(), QStringLiteral("Load Sample/Example Files"));
    QCOMPARE(m_form->PushButton2->text(), QStringLiteral("Start Converting"));
    QCOMPARE(m_form->ProgressBar1->text(), QStringLiteral("Progress Bar"));
    QCOMPARE(m_form->inputList().headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
             QStringLiteral(" WMV File(s)"));
    // The column width is 7000 units of 1/1440 inch, scaled by the window's DPI: at 96 DPI, 7000 ×
    // 96 / 1440 = 466.67, rounded to 467 pixels.
    QCOMPARE(m_form->ListView1->header()->sectionSize(0),
             qRound(7000 * windowDpi(m_form.get()) / 1440.0));
    QCOMPARE(m_form->ListView1->header()->count(), 1);
    QCOMPARE(m_form->inputList().count(), 0);
    QVERIFY(m_form->ListView1->toolTip().startsWith(QStringLiteral("Drag and drop files here.")));
    QCOMPARE(m_form->font().family(), QStringLiteral("Arial"));
    QVERIFY(m_form->font().bold());
}

void TestMainWindow::skinAndHomePage_data()
{
    // Loading the window looks for the skin file and draws whether to open the home page.
    QTest::addColumn<QString>("skinPath");
    // Makes a directory at skinPath instead of a file, so a path that exists but is not a file
    // must not be taken as a skin.
    QTest::addColumn<bool>("asFolder");
    QTest::addColumn<bool>("buttonFace");
    // The only value the fake random source returns. 0.065 and 0.0699 sit inside the band named n
    // = 7 and open the page; 0.0599 and 0.07 sit just outside it and do not.
    QTest::addColumn<double>("draw");
    QTest::addColumn<bool>("opens");
    QTest::newRow("no skin file, n = 7") << QString() << false << false << 0.065 << true;
    QTest::newRow("skin file, n = 7 upper edge") << "x/o.cjs" << false << true << 0.0699 << true;
    QTest::newRow("folder of that name, n = 6") << "x/o.cjs" << true << false << 0.0599 << false;
    QTest::newRow("n = 8") << QString() << false << false << 0.07 << false;
    QTest::newRow("n = 1") << QString() << false << false << 0.0 << false;
}

void TestMainWindow::skinAndHomePage()
{
    QFETCH(QString, skinPath);
    QFETCH(bool, asFolder);
    QFETCH(bool, buttonFace);
    QFETCH(double, draw);
    QFETCH(bool, opens);
    if (!skinPath.isEmpty()) {
        const QString path = m_programFolder->filePath(skinPath);
        QVERIFY(asFolder ? QDir().mkpath(path) : writeFile(path, "skin"));
    }
    m_services->random.values = {draw};
    const QColor before = m_form->palette().color(QPalette::Window);
    // Before Form_Load the background is white; only a real skin file turns it to the button
    // colour, as buttonFace expects.
    QCOMPARE(before, QColor(Qt::white));
    m_form->Form_Load();
    const QColor after = m_form->palette().color(QPalette::Window);
    QCOMPARE(after, buttonFace ? m_form->palette().color(QPalette::Button) : before);
    // Load seeds the random source exactly once in every row.
    QCOMPARE(m_services->random.seeds, 1);
    // The home page opens at most once, and only at kHomePage.
    QCOMPARE(m_services->desktop.opened.size(), opens ? 1 : 0);
    if (opens)
        QCOMPARE(m_services->desktop.opened.first(), kHomePage);
}

void TestMainWindow::removalGestures_data()
{
    QTest::addColumn<RemovalGesture>("gesture");
    QTest::addColumn<QStringList>("left");
    const QStringList all = {"/a.wmv", "/b.wmv", "/c.wmv"};
    const QStringList withoutB = {"/a.wmv", "/c.wmv"};
    // Builds a Delete press with optional modifiers and an optional key pressed after tabbing into
    // the list.
    const auto del = [](Qt::KeyboardModifiers modifiers = {}, Qt::Key tabThen = Qt::Key_unknown) {
        return RemovalGesture{.key = Qt::Key_Delete, .modifiers = modifiers, .tabThen = tabThen};
    };
    QTest::newRow("Delete") << del() << withoutB;
    QTest::newRow("Shift+Delete") << del(Qt::ShiftModifier) << withoutB;
    QTest::newRow("Ctrl+Delete") << del(Qt::ControlModifier) << withoutB;
    QTest::newRow("Alt+Delete") << del(Qt::AltModifier) << withoutB;
    // Backspace leaves all three rows, while Delete removes the second with or without a modifier.
    QTest::newRow("Backspace") << RemovalGesture{.key = Qt::Key_Backspace} << all;
    // Focus alone selects nothing, so Delete removes nothing; the arrows select.
    QTest::newRow("Delete after tabbing in") << del({}, Qt::Key_Tab) << all;
    QTest::newRow("Down after tabbing in") << del({}, Qt::Key_Down) << withoutB;
    QTest::newRow("left double click") << RemovalGesture{.doubleClick = Qt::LeftButton} << withoutB;
    // Only a left double click removes; right and middle double clicks leave the list whole.
    QTest::newRow("right double click") << RemovalGesture{.doubleClick = Qt::RightButton} << all;
    QTest::newRow("middle double click") << RemovalGesture{.doubleClick = Qt::MiddleButton} << all;
    // Clearing the selection while the second row stays current leaves all three rows, so removal
    // follows the selection rather than the current row.
    QTest::newRow("remove without a selection") << RemovalGesture{.call = [](MainWindow &form) {
        form.ListView1->clearSelection();
        form.RemoveSelectedInputRow();
    }} << all;
    // Clear List must work on the empty list in the first call and empty the full list in the
    // second.
    QTest::newRow("Clear List") << RemovalGesture{.call = [](MainWindow &form) {
        form.PushButton6->click();
    }} << QStringList();
}

void TestMainWindow::removalGestures()
{
    QFETCH(RemovalGesture, gesture);
    QFETCH(QStringList, left);
    const bool clicked = gesture.doubleClick != Qt::NoButton;
    m_form->Form_Load();
    if (gesture.call) {
        gesture.call(*m_form);
        // A call on the empty list must neither fail nor leave rows behind.
        QCOMPARE(m_form->inputList().count(), 0);
    }
    if (clicked) {
        // Mouse events need the view on screen with laid-out row rectangles.
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    }
    for (const char *path : {"/a.wmv", "/b.wmv", "/c.wmv"})
        m_form->inputList().AddInputFile(QString::fromLatin1(path));
    if (clicked) {
        // visualRect gives the second row's rectangle in viewport coordinates, where the clicks
        // go; the left click selects the row before the double click.
        const QRect second = m_form->ListView1->visualRect(m_form->inputList().index(1));
        QTest::mouseClick(m_form->ListView1->viewport(), Qt::LeftButton, {}, second.center());
        QTest::mouseDClick(m_form->ListView1->viewport(), gesture.doubleClick, {}, second.center());
    } else if (gesture.tabThen != Qt::Key_unknown) {
        m_form->show();
        // Keyboard focus and Tab moves need the window active, not only exposed.
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        m_form->PushButton2->setFocus();
        QTest::keyClick(m_form->PushButton2, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), m_form->ListView1);
        // The first row is current, for the focus frame and the arrows, but not selected.
        QCOMPARE(m_form->ListView1->currentIndex().row(), 0);
        QCOMPARE(m_form->ListView1->selectedRow(), -1);
        // Down moves from row 0 to row 1 and selects it, so the following Delete removes /b.wmv;
        // with Tab alone nothing is selected and nothing goes.
        if (gesture.tabThen != Qt::Key_Tab)
            QTest::keyClick(m_form->ListView1, gesture.tabThen);
    } else {
        // Key rows make the second row current directly; the Delete rows expect that to be enough
        // for removal.
        m_form->ListView1->setCurrentIndex(m_form->inputList().index(1));
    }
    if (gesture.call)
        gesture.call(*m_form);
    else if (!clicked)
        QTest::keyClick(m_form->ListView1, gesture.key, gesture.modifiers);
    QCOMPARE(m_form->inputList().paths(), left);
    // No removal, and no refusal to remove, shows a message box.
    QVERIFY(m_services->messages.shown.isEmpty());
    // The list still takes rows after a removal and appends them after whatever is left.
    m_form->inputList().AddInputFile(QStringLiteral("/after.wmv"));
    QCOMPARE(m_form->inputList().paths(), left + QStringList{"/after.wmv"});
}

void TestMainWindow::dragAcceptsOnlyLocalFiles_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("dropped"); // none: the drag is refused
    QTest::newRow("plain text") << "text/plain" << QByteArray("/a.wmv") << QStringList();
    QTest::newRow("web address") << "text/uri-list" << QByteArray("https://example.com/a.wmv")
                                 << QStringList();
    // Only the file: URLs come through, as local paths with %20 decoded to a space; the web
    // address between them is dropped, and a path with no extension is kept.
    QTest::newRow("local files")
        << "text/uri-list"
        << QByteArray("file:///a%20b.wmv\r\nhttps://example.com/x.wmv\r\nfile:///c")
        << QStringList{"/a b.wmv", "/c"};
}

void TestMainWindow::dragAcceptsOnlyLocalFiles()
{
    QFETCH(QString, format);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, dropped);
    const bool accepted = !dropped.isEmpty();
    m_form->Form_Load();
    QMimeData data;
    data.setData(format, content);

    // Sent to the viewport, where a real drag over the list would arrive.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_form->ListView1->viewport(), &enter);
    QCOMPARE(enter.isAccepted(), accepted);

    QSignalSpy spy(m_form->ListView1, &InputListView::filesDropped);
    // The drop is sent even after a refused enter, so a refused format must also emit nothing on
    // drop.
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_form->ListView1->viewport(), &drop);
    QCOMPARE(spy.size(), accepted ? 1 : 0);
    if (accepted)
        QCOMPARE(spy.first().first().toStringList(), dropped);
}

void TestMainWindow::duplicatesAndManyRows()
{
    m_form->Form_Load();
    // The same path twice gives two rows; the list does not drop duplicates.
    m_form->inputList().AddInputFile(QStringLiteral("/same.wmv"));
    m_form->inputList().AddInputFile(QStringLiteral("/same.wmv"));
    QCOMPARE(m_form->inputList().paths(), QStringList({"/same.wmv", "/same.wmv"}));
    // With two rows already in, the last of these lands at row 100001 and holds /d/99999.wmv.
    for (int i = 0; i < 100000; ++i)
        m_form->inputList().AddInputFile(QStringLiteral("/d/%1.wmv").arg(i));
    QCOMPARE(m_form->inputList().count(), 100002);
    QCOMPARE(m_form->inputList().text(100001), QStringLiteral("/d/99999.wmv"));
    // Uniform row heights let the view skip measuring each of the 100002 rows.
    QVERIFY(m_form->ListView1->uniformRowHeights());
}

void TestMainWindow::closingEndsTheProgram_data()
{
    QTest::addColumn<QString>("during"); // what is going on when the window is closed
    QTest::newRow("nothing") << "";
    QTest::newRow("a drop") << "drop";
    QTest::newRow("a folder walk") << "walk";
    QTest::newRow("a walk of /") << "root";
    QTest::newRow("a samples add") << "samples";
}

void TestMainWindow::closingEndsTheProgram()
{
    QFETCH(QString, during);
    m_form->Form_Load();
    m_form->show();
    QTemporaryDir tree;
    // Forty folders with one clip each give a drop or walk of the tree many entries to go through.
    for (int i = 0; i < 40; ++i)
        QVERIFY(writeFile(tree.filePath(QStringLiteral("d%1/clip.wmv").arg(i)), "x"));
    QSignalSpy ended(m_form.get(), &MainWindow::programEndRequested);
    if (during.isEmpty()) {
        QVERIFY(m_form->close());
    } else if (during == QLatin1String("root")) {
        // "*" as the prompt answer and / as the picked folder start a walk of the whole file
        // system, far too long to end before the close.
        m_services->prompt.answers = {QStringLiteral("*")};
        m_services->folders.answers = {QStringLiteral("/")};
        m_form->PushButton3->click();
        // Waits until the walk has put rows in, so the close interrupts it mid-way.
        QTRY_VERIFY(m_form->inputList().count() > 0);
        QElapsedTimer closing;
        closing.start();
        QVERIFY(m_form->close());
        // programEndRequested must come within 200 ms of the close.
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 200);
        // The program ends as the window goes: that waits for the walk's thread.
        m_form.reset();
        qInfo("closed during a walk of / in %lld ms", closing.elapsed());
        // The 200 ms budget covers the close and the destruction of the window together.
        QVERIFY2(closing.elapsed() < 200, qPrintable(QString::number(closing.elapsed())));
        return;
    } else {
        // Closed as soon as the add first lets window events run: after the picker's answer,
        // which comes from the event loop, for a folder.
        int rowsAtClose = -1;
        // Posts a zero-delay timer tied to the window. It fires at the event loop's next turn,
        // records how many rows are in, then closes the window.
        const auto closeSoon = [&] {
            QTimer::singleShot(0, m_form.get(), [&] {
                rowsAtClose = m_form->inputList().count();
                m_form->close();
            });
        };
        if (during == QLatin1String("drop")) {
            closeSoon();
            // The timer is posted before the drop, so it fires as soon as the drop's handling
            // first lets events run.
            m_form->ListView1_OLEDragDrop({tree.path()});
        } else if (during == QLatin1String("samples")) {
            closeSoon();
            // Slow rows: they go in over several turns, the question to come after them.
            for (int i = 0; i < 40; ++i)
                QVERIFY(writeFile(
                    m_programFolder->filePath(QStringLiteral("Samples/%1.wmv").arg(i)), "x"));
            // A 1 ms sleep per inserted row spreads the samples over several event-loop turns, so
            // the close falls between rows.
            connect(&m_form->inputList(), &QAbstractItemModel::rowsInserted, this,
                    [] { QThread::msleep(1); });
            m_form->PushButton7->click();
        } else {
            // For the folder walk the timer is posted only once the fake picker answers, so the
            // close lands right after the folder is chosen.
            m_services->folders.onPicked = closeSoon;
            m_services->prompt.answers = {QStringLiteral("wmv")};
            m_services->folders.answers = {tree.path()};
            m_form->PushButton3->click();
        }
        QTRY_COMPARE(ended.size(), 1);
        // The add ended there: no row went in later, nor any of a walk's before.
        QVERIFY(!m_form->adds().isBusy());
        QTest::qWait(100);
        // Drops and walks must have added nothing; the samples add keeps exactly the rows it had
        // at the close.
        QCOMPARE(m_form->inputList().count(), during == QLatin1String("samples") ? rowsAtClose : 0);
    }
    // The plain close and each interrupted add all end here: one end request, the window hidden
    // and no message shown.
    QTRY_COMPARE(ended.size(), 1);
    QVERIFY(!m_form->isVisible());
    QVERIFY(m_services->messages.shown.isEmpty());
}

void TestMainWindow::closingTheResultsWithAClipPlaying()
{
    m_form->Form_Load();
    ResultsWindow *results = m_form->resultsWindow();
    QTemporaryDir work;
    const QString clip = work.filePath(QStringLiteral("tvorin12341234.mp4"));
    // Makes a 5-second clip in the temporary folder; the test fails with this message when ffmpeg
    // is missing.
    QVERIFY2(makeTestClip(clip, 5), "ffmpeg is needed to make the test clip");
    results->results().addResult(QStringLiteral("clip.mp4"), clip);
    results->WindowsMediaPlayer1->setURL(clip);
    results->show();
    QMediaPlayer *media = results->WindowsMediaPlayer1->mediaPlayer();
    // Waits up to 10 s for playback to have really started before the close.
    QTRY_VERIFY_WITH_TIMEOUT(media->position() > 0, 10000);
    QSignalSpy ended(m_form.get(), &MainWindow::programEndRequested);
    QElapsedTimer sinceClose;
    sinceClose.start();
    QVERIFY(results->close());
    // The player is stopped and unloaded first, without holding the way out up.
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 1000);
    // The end must come within 500 ms of the close, tighter than the 1000 ms the wait allows.
    QVERIFY2(sinceClose.elapsed() < 500, qPrintable(QString::number(sinceClose.elapsed())));
    // The player is left unloaded and stopped, not merely paused.
    QCOMPARE(media->source(), QUrl());
    QCOMPARE(media->playbackState(), QMediaPlayer::StoppedState);
    // The clip file itself is gone from disk after the close.
    QVERIFY(!QFileInfo::exists(clip));
    QVERIFY(!m_form->isVisible() && !results->isVisible());
}

void TestMainWindow::centreFormAllowsNegativeOffsets()
{
    QWidget small;
    small.resize(200, 100);
    // On a 1920×1080 screen at the origin, a 200×100 widget goes to (860, 490).
    CentreForm(&small);
    const QRect screen = small.screen()->geometry();
    QCOMPARE(small.pos(), QPoint(screen.x() + (screen.width() - 200) / 2,
                                 screen.y() + (screen.height() - 100) / 2));
    QWidget huge;
    huge.resize(screen.width() + 400, screen.height() + 200);
    CentreForm(&huge);
    // A window 400 px wider and 200 px taller than the screen gets offsets of −200 and −100 from
    // the screen's corner, not clamped to it.
    QCOMPARE(huge.pos(), QPoint(screen.x() - 200, screen.y() - 100));
}

void TestMainWindow::fitsTheScreen()
{
    // Run again by CTest on a very short screen.
    for (int i = 0; i < 3; ++i)
        m_form->inputList().AddInputFile(QStringLiteral("/v/clip%1.wmv").arg(i));
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    // An empty list of names means every listed control lies fully inside the window.
    QCOMPARE(
        controlsOutside(m_form.get(), {m_form->ListView1, m_form->PushButton1, m_form->PushButton3,
                                       m_form->PushButton6, m_form->PushButton7,
                                       m_form->PushButton2, m_form->ProgressBar1}),
        QStringList());
    // The list gives up height, down to a few rows; the buttons keep theirs.
    QVERIFY(wholeRowsInSight(m_form->ListView1) >= 2);
    // The button keeps its set height: 405 × 96 / 1440 = 27 pixels at 96 DPI.
    QCOMPARE(m_form->PushButton2->height(), qRound(405 * windowDpi(m_form.get()) / 1440.0));
    const QRect available = m_form->screen()->availableGeometry();
    // The whole frame must fit only on screens at least kShortestScreenForWholeWindows tall.
    if (available.height() >= kShortestScreenForWholeWindows)
        QVERIFY(m_form->frameGeometry().height() <= available.height());
}

void TestMainWindow::abandonedSaveCopiesGoAtStartUp_data()
{
    QTest::addColumn<bool>("stored"); // else the output folder is the default, the desktop
    QTest::newRow("stored output folder") << true;
    QTest::newRow("the desktop") << false;
}

void TestMainWindow::abandonedSaveCopiesGoAtStartUp()
{
    // A save killed half-way left its copy, named as this machine's saves name theirs and
    // locked by nobody; the user's own files stay.
    QFETCH(bool, stored);
    QTemporaryDir out;
    const QString folder = stored ? out.path() : m_dirs.desktop();
    // Removing the settings file makes the desktop row start with no stored output folder.
    QFile::remove(settingsFilePath());
    if (stored)
        WriteSetting(QStringLiteral("Output Folder"), folder + QLatin1Char('/'));
    const QString host =
        QSysInfo::machineHostName().remove(QRegularExpression("[^A-Za-z0-9-]")).left(32);
    // The leading dot hides the file, which is why the listing below includes QDir::Hidden.
    const QString partial = QStringLiteral(".clip.mp4.quenlide-%1-4321-AbCd1234.part")
                                .arg(host.isEmpty() ? "host" : host);
    QVERIFY(writeFile(folder + QLatin1Char('/') + partial, "half a copy"));
    QVERIFY(writeFile(folder + QStringLiteral("/clip.mp4"), "the user's"));
    // Only the constructor runs, with no Form_Load, so the leftover copy must go at construction.
    MainWindow starting(m_services->context(m_programFolder->path()));
    // Polls for up to 10 s until the folder holds only the user's clip.mp4.
    QTRY_COMPARE_WITH_TIMEOUT(QDir(folder).entryList(QDir::Files | QDir::Hidden),
                              QStringList{"clip.mp4"}, 10000);
}

// Creates the application object and runs every test slot in declaration order.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
