#include "app/commandline.h"
#include "app/mainwindow.h"
#include "fakeservices.h"
#include "inputlist/addqueue.h"
#include "inputlist/folderroutines.h"
#include "inputlist/inputadders.h"
#include "inputlist/inputlist.h"
#include "inputlist/inputlistview.h"
#include "settings/errorreport.h"
#include "settings/settings.h"
#include "testenv.h"
#include "util/fileutil.h"
#include "widgets/windowroutines.h"

#include <QAbstractItemModelTester>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The adds go on after the click or the drop returns; this waits for the last one's end.
#define WAIT_FOR_ADDS()                                                                            \
    QTRY_VERIFY_WITH_TIMEOUT(m_services->answered() && !m_form->adds().isBusy(), 10000)

class TestInputAdders : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void addFilesByDialog_data();
    void addFilesByDialog();

    void addFolder_data();
    void addFolder();
    void addFolderCancelled_data();
    void addFolderCancelled();
    void addSameFolderTwice();
    void rootFolderRows_data();
    void rootFolderRows();
    void hourglassDuringWalk();

    void failingStepReportsItsLine_data();
    void failingStepReportsItsLine();

    void changesDuringWalk_data();
    void changesDuringWalk();
    void secondAddDuringWalk();

    void drop_data();
    void drop();
    void dragOverLongListScrolls();
    void commandLine_data();
    void commandLine();
    void namesNotText_data();
    void namesNotText();

    void sampleFiles_data();
    void sampleFiles();
    void missingSamplesFolderStillAsks();

private:
    QString tree(const QString &relative = QString()) const
    {
        return relative.isEmpty() ? m_tree->path() : m_tree->filePath(relative);
    }
    QStringList inTree(const QStringList &relative) const;
    void makeTree();
    QStringList rows() const { return m_form->inputList().paths(); }
    // Drops `paths`, then the addresses `more`.
    void dropPaths(const QStringList &paths, const QList<QUrl> &more = {});
    QList<MessageRequest> errorReports() const;

    IsolatedUserDirs m_dirs;
    std::unique_ptr<QTemporaryDir> m_tree;
    std::unique_ptr<QTemporaryDir> m_program;
    std::unique_ptr<FakeServices> m_services;
    std::unique_ptr<MainWindow> m_form;
    std::unique_ptr<QAbstractItemModelTester> m_listTester;
};

void TestInputAdders::init()
{
    m_dirs.resetSettings();
    m_tree = std::make_unique<QTemporaryDir>();
    m_program = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tree->isValid() && m_program->isValid());
    m_services = std::make_unique<FakeServices>();
    m_form = std::make_unique<MainWindow>(m_services->context(m_program->path()));
    m_listTester = std::make_unique<QAbstractItemModelTester>(
        &m_form->inputList(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    makeTree();
}

void TestInputAdders::cleanup()
{
    m_listTester.reset();
    m_form.reset();
    m_services.reset();
    m_program.reset();
    m_tree.reset();
}

// R: a.wmv b.WMV ~tmp.wmv c.avi noext .h.wmv, B/{b1.wmv notes.txt D/d.wmv},
// C/{c.wmv ~x.wmv}, .hidden/h.wmv, and "loop", a link back to R.
void TestInputAdders::makeTree()
{
    for (const char *file :
         {"R/a.wmv", "R/b.WMV", "R/~tmp.wmv", "R/c.avi", "R/noext", "R/.h.wmv", "R/B/b1.wmv",
          "R/B/notes.txt", "R/B/D/d.wmv", "R/C/c.wmv", "R/C/~x.wmv", "R/.hidden/h.wmv"})
        QVERIFY(writeFile(tree(QString::fromLatin1(file)), "x"));
    QVERIFY(QFile::link(tree("R"), tree("R/loop")));
}

QStringList TestInputAdders::inTree(const QStringList &relative) const
{
    QStringList paths;
    for (const QString &path : relative)
        paths.append(tree(path));
    return paths;
}

namespace {

// Counts the reads of what it carries, as a drag from another program asks its source each time.
class CountingMimeData : public QMimeData {
public:
    mutable int reads = 0;

protected:
    QVariant retrieveData(const QString &type, QMetaType preferred) const override
    {
        ++reads;
        return QMimeData::retrieveData(type, preferred);
    }
};

} // namespace

void TestInputAdders::dropPaths(const QStringList &paths, const QList<QUrl> &more)
{
    CountingMimeData data;
    QList<QUrl> urls = more;
    for (const QString &path : paths)
        urls.append(QUrl::fromLocalFile(path));
    data.setUrls(urls);
    // The application hands a drop to the widget that accepted the drag's entry.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_form->ListView1->viewport(), &enter);
    QVERIFY(enter.isAccepted());
    // The pointer's moves take what the entry decided.
    const int readsAtEntry = data.reads;
    for (int x = 6; x < 9; ++x) {
        QDragMoveEvent move(QPoint(x, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_form->ListView1->viewport(), &move);
        QVERIFY(move.isAccepted());
    }
    QCOMPARE(data.reads, readsAtEntry);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_form->ListView1->viewport(), &drop);
    // The drop handler runs once the drop itself is finished.
    QCoreApplication::sendPostedEvents();
}

QList<MessageRequest> TestInputAdders::errorReports() const
{
    QList<MessageRequest> reports;
    for (const MessageRequest &request : m_services->messages.shown) {
        if (request.title == QLatin1String("Application Error"))
            reports.append(request);
    }
    return reports;
}

void TestInputAdders::addFilesByDialog_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QStringList>("picked");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("cancel") << QStringList{"/kept.wmv"} << QStringList{}
                            << QStringList{"/kept.wmv"};
    QTest::newRow("one file") << QStringList{} << QStringList{"/d/My Clips/a clip.wmv"}
                              << QStringList{"/d/My Clips/a clip.wmv"};
    QTest::newRow("one file at the root")
        << QStringList{} << QStringList{"/clip.wmv"} << QStringList{"/clip.wmv"};
    QTest::newRow("three files, dialog order")
        << QStringList{} << QStringList{"/d/Clips/b.wmv", "/d/Clips/a.wmv", "/d/Clips/notes.txt"}
        << QStringList{"/d/Clips/b.wmv", "/d/Clips/a.wmv", "/d/Clips/notes.txt"};
    QTest::newRow("several at the root: one separator")
        << QStringList{} << QStringList{"/b.wmv", "/a.WMV"} << QStringList{"/b.wmv", "/a.WMV"};
    QTest::newRow("already listed: second row")
        << QStringList{"/d/a.wmv"} << QStringList{"/d/a.wmv", "/d/b.wmv"}
        << QStringList{"/d/a.wmv", "/d/a.wmv", "/d/b.wmv"};
}

void TestInputAdders::addFilesByDialog()
{
    QFETCH(QStringList, existing);
    QFETCH(QStringList, picked);
    QFETCH(QStringList, expected);
    for (const QString &path : existing)
        m_form->inputList().AddInputFile(path);
    m_services->files.answers = {picked};
    m_form->PushButton1->click();
    QCOMPARE(m_services->files.calls.size(), 1);
    QCOMPARE(m_services->files.calls.first().title,
             QStringLiteral("Add File(s) - Hold Ctrl or Shift to select multiple files"));
    QCOMPARE(m_services->files.calls.first().filter,
             QStringLiteral("Windows Media Video Files (*.wmv)"));
    // The rows go in over the event loop's turns, more of them on a slow or busy machine.
    QTRY_COMPARE(rows(), expected);
    QVERIFY(m_services->messages.shown.isEmpty());
}

void TestInputAdders::addFolder_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("expected");
    // Breadth first: R, then B and C, then D; hidden files listed, the hidden folder and the
    // link back to R not entered, "~" names left out.
    const QStringList wmv{"R/.h.wmv",   "R/a.wmv",   "R/b.WMV",
                          "R/B/b1.wmv", "R/C/c.wmv", "R/B/D/d.wmv"};
    QTest::newRow("wmv") << "wmv" << wmv;
    QTest::newRow("WMV") << "WMV" << wmv;
    QTest::newRow("* for all files")
        << "*" << QStringList{"R/.h.wmv",   "R/a.wmv",       "R/b.WMV",   "R/c.avi",    "R/noext",
                              "R/B/b1.wmv", "R/B/notes.txt", "R/C/c.wmv", "R/B/D/d.wmv"};
    QTest::newRow("avi") << "avi" << QStringList{"R/c.avi"};
    QTest::newRow("nothing found") << "mp4" << QStringList{};
}

void TestInputAdders::addFolder()
{
    QFETCH(QString, answer);
    QFETCH(QStringList, expected);
    m_services->prompt.answers = {answer};
    m_services->folders.answers = {tree("R")};
    m_form->PushButton3->click();
    WAIT_FOR_ADDS();

    QCOMPARE(m_services->prompt.calls.size(), 1);
    const FakeTextPrompt::Call &call = m_services->prompt.calls.first();
    QCOMPARE(call.prompt, QStringLiteral("Enter file extension to load:\r\r(* for all files, txt "
                                         "for all txt files, doc for all doc files, etc.)"));
    QCOMPARE(call.title, QStringLiteral("Quenlide"));
    QCOMPARE(call.defaultText, QStringLiteral("wmv"));
    QCOMPARE(m_services->folders.titles,
             QStringList{QStringLiteral("Please select folder to add:")});
    QCOMPARE(ReadSetting(QStringLiteral("Extension"), QString()), answer);
    QCOMPARE(rows(), inTree(expected));
    QCOMPARE(m_form->pointerValue(), int(PointerDefault));
    QVERIFY(m_services->messages.shown.isEmpty());
}

void TestInputAdders::addFolderCancelled_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("pickerOpened");
    QTest::addColumn<QString>("stored");
    QTest::newRow("cancel at the prompt") << QString() << 0 << QStringLiteral("(none)");
    QTest::newRow("cancel at the picker") << QStringLiteral("mp4") << 1 << QStringLiteral("mp4");
}

void TestInputAdders::addFolderCancelled()
{
    QFETCH(QString, answer);
    QFETCH(int, pickerOpened);
    QFETCH(QString, stored);
    QString storedWhilePicking;
    m_services->folders.onPick = [&] {
        storedWhilePicking = ReadSetting(QStringLiteral("Extension"), QStringLiteral("(none)"));
    };
    m_services->prompt.answers = {answer};
    m_form->PushButton3->click();
    WAIT_FOR_ADDS();
    QCOMPARE(m_services->folders.titles.size(), pickerOpened);
    if (pickerOpened)
        QCOMPARE(storedWhilePicking, stored);
    QCOMPARE(ReadSetting(QStringLiteral("Extension"), QStringLiteral("(none)")), stored);
    QCOMPARE(rows(), QStringList());
    QCOMPARE(m_form->pointerValue(), int(PointerDefault));
    QVERIFY(m_services->messages.shown.isEmpty());

    // The stored answer is never proposed: the next click offers "wmv" again.
    m_form->PushButton3->click();
    QCOMPARE(m_services->prompt.calls.size(), 2);
    QCOMPARE(m_services->prompt.calls.last().defaultText, QStringLiteral("wmv"));
}

void TestInputAdders::addSameFolderTwice()
{
    m_services->prompt.answers = {QStringLiteral("avi"), QStringLiteral("txt"),
                                  QStringLiteral("avi")};
    m_services->folders.answers = {tree("R"), tree("R"), tree("R")};
    m_form->PushButton3->click();
    m_form->PushButton3->click();
    m_form->PushButton3->click();
    WAIT_FOR_ADDS();
    QCOMPARE(rows(), inTree({"R/c.avi", "R/B/notes.txt", "R/c.avi"}));
}

void TestInputAdders::rootFolderRows_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("subRow");
    auto row = [](const char *tag, const char *folder, const char *row, const char *subRow) {
        QTest::newRow(tag) << QString::fromLatin1(folder) << QString::fromLatin1(row)
                           << QString::fromLatin1(subRow);
    };
    row("root folder", "/", "/clip.wmv", "/Sub/clip.wmv");
    row("ordinary folder", "/d/Clips", "/d/Clips/clip.wmv", "/d/Clips/Sub/clip.wmv");
}

void TestInputAdders::rootFolderRows()
{
    QFETCH(QString, folder);
    QFETCH(QString, row);
    QFETCH(QString, subRow);
    // The root itself cannot be walked in a test: these are the handler's joins, in its order.
    const QString entry = folderListEntry(folder);
    const QString subEntry = entry + QStringLiteral("Sub/"); // as the walk appends it
    QCOMPARE(repairRootSeparator(folderRowPath(entry, QStringLiteral("clip.wmv"))), row);
    QCOMPARE(repairRootSeparator(folderRowPath(subEntry, QStringLiteral("clip.wmv"))), subRow);
    // A dropped root folder is not repaired.
    if (folder == QLatin1String("/"))
        QCOMPARE(folderRowPath(entry, QStringLiteral("clip.wmv")), QStringLiteral("//clip.wmv"));
}

void TestInputAdders::hourglassDuringWalk()
{
    int duringWalk = -1;
    m_services->folders.onPicked = [&] {
        QTimer::singleShot(0, m_form.get(), [&] { duringWalk = m_form->pointerValue(); });
    };
    m_services->prompt.answers = {QStringLiteral("wmv")};
    m_services->folders.answers = {tree("R")};
    m_form->PushButton3->click();
    WAIT_FOR_ADDS();
    QCOMPARE(duringWalk, int(PointerHourglass));
    QCOMPARE(m_form->pointerValue(), int(PointerDefault));
}

void TestInputAdders::failingStepReportsItsLine_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("handler");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("rowsAfter");
    // The handler goes on after the box: the walk still adds its rows when only the store
    // failed; a failed picker gives no folder, so nothing is added.
    auto row = [](const char *tag, const char *failure, const char *handler, int line,
                  int rowsAfter) {
        QTest::newRow(tag) << QString::fromLatin1(failure) << QString::fromLatin1(handler) << line
                           << rowsAfter;
    };
    row("settings store unwritable", "store", "PushButton3_Click", 104, 6);
    row("folder picker fails", "picker", "PushButton3_Click", 106, 0);
    row("question box fails", "question", "PushButton7_Click", 106, 1);
}

void TestInputAdders::failingStepReportsItsLine()
{
    QFETCH(QString, failure);
    QFETCH(QString, handler);
    QFETCH(int, line);
    QFETCH(int, rowsAfter);

    // A settings folder below an ordinary file cannot be made, even by root.
    const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
    auto restore = qScopeGuard([&] { qputenv("XDG_CONFIG_HOME", configHome); });
    if (failure == QLatin1String("store")) {
        QVERIFY(writeFile(tree("blocker"), "x"));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(tree("blocker/config")));
    } else if (failure == QLatin1String("picker")) {
        m_services->folders.onPick = [] {
            throw QuenlideError(QStringLiteral("No folder picker."));
        };
    } else {
        m_services->messages.onShow = [](const MessageRequest &request) {
            if (request.buttons == MessageButtons::YesNo)
                throw QuenlideError(QStringLiteral("No question box."));
        };
    }
    QVERIFY(writeFile(m_program->filePath("Samples/clip.wmv"), "x"));
    m_services->prompt.answers = {QStringLiteral("wmv")};
    m_services->folders.answers = {tree("R")};
    m_services->messages.answers = {MessageAnswer::Ok, MessageAnswer::Yes};
    if (handler == QLatin1String("PushButton3_Click"))
        m_form->PushButton3->click();
    else
        m_form->PushButton7->click();
    WAIT_FOR_ADDS();

    const QList<MessageRequest> reports = errorReports();
    QCOMPARE(reports.size(), 1);
    const QString text = reports.first().text;
    QVERIFY2(text.contains(QStringLiteral("\r\n") + handlerLabel(QStringLiteral("Form1"), handler) +
                           QStringLiteral("at line ") + QString::number(line) +
                           QStringLiteral("\r\r")),
             qPrintable(text));
    QCOMPARE(reports.first().icon, MessageIcon::Warning);
    QCOMPARE(m_form->inputList().count(), rowsAfter);
    QCOMPARE(m_form->pointerValue(), int(PointerDefault));
    // A failed question is not a Yes.
    QVERIFY(m_services->desktop.opened.isEmpty());
}

void TestInputAdders::changesDuringWalk_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("expected");
    const QStringList walk = {"R/.h.wmv",   "R/a.wmv",   "R/b.WMV",
                              "R/B/b1.wmv", "R/C/c.wmv", "R/B/D/d.wmv"};
    QTest::newRow("Clear List") << "clear" << walk;
    QTest::newRow("walks cancelled") << "cancel" << QStringList{"R/first", "R/second"};
    QTest::newRow("row removed") << "remove" << QStringList{"R/second"} + walk;
    // A drop or a pick waits for the walk, so the walk's rows stay together.
    QTest::newRow("file dropped") << "drop"
                                  << QStringList{"R/first", "R/second"} + walk +
                                         QStringList{"R/c.avi"};
    QTest::newRow("files picked") << "pick"
                                  << QStringList{"R/first", "R/second"} + walk +
                                         QStringList{"R/c.avi", "R/noext"};
}

void TestInputAdders::changesDuringWalk()
{
    QFETCH(QString, change);
    QFETCH(QStringList, expected);
    m_form->inputList().AddInputFile(tree("R/first"));
    m_form->inputList().AddInputFile(tree("R/second"));
    bool changed = false;
    m_services->folders.onPicked = [&] {
        QTimer::singleShot(0, m_form.get(), [&] {
            QCOMPARE(m_form->pointerValue(), int(PointerHourglass)); // the walk is running
            if (change == QLatin1String("clear")) {
                m_form->PushButton6->click();
            } else if (change == QLatin1String("cancel")) {
                m_form->cancelWalks();
            } else if (change == QLatin1String("remove")) {
                m_form->ListView1->setCurrentIndex(m_form->inputList().index(0));
                m_form->RemoveSelectedInputRow();
            } else if (change == QLatin1String("drop")) {
                dropPaths({tree("R/c.avi")});
            } else {
                m_services->files.answers = {{tree("R/c.avi"), tree("R/noext")}};
                m_form->PushButton1->click();
            }
            changed = true;
        });
    };
    m_services->prompt.answers = {QStringLiteral("wmv")};
    m_services->folders.answers = {tree("R")};
    m_form->PushButton3->click();
    WAIT_FOR_ADDS();
    QVERIFY(changed);
    QCOMPARE(rows(), inTree(expected));
    QCOMPARE(m_form->inputList().rowCount(), int(expected.size()));
    QCOMPARE(m_form->pointerValue(), int(PointerDefault));
}

void TestInputAdders::secondAddDuringWalk()
{
    int picks = 0;
    m_services->folders.onPicked = [&] {
        if (++picks == 1)
            QTimer::singleShot(0, m_form.get(), [&] { m_form->PushButton3->click(); });
    };
    m_services->prompt.answers = {QStringLiteral("wmv"), QStringLiteral("txt")};
    m_services->folders.answers = {tree("R"), tree("R")};
    m_form->PushButton3->click();
    WAIT_FOR_ADDS();
    QCOMPARE(picks, 2);
    // The second add asked its questions during the first one's walk, and its rows follow the
    // first one's.
    QCOMPARE(rows(), inTree({"R/.h.wmv", "R/a.wmv", "R/b.WMV", "R/B/b1.wmv", "R/C/c.wmv",
                             "R/B/D/d.wmv", "R/B/notes.txt"}));
    QCOMPARE(m_form->pointerValue(), int(PointerDefault));
    QCOMPARE(ReadSetting(QStringLiteral("Extension"), QString()), QStringLiteral("txt"));
}

void TestInputAdders::drop_data()
{
    QTest::addColumn<QStringList>("dropped");
    QTest::addColumn<QStringList>("expected");
    const QStringList folderA{"A/a.wmv", "A/notes.txt", "A/sub/b.wmv"};
    QTest::newRow("three files in the source's order")
        << QStringList{"f3.wmv", "f1.wmv", "f2.wmv"} << QStringList{"f3.wmv", "f1.wmv", "f2.wmv"};
    QTest::newRow("any file, also ~ names")
        << QStringList{"notes.txt", "~lock.wmv"} << QStringList{"notes.txt", "~lock.wmv"};
    QTest::newRow("folder: its tree without ~ names") << QStringList{"A"} << folderA;
    QTest::newRow("two folders, each once")
        << QStringList{"B", "A"} << QStringList{"B/x.avi"} + folderA;
    QTest::newRow("file and folder in dropped order")
        << QStringList{"f1.wmv", "A", "f2.wmv"}
        << QStringList{"f1.wmv"} + folderA + QStringList{"f2.wmv"};
    QTest::newRow("empty folder") << QStringList{"empty"} << QStringList{};
    QTest::newRow("hidden folder counts as a file")
        << QStringList{".hidden"} << QStringList{".hidden"};
    QTest::newRow("vanished item is passed over")
        << QStringList{"f1.wmv", "gone.wmv", "f2.wmv"} << QStringList{"f1.wmv", "f2.wmv"};
    QTest::newRow("folder given with a trailing separator") << QStringList{"A/"} << folderA;
    QTest::newRow("link to a folder is walked")
        << QStringList{"linkA"} << QStringList{"linkA/a.wmv", "linkA/notes.txt", "linkA/sub/b.wmv"};
}

void TestInputAdders::drop()
{
    QFETCH(QStringList, dropped);
    QFETCH(QStringList, expected);
    for (const char *file :
         {"f1.wmv", "f2.wmv", "f3.wmv", "notes.txt", "~lock.wmv", "A/a.wmv", "A/notes.txt",
          "A/~lock.wmv", "A/sub/b.wmv", "A/.hidden/h.wmv", "B/x.avi", ".hidden/z.wmv"})
        QVERIFY(writeFile(tree(QString::fromLatin1(file)), "x"));
    QVERIFY(QDir().mkpath(tree("empty")));
    QVERIFY(QFile::link(tree("A"), tree("linkA")));
    QVERIFY(QFile::link(tree("A"), tree("A/sub/loop")));
    dropPaths(inTree(dropped));
    WAIT_FOR_ADDS();
    QCOMPARE(rows(), inTree(expected));
    QVERIFY(m_services->messages.shown.isEmpty());
    QCOMPARE(m_form->pointerValue(), int(PointerDefault));
}

void TestInputAdders::commandLine_data()
{
    // "abs:" marks a full path into the tree, "url:" its file:// address; the rest is relative
    // to the current folder, the tree.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("expected");
    const QStringList folderA{"A/a.wmv", "A/notes.txt", "A/sub/b.wmv"};
    QTest::newRow("relative names in the given order")
        << QStringList{"f2.wmv", "clip #1 50%.wmv", "A/../f1.wmv"}
        << QStringList{"f2.wmv", "clip #1 50%.wmv", "f1.wmv"};
    QTest::newRow("name with a colon") << QStringList{"a:b.wmv", ""} << QStringList{"a:b.wmv"};
    QTest::newRow("full path and file:// address")
        << QStringList{"abs:f1.wmv", "url:clip #1 50%.wmv"}
        << QStringList{"f1.wmv", "clip #1 50%.wmv"};
    QTest::newRow("folder walked like a dropped one")
        << QStringList{"f1.wmv", "A", "url:A/"} << QStringList{"f1.wmv"} + folderA + folderA;
    QTest::newRow("names that don't exist are passed over")
        << QStringList{"gone.wmv", "f1.wmv", "abs:gone/x.wmv", "url:none #2.wmv", "f2.wmv"}
        << QStringList{"f1.wmv", "f2.wmv"};
    QTest::newRow("web address is passed over")
        << QStringList{"https://example.org/f1.wmv", "f2.wmv"} << QStringList{"f2.wmv"};
}

void TestInputAdders::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, expected);
    for (const char *file : {"f1.wmv", "f2.wmv", "clip #1 50%.wmv", "a:b.wmv", "A/a.wmv",
                             "A/notes.txt", "A/~lock.wmv", "A/sub/b.wmv"})
        QVERIFY(writeFile(tree(QString::fromUtf8(file)), "x"));
    for (QString &argument : arguments) {
        if (argument.startsWith(QLatin1String("abs:")))
            argument = tree(argument.mid(4));
        else if (argument.startsWith(QLatin1String("url:")))
            argument = QUrl::fromLocalFile(tree(argument.mid(4))).toString(QUrl::FullyEncoded);
    }
    // What main() does with its arguments; they join the list once the window shows.
    m_form->setStartupFiles(commandLinePaths(arguments, tree()));
    m_form->Form_Load();
    QVERIFY(m_form->isVisible());
    WAIT_FOR_ADDS();
    QCOMPARE(rows(), inTree(expected));
    QVERIFY(m_services->messages.shown.isEmpty());
}

void TestInputAdders::namesNotText_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QStringList>("expected");
    // L holds ok.wmv, a folder (with a file) and, in L/sub, a file whose names are Latin-1, not
    // UTF-8; each add leaves out these two.
    QTest::newRow("folder add") << "add" << QStringList{"L/ok.wmv"};
    QTest::newRow("dropped folder") << "drop" << QStringList{"L/ok.wmv"};
    QTest::newRow("dropped Latin-1 names alone") << "drop names" << QStringList{};
}

void TestInputAdders::namesNotText()
{
    QFETCH(QString, how);
    QFETCH(QStringList, expected);
    const QByteArray folder = QFile::encodeName(tree("L"));
    QVERIFY(writeFile(tree("L/ok.wmv"), "x"));
    QVERIFY(QDir().mkpath(tree("L/sub")));
    QCOMPARE(::mkdir((folder + "/f\xe9te").constData(), 0700), 0);
    for (const QByteArray &file : {folder + "/sub/caf\xe9.wmv", folder + "/f\xe9te/in.wmv"})
        QCOMPARE(::close(::open(file.constData(), O_CREAT | O_WRONLY, 0600)), 0);
    m_services->prompt.answers = {QStringLiteral("wmv")};
    m_services->folders.answers = {tree("L")};
    if (how == QLatin1String("add"))
        m_form->PushButton3->click();
    else if (how == QLatin1String("drop"))
        dropPaths({tree("L")});
    else
        dropPaths({},
                  {QUrl::fromEncoded("file://" + folder.toPercentEncoding("/") + "/sub/caf%E9.wmv"),
                   QUrl::fromEncoded("file://" + folder.toPercentEncoding("/") + "/f%E9te")});
    WAIT_FOR_ADDS();
    QCOMPARE(rows(), inTree(expected));
    QCOMPARE(m_services->messages.shown.size(), 1);
    QVERIFY(
        m_services->messages.shown.first().text.startsWith(QLatin1String("2 files or folders")));
}

void TestInputAdders::dragOverLongListScrolls()
{
    for (int i = 0; i < 300; ++i)
        m_form->inputList().AddInputFile(tree(QStringLiteral("row%1.wmv").arg(i)));
    QWidget *viewport = m_form->ListView1->viewport();
    const QScrollBar *bar = m_form->ListView1->verticalScrollBar();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(tree(QStringLiteral("a.wmv")))});
    const QPoint nearBottom(viewport->width() / 2, viewport->height() - 3);
    QCursor::setPos(viewport->mapToGlobal(nearBottom));
    QDragEnterEvent enter(nearBottom, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(nearBottom, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QVERIFY(move.isAccepted());
    QTRY_VERIFY_WITH_TIMEOUT(bar->value() > 0, 5000);
    // Once dropped, the list stays where the user let go.
    QDropEvent drop(nearBottom, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    const int atDrop = bar->value();
    QTest::qWait(300);
    QCOMPARE(bar->value(), atDrop);
    QVERIFY(atDrop < bar->maximum());
}

void TestInputAdders::sampleFiles_data()
{
    QTest::addColumn<MessageAnswer>("answer");
    QTest::addColumn<int>("opened");
    QTest::addColumn<bool>("slow"); // each row takes a while, so they go in over several turns
    QTest::newRow("Yes opens the folder") << MessageAnswer::Yes << 1 << false;
    QTest::newRow("No opens nothing") << MessageAnswer::No << 0 << false;
    QTest::newRow("asked once the rows are in") << MessageAnswer::No << 0 << true;
}

void TestInputAdders::sampleFiles()
{
    QFETCH(MessageAnswer, answer);
    QFETCH(int, opened);
    QFETCH(bool, slow);
    const QString samples = m_program->path() + QStringLiteral("/Samples");
    for (const char *file :
         {"clip2.wmv", "clip1.wmv", "notes.txt", "~lock.wmv", ".hidden.wmv", "sub/inner.wmv"})
        QVERIFY(writeFile(samples + QLatin1Char('/') + QString::fromLatin1(file), "x"));
    QStringList once;
    for (const char *name : {".hidden.wmv", "~lock.wmv", "clip1.wmv", "clip2.wmv", "notes.txt"})
        once.append(samples + QLatin1Char('/') + QString::fromLatin1(name));

    if (slow)
        connect(&m_form->inputList(), &QAbstractItemModel::rowsInserted, this,
                [] { QThread::msleep(2); });
    QList<int> listedAtQuestion;
    m_services->messages.onShow = [&](const MessageRequest &) {
        listedAtQuestion << m_form->inputList().rowCount();
    };

    m_services->messages.answers = {answer, answer};
    m_form->PushButton7->click();
    WAIT_FOR_ADDS();
    QCOMPARE(rows(), once);
    m_form->PushButton7->click();
    WAIT_FOR_ADDS();
    QCOMPARE(rows(), once + once);
    QCOMPARE(listedAtQuestion, QList<int>({5, 10}));

    QCOMPARE(m_services->messages.shown.size(), 2);
    const MessageRequest &question = m_services->messages.shown.first();
    QCOMPARE(question.text,
             QStringLiteral("Would you like this software to open the folder where these sample "
                            "files are stored (so that you can view them before working with "
                            "them)?"));
    QCOMPARE(question.title, QStringLiteral("Quenlide"));
    QCOMPARE(question.buttons, MessageButtons::YesNo);
    QCOMPARE(question.defaultButton, MessageAnswer::Yes);
    QCOMPARE(question.icon, MessageIcon::None);
    QCOMPARE(m_services->desktop.opened.size(), 2 * opened);
    if (opened) {
        QCOMPARE(m_services->desktop.opened.first(),
                 QUrl::fromLocalFile(samples + QLatin1Char('/')));
        QCOMPARE(m_services->desktop.opened.first().toLocalFile(), samples + QLatin1Char('/'));
    }
}

void TestInputAdders::missingSamplesFolderStillAsks()
{
    m_services->messages.answers = {MessageAnswer::Yes};
    m_form->PushButton7->click();
    WAIT_FOR_ADDS();
    QCOMPARE(rows(), QStringList());
    QCOMPARE(m_services->messages.shown.size(), 1);
    QCOMPARE(m_services->desktop.opened,
             QList<QUrl>{QUrl::fromLocalFile(m_program->path() + QStringLiteral("/Samples/"))});
}

QTEST_MAIN(TestInputAdders)
#include "tst_inputadders.moc"
