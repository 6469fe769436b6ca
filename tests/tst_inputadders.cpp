/*
 * Drives the main window's ways of adding input rows against fake services, and checks the rows,
 * stored setting, messages and pointer that result. The ways covered are the file dialog, the
 * folder add behind a prompt and a picker, a drop on the list, command-line names and the
 * sample-files button. init gives each row reset settings, a new temporary tree built by makeTree,
 * a program folder, fake services and a MainWindow, with a QAbstractItemModelTester watching the
 * list model for the whole row; cleanup tears these down in reverse order. Adds go on after the
 * click or drop has returned, so tests wait with WAIT_FOR_ADDS until the fakes have been answered
 * and the window's add queue is idle. Rows pass Action function pointers that change the window or
 * services at a chosen moment, and dropPaths builds drag enter, move and drop events around mime
 * data that counts its reads.
 */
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

// Declared ahead so that Action can name the class before its body.
class TestInputAdders;
// A step a row takes with the window, the services or the tree.
using Action = void (*)(TestInputAdders &);
// Lets QTest data columns and QFETCH carry the function pointer.
Q_DECLARE_METATYPE(Action)

class TestInputAdders : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void addFilesByDialog_data();
    void addFilesByDialog();

    void addFolder_data();
    void addFolder();
    void rootFolderRows_data();
    void rootFolderRows();

    void failingStepReportsItsLine_data();
    void failingStepReportsItsLine();

    void changesDuringWalk_data();
    void changesDuringWalk();

    void dropOrCommandLine_data();
    void dropOrCommandLine();
    void dragOverLongListScrolls();
    void namesNotText_data();
    void namesNotText();

    void sampleFiles_data();
    void sampleFiles();

private:
    // With no argument this is the tree's root folder; otherwise it is the path below it, for
    // example tree("R/a.wmv").
    QString tree(const QString &relative = QString()) const
    {
        return relative.isEmpty() ? m_tree->path() : m_tree->filePath(relative);
    }
    // Turns relative names into full tree paths, keeping their order, so they can be compared with
    // rows().
    QStringList inTree(const QStringList &relative) const;
    void makeTree();
    QStringList rows() const { return m_form->inputList().paths(); }
    // Drops `paths`, then the addresses `more`.
    void dropPaths(const QStringList &paths, const QList<QUrl> &more = {});

    IsolatedUserDirs m_dirs;
    // Held by pointer so that init can rebuild each part for every row and cleanup can choose the
    // order of teardown.
    std::unique_ptr<QTemporaryDir> m_tree;
    std::unique_ptr<QTemporaryDir> m_program;
    std::unique_ptr<FakeServices> m_services;
    std::unique_ptr<MainWindow> m_form;
    // Checks the list model's signals and consistency on every change, and fails the running test
    // through QtTest when they break.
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
    // Reverse of construction; the tester goes first because it points at the form's model.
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
    // Every file holds "x". The set mixes extension cases, ~ names, a hidden file, a hidden folder
    // and nested folders, so that each filtering rule shows up in the rows.
    for (const char *file :
         {"R/a.wmv", "R/b.WMV", "R/~tmp.wmv", "R/c.avi", "R/noext", "R/.h.wmv", "R/B/b1.wmv",
          "R/B/notes.txt", "R/B/D/d.wmv", "R/C/c.wmv", "R/C/~x.wmv", "R/.hidden/h.wmv"})
        QVERIFY(writeFile(tree(QString::fromLatin1(file)), "x"));
    // A symbolic link from R/loop back to R; a walk that followed it would never end.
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
    // Mutable because retrieveData is const; every read of any format counts.
    mutable int reads = 0;

protected:
    // Qt comes here whenever a format is asked for, for example when the view calls urls().
    QVariant retrieveData(const QString &type, QMetaType preferred) const override
    {
        ++reads;
        return QMimeData::retrieveData(type, preferred);
    }
};

} // namespace

void TestInputAdders::dropPaths(const QStringList &paths, const QList<QUrl> &more)
{
    // The events hold only a pointer to this data, so everything that reads it, posted work
    // included, has to run before the function returns.
    CountingMimeData data;
    QList<QUrl> urls = more;
    for (const QString &path : paths)
        urls.append(QUrl::fromLocalFile(path));
    data.setUrls(urls);
    // The application hands a drop to the widget that accepted the drag's entry.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Item views take drag events on their viewport, not on the view itself.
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

void TestInputAdders::addFilesByDialog_data()
{
    // The picked files follow the listed ones, as given and in the dialog's order.
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QStringList>("picked");
    // Cancelling returns no files, so the row that was already listed stays alone.
    QTest::newRow("cancel") << QStringList{"/kept.wmv"} << QStringList{};
    QTest::newRow("one file") << QStringList{} << QStringList{"/d/My Clips/a clip.wmv"};
    QTest::newRow("one file at the root") << QStringList{} << QStringList{"/clip.wmv"};
    QTest::newRow("three files, dialog order")
        << QStringList{} << QStringList{"/d/Clips/b.wmv", "/d/Clips/a.wmv", "/d/Clips/notes.txt"};
    QTest::newRow("several at the root: one separator")
        << QStringList{} << QStringList{"/b.wmv", "/a.WMV"};
    // A path already listed is added again as a second row, not merged.
    QTest::newRow("already listed: second row")
        << QStringList{"/d/a.wmv"} << QStringList{"/d/a.wmv", "/d/b.wmv"};
}

void TestInputAdders::addFilesByDialog()
{
    QFETCH(QStringList, existing);
    QFETCH(QStringList, picked);
    for (const QString &path : existing)
        m_form->inputList().AddInputFile(path);
    // One answer is queued for the one dialog the click opens.
    m_services->files.answers = {picked};
    m_form->PushButton1->click();
    // The click opens the dialog exactly once, with this title and filter.
    QCOMPARE(m_services->files.calls.size(), 1);
    QCOMPARE(m_services->files.calls.first().title,
             QStringLiteral("Add File(s) - Hold Ctrl or Shift to select multiple files"));
    QCOMPARE(m_services->files.calls.first().filter,
             QStringLiteral("Windows Media Video Files (*.wmv)"));
    // The rows go in over the event loop's turns, more of them on a slow or busy machine.
    QTRY_COMPARE(rows(), existing + picked);
    QVERIFY(m_services->messages.shown.isEmpty());
}

void TestInputAdders::addFolder_data()
{
    QTest::addColumn<QStringList>("answers"); // at the prompt, one click each; "" cancels
    QTest::addColumn<bool>("picked");         // else the picker is cancelled
    QTest::addColumn<int>("pickerOpened");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("expected");
    const auto row = [](const char *tag, const QStringList &answers, bool picked, int pickerOpened,
                        const char *stored, const QStringList &expected) {
        QTest::newRow(tag) << answers << picked << pickerOpened << QString::fromLatin1(stored)
                           << expected;
    };
    // Breadth first: R, then B and C, then D; hidden files listed, the hidden folder and the
    // link back to R not entered, "~" names left out.
    const QStringList wmv{"R/.h.wmv",   "R/a.wmv",   "R/b.WMV",
                          "R/B/b1.wmv", "R/C/c.wmv", "R/B/D/d.wmv"};
    // "wmv" and "WMV" match the same files, b.WMV among them, so the extension match ignores case.
    row("wmv", {"wmv"}, true, 1, "wmv", wmv);
    row("WMV", {"WMV"}, true, 1, "WMV", wmv);
    // "*" brings in noext and notes.txt, but the ~ file, the hidden folder and the loop are still
    // left out.
    row("* for all files", {"*"}, true, 1, "*",
        {"R/.h.wmv", "R/a.wmv", "R/b.WMV", "R/c.avi", "R/noext", "R/B/b1.wmv", "R/B/notes.txt",
         "R/C/c.wmv", "R/B/D/d.wmv"});
    row("avi", {"avi"}, true, 1, "avi", {"R/c.avi"});
    row("nothing found", {"mp4"}, true, 1, "mp4", {});
    // An empty answer cancels before the picker opens, so nothing is stored and the fallback
    // "(none)" is read back.
    row("cancel at the prompt", {""}, false, 0, "(none)", {});
    // The answer is stored even though the picker is then cancelled.
    row("cancel at the picker", {"mp4"}, false, 1, "mp4", {});
    // Each of the three clicks adds its own rows in order, so R/c.avi is listed twice; the stored
    // value is the last answer.
    row("same folder three times", {"avi", "txt", "avi"}, true, 3, "avi",
        {"R/c.avi", "R/B/notes.txt", "R/c.avi"});
}

void TestInputAdders::addFolder()
{
    QFETCH(QStringList, answers);
    QFETCH(bool, picked);
    QFETCH(int, pickerOpened);
    QFETCH(QString, stored);
    QFETCH(QStringList, expected);
    // The fallback "(none)" tells a missing setting apart from any stored answer.
    const auto extension = [] {
        return ReadSetting(QStringLiteral("Extension"), QStringLiteral("(none)"));
    };
    QString storedWhilePicking;
    // Reads the setting at the moment the picker opens, which proves the answer is stored before
    // the pick.
    m_services->folders.onPick = [&] { storedWhilePicking = extension(); };
    m_services->prompt.answers = answers;
    // When picked is false no folder answers are queued, so every picker is cancelled.
    if (picked)
        m_services->folders.answers = QStringList(answers.size(), tree("R"));
    // The clicks follow each other without waiting; the adds must still come out one after another
    // in click order.
    for (int click = 0; click < answers.size(); ++click)
        m_form->PushButton3->click();
    WAIT_FOR_ADDS();

    QCOMPARE(m_services->prompt.calls.size(), answers.size());
    for (const FakeTextPrompt::Call &call : std::as_const(m_services->prompt.calls)) {
        QCOMPARE(call.prompt,
                 QStringLiteral("Enter file extension to load:\r\r(* for all files, "
                                "txt for all txt files, doc for all doc files, etc.)"));
        QCOMPARE(call.title, QStringLiteral("Quenlide"));
        QCOMPARE(call.defaultText, QStringLiteral("wmv"));
    }
    QCOMPARE(m_services->folders.titles,
             QStringList(pickerOpened, QStringLiteral("Please select folder to add:")));
    if (pickerOpened)
        QCOMPARE(storedWhilePicking, stored);
    QCOMPARE(extension(), stored);
    QCOMPARE(rows(), inTree(expected));
    // The pointer is back to the default once every add has ended.
    QCOMPARE(m_form->pointerValue(), int(PointerDefault));
    QVERIFY(m_services->messages.shown.isEmpty());

    // The stored answer is never proposed: the next click offers "wmv" again.
    m_form->PushButton3->click();
    QCOMPARE(m_services->prompt.calls.size(), answers.size() + 1);
    QCOMPARE(m_services->prompt.calls.last().defaultText, QStringLiteral("wmv"));
}

void TestInputAdders::rootFolderRows_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("subRow");
    QTest::newRow("root folder") << "/"
                                 << "/clip.wmv"
                                 << "/Sub/clip.wmv";
    QTest::newRow("ordinary folder") << "/d/Clips"
                                     << "/d/Clips/clip.wmv"
                                     << "/d/Clips/Sub/clip.wmv";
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

void TestInputAdders::failingStepReportsItsLine_data()
{
    QTest::addColumn<QString>("handler");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("rowsAfter");
    QTest::addColumn<Action>("breakStep");
    const auto row = [](const char *tag, const char *handler, int line, int rowsAfter,
                        Action breakStep) {
        QTest::newRow(tag) << QString::fromLatin1(handler) << line << rowsAfter << breakStep;
    };
    // The handler goes on after the box: the walk still adds its rows when only the store
    // failed; a failed picker gives no folder, so nothing is added.
    row("settings store unwritable", "PushButton3_Click", 104, 6, [](TestInputAdders &t) {
        // A settings folder below an ordinary file cannot be made, even by root.
        QVERIFY(writeFile(t.tree("blocker"), "x"));
        // Sends settings below an ordinary file; the scope guard in the test puts the old value
        // back.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(t.tree("blocker/config")));
    });
    row("folder picker fails", "PushButton3_Click", 106, 0, [](TestInputAdders &t) {
        // Throwing from the fake makes the picker call fail inside the handler.
        t.m_services->folders.onPick = [] {
            throw QuenlideError(QStringLiteral("No folder picker."));
        };
    });
    row("question box fails", "PushButton7_Click", 106, 1, [](TestInputAdders &t) {
        t.m_services->messages.onShow = [](const MessageRequest &request) {
            // Only the Yes/No question throws, so the error report box, which has other buttons,
            // can still be shown and recorded.
            if (request.buttons == MessageButtons::YesNo)
                throw QuenlideError(QStringLiteral("No question box."));
        };
    });
}

void TestInputAdders::failingStepReportsItsLine()
{
    QFETCH(Action, breakStep);
    QFETCH(QString, handler);
    QFETCH(int, line);
    QFETCH(int, rowsAfter);

    // The guard restores the variable when the function ends, even when a QVERIFY returns early.
    const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
    auto restore = qScopeGuard([&] { qputenv("XDG_CONFIG_HOME", configHome); });
    breakStep(*this);
    // A sample file gives the sample button one row to add before its question.
    QVERIFY(writeFile(m_program->filePath("Samples/clip.wmv"), "x"));
    m_services->prompt.answers = {QStringLiteral("wmv")};
    m_services->folders.answers = {tree("R")};
    // Ok answers the error report; Yes answers the sample question if it is reached.
    m_services->messages.answers = {MessageAnswer::Ok, MessageAnswer::Yes};
    // Each handler is named after its button.
    m_form->findChild<QPushButton *>(handler.section(QLatin1Char('_'), 0, 0))->click();
    WAIT_FOR_ADDS();

    QList<MessageRequest> reports;
    // Only the error reports count here; other boxes, such as the sample question, are passed
    // over.
    for (const MessageRequest &request : std::as_const(m_services->messages.shown)) {
        if (request.title == QLatin1String("Application Error"))
            reports.append(request);
    }
    QCOMPARE(reports.size(), 1);
    const QString text = reports.first().text;
    // The report must carry the label of the failing handler on the window, followed by the
    // expected line, between these separators.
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
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<Action>("change");
    const auto row = [](const char *tag, const QStringList &expected, const char *stored,
                        Action change) {
        QTest::newRow(tag) << expected << QString::fromLatin1(stored) << change;
    };
    // Two rows listed before the walk; the walk's own rows come in breadth-first order.
    const QStringList listed = {"R/first", "R/second"};
    const QStringList walk = {"R/.h.wmv",   "R/a.wmv",   "R/b.WMV",
                              "R/B/b1.wmv", "R/C/c.wmv", "R/B/D/d.wmv"};
    row("no change", listed + walk, "wmv", [](TestInputAdders &) {});
    // Clear List removes only the rows already there; the walk's rows still arrive after it.
    row("Clear List", walk, "wmv", [](TestInputAdders &t) { t.m_form->PushButton6->click(); });
    // Cancelling drops the walk's rows and leaves the two earlier rows alone.
    row("walks cancelled", listed, "wmv", [](TestInputAdders &t) { t.m_form->cancelWalks(); });
    // Removing the first listed row in the middle of the walk leaves the walk's rows in place.
    row("row removed", QStringList{"R/second"} + walk, "wmv", [](TestInputAdders &t) {
        t.m_form->ListView1->setCurrentIndex(t.m_form->inputList().index(0));
        t.m_form->RemoveSelectedInputRow();
    });
    // A drop or a pick waits for the walk, so the walk's rows stay together.
    row("file dropped", listed + walk + QStringList{"R/c.avi"}, "wmv",
        [](TestInputAdders &t) { t.dropPaths({t.tree("R/c.avi")}); });
    row("files picked", listed + walk + QStringList{"R/c.avi", "R/noext"}, "wmv",
        [](TestInputAdders &t) {
            t.m_services->files.answers = {{t.tree("R/c.avi"), t.tree("R/noext")}};
            t.m_form->PushButton1->click();
        });
    // The second add asks its questions during the first one's walk; its rows follow the walk's.
    row("second folder add", listed + walk + QStringList{"R/B/notes.txt"}, "txt",
        [](TestInputAdders &t) {
            t.m_services->prompt.answers = {QStringLiteral("txt")};
            t.m_services->folders.answers = {t.tree("R")};
            t.m_form->PushButton3->click();
        });
}

void TestInputAdders::changesDuringWalk()
{
    QFETCH(Action, change);
    QFETCH(QStringList, expected);
    QFETCH(QString, stored);
    m_form->inputList().AddInputFile(tree("R/first"));
    m_form->inputList().AddInputFile(tree("R/second"));
    int picks = 0;
    bool changed = false;
    // Runs after each folder pick; the zero timer puts the change on a later turn of the event
    // loop, while the walk is still going.
    m_services->folders.onPicked = [&] {
        // Only the first add's pick schedules the change, so it runs once per row.
        if (++picks > 1)
            return; // a second add's own pick
        QTimer::singleShot(0, m_form.get(), [&] {
            QCOMPARE(m_form->pointerValue(), int(PointerHourglass)); // the walk is running
            change(*this);
            changed = true;
        });
    };
    m_services->prompt.answers = {QStringLiteral("wmv")};
    m_services->folders.answers = {tree("R")};
    m_form->PushButton3->click();
    WAIT_FOR_ADDS();
    QVERIFY(changed);
    // Every picker opening was also a pick, none cancelled.
    QCOMPARE(picks, m_services->folders.titles.size());
    QCOMPARE(rows(), inTree(expected));
    QCOMPARE(m_form->inputList().rowCount(), int(expected.size()));
    QCOMPARE(m_form->pointerValue(), int(PointerDefault));
    // The last prompt answer is the one stored, so "txt" when the second add runs.
    QCOMPARE(ReadSetting(QStringLiteral("Extension"), QString()), stored);
}

void TestInputAdders::dropOrCommandLine_data()
{
    QTest::addColumn<bool>("onCommandLine"); // else dropped on the list
    QTest::addColumn<QStringList>("given");
    QTest::addColumn<QStringList>("expected");
    const QStringList folderA{"A/a.wmv", "A/notes.txt", "A/sub/b.wmv"};
    QTest::newRow("three files in the source's order")
        << false << QStringList{"f3.wmv", "f1.wmv", "f2.wmv"}
        << QStringList{"f3.wmv", "f1.wmv", "f2.wmv"};
    QTest::newRow("any file, also ~ names")
        << false << QStringList{"notes.txt", "~lock.wmv"} << QStringList{"notes.txt", "~lock.wmv"};
    QTest::newRow("folder: its tree without ~ names") << false << QStringList{"A"} << folderA;
    // Two folders keep the dropped order, B before A; a drop takes any file type, x.avi included.
    QTest::newRow("two folders, each once")
        << false << QStringList{"B", "A"} << QStringList{"B/x.avi"} + folderA;
    QTest::newRow("file and folder in dropped order")
        << false << QStringList{"f1.wmv", "A", "f2.wmv"}
        << QStringList{"f1.wmv"} + folderA + QStringList{"f2.wmv"};
    QTest::newRow("empty folder") << false << QStringList{"empty"} << QStringList{};
    // A hidden folder becomes one row of its own and is not walked.
    QTest::newRow("hidden folder counts as a file")
        << false << QStringList{".hidden"} << QStringList{".hidden"};
    // gone.wmv is never created.
    QTest::newRow("vanished item is passed over")
        << false << QStringList{"f1.wmv", "gone.wmv", "f2.wmv"} << QStringList{"f1.wmv", "f2.wmv"};
    QTest::newRow("folder given with a trailing separator")
        << false << QStringList{"A/"} << folderA;
    // The link is walked under its own name, while A/sub/loop inside it is not followed.
    QTest::newRow("link to a folder is walked")
        << false << QStringList{"linkA"}
        << QStringList{"linkA/a.wmv", "linkA/notes.txt", "linkA/sub/b.wmv"};
    // On the command line "abs:" marks a full path into the tree, "url:" its file:// address;
    // the rest is relative to the current folder, the tree.
    QTest::newRow("relative names in the given order")
        << true << QStringList{"f2.wmv", "clip #1 50%.wmv", "A/../f1.wmv"}
        << QStringList{"f2.wmv", "clip #1 50%.wmv", "f1.wmv"};
    // The empty argument adds nothing.
    QTest::newRow("name with a colon")
        << true << QStringList{"a:b.wmv", ""} << QStringList{"a:b.wmv"};
    QTest::newRow("full path and file:// address")
        << true << QStringList{"abs:f1.wmv", "url:clip #1 50%.wmv"}
        << QStringList{"f1.wmv", "clip #1 50%.wmv"};
    // A folder given twice is walked twice, so its rows appear twice.
    QTest::newRow("folder walked like a dropped one")
        << true << QStringList{"f1.wmv", "A", "url:A/"}
        << QStringList{"f1.wmv"} + folderA + folderA;
    QTest::newRow("names that don't exist are passed over")
        << true << QStringList{"gone.wmv", "f1.wmv", "abs:gone/x.wmv", "url:none #2.wmv", "f2.wmv"}
        << QStringList{"f1.wmv", "f2.wmv"};
    QTest::newRow("web address is passed over")
        << true << QStringList{"https://example.org/f1.wmv", "f2.wmv"} << QStringList{"f2.wmv"};
}

void TestInputAdders::dropOrCommandLine()
{
    QFETCH(bool, onCommandLine);
    QFETCH(QStringList, given);
    QFETCH(QStringList, expected);
    for (const char *file : {"f1.wmv", "f2.wmv", "f3.wmv", "notes.txt", "~lock.wmv",
                             "clip #1 50%.wmv", "a:b.wmv", "A/a.wmv", "A/notes.txt", "A/~lock.wmv",
                             "A/sub/b.wmv", "A/.hidden/h.wmv", "B/x.avi", ".hidden/z.wmv"})
        QVERIFY(writeFile(tree(QString::fromUtf8(file)), "x"));
    QVERIFY(QDir().mkpath(tree("empty")));
    QVERIFY(QFile::link(tree("A"), tree("linkA")));
    QVERIFY(QFile::link(tree("A"), tree("A/sub/loop")));
    if (onCommandLine) {
        // Rewrites the markers in the fetched copy; every other argument stays as typed.
        for (QString &argument : given) {
            if (argument.startsWith(QLatin1String("abs:")))
                argument = tree(argument.mid(4));
            else if (argument.startsWith(QLatin1String("url:")))
                argument = QUrl::fromLocalFile(tree(argument.mid(4))).toString(QUrl::FullyEncoded);
        }
        // What main() does with its arguments; they join the list once the window shows.
        m_form->setStartupFiles(commandLinePaths(given, tree()));
        // Form_Load shows the window, and the startup files are queued from there.
        m_form->Form_Load();
        QVERIFY(m_form->isVisible());
    } else {
        dropPaths(inTree(given));
    }
    WAIT_FOR_ADDS();
    QCOMPARE(rows(), inTree(expected));
    QVERIFY(m_services->messages.shown.isEmpty());
    QCOMPARE(m_form->pointerValue(), int(PointerDefault));
}

void TestInputAdders::namesNotText_data()
{
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<Action>("add");
    // L holds ok.wmv, a folder (with a file) and, in L/sub, a file whose names are Latin-1, not
    // UTF-8; each add leaves out these two.
    QTest::newRow("folder add") << QStringList{"L/ok.wmv"} << Action([](TestInputAdders &t) {
        t.m_form->PushButton3->click();
    });
    QTest::newRow("dropped folder")
        << QStringList{"L/ok.wmv"}
        << Action([](TestInputAdders &t) { t.dropPaths({t.tree("L")}); });
    QTest::newRow("dropped Latin-1 names alone") << QStringList{} << Action([](TestInputAdders &t) {
        // toPercentEncoding("/") escapes everything but the slashes; the raw escapes that follow
        // put a byte that is not valid UTF-8 into each name.
        const QByteArray folder = "file://" + QFile::encodeName(t.tree("L")).toPercentEncoding("/");
        t.dropPaths({}, {QUrl::fromEncoded(folder + "/sub/caf%E9.wmv"),
                         QUrl::fromEncoded(folder + "/f%E9te")});
    });
}

void TestInputAdders::namesNotText()
{
    QFETCH(Action, add);
    QFETCH(QStringList, expected);
    const QByteArray folder = QFile::encodeName(tree("L"));
    QVERIFY(writeFile(tree("L/ok.wmv"), "x"));
    QVERIFY(QDir().mkpath(tree("L/sub")));
    // Made with the raw byte through POSIX calls, since a QString path would be written out as
    // UTF-8.
    QCOMPARE(::mkdir((folder + "/f\xe9te").constData(), 0700), 0);
    for (const QByteArray &file : {folder + "/sub/caf\xe9.wmv", folder + "/f\xe9te/in.wmv"})
        QCOMPARE(::close(::open(file.constData(), O_CREAT | O_WRONLY, 0600)), 0);
    m_services->prompt.answers = {QStringLiteral("wmv")};
    m_services->folders.answers = {tree("L")};
    add(*this);
    WAIT_FOR_ADDS();
    QCOMPARE(rows(), inTree(expected));
    // One message reports the two names that were left out.
    QCOMPARE(m_services->messages.shown.size(), 1);
    QVERIFY(
        m_services->messages.shown.first().text.startsWith(QLatin1String("2 files or folders")));
}

void TestInputAdders::dragOverLongListScrolls()
{
    // 300 rows, far more than the viewport can show, so the list can scroll.
    for (int i = 0; i < 300; ++i)
        m_form->inputList().AddInputFile(tree(QStringLiteral("row%1.wmv").arg(i)));
    QWidget *viewport = m_form->ListView1->viewport();
    const QScrollBar *bar = m_form->ListView1->verticalScrollBar();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(tree(QStringLiteral("a.wmv")))});
    // Three pixels above the viewport's bottom edge, inside the view's auto-scroll margin.
    const QPoint nearBottom(viewport->width() / 2, viewport->height() - 3);
    // The view's auto-scroll follows the cursor position as well as the event, so the cursor is
    // put on the same spot.
    QCursor::setPos(viewport->mapToGlobal(nearBottom));
    QDragEnterEvent enter(nearBottom, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(nearBottom, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QVERIFY(move.isAccepted());
    // Auto-scroll runs from a timer, so the test polls for up to five seconds.
    QTRY_VERIFY_WITH_TIMEOUT(bar->value() > 0, 5000);
    // Once dropped, the list stays where the user let go.
    QDropEvent drop(nearBottom, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    // After the drop, the position must hold for 300 ms and stay short of the end of the list.
    const int atDrop = bar->value();
    QTest::qWait(300);
    QCOMPARE(bar->value(), atDrop);
    QVERIFY(atDrop < bar->maximum());
}

void TestInputAdders::sampleFiles_data()
{
    QTest::addColumn<MessageAnswer>("answer");
    QTest::addColumn<int>("opened");
    // slow adds a 2 ms sleep to every inserted row, so the rows span several turns of the event
    // loop.
    QTest::addColumn<bool>("slow"); // each row takes a while, so they go in over several turns
    QTest::addColumn<bool>("folderThere");
    QTest::newRow("Yes opens the folder") << MessageAnswer::Yes << 1 << false << true;
    QTest::newRow("No opens nothing") << MessageAnswer::No << 0 << false << true;
    QTest::newRow("asked once the rows are in") << MessageAnswer::No << 0 << true << true;
    // With no Samples folder nothing is added, yet the question is still asked and Yes still opens
    // the folder.
    QTest::newRow("missing folder still asks") << MessageAnswer::Yes << 1 << false << false;
}

void TestInputAdders::sampleFiles()
{
    QFETCH(MessageAnswer, answer);
    QFETCH(int, opened);
    QFETCH(bool, slow);
    QFETCH(bool, folderThere);
    const QString samples = m_program->path() + QStringLiteral("/Samples");
    QStringList once;
    if (folderThere) {
        for (const char *file :
             {"clip2.wmv", "clip1.wmv", "notes.txt", "~lock.wmv", ".hidden.wmv", "sub/inner.wmv"})
            QVERIFY(writeFile(samples + QLatin1Char('/') + QString::fromLatin1(file), "x"));
        // sub/inner.wmv is not expected: only the folder's own files go in, ~ and hidden names
        // included, in this order.
        for (const char *name : {".hidden.wmv", "~lock.wmv", "clip1.wmv", "clip2.wmv", "notes.txt"})
            once.append(samples + QLatin1Char('/') + QString::fromLatin1(name));
    }

    if (slow)
        connect(&m_form->inputList(), &QAbstractItemModel::rowsInserted, this,
                [] { QThread::msleep(2); });
    QList<int> listedAtQuestion;
    // Records the row count at each message, which shows the question comes only after all of that
    // click's rows are in.
    m_services->messages.onShow = [&](const MessageRequest &) {
        listedAtQuestion << m_form->inputList().rowCount();
    };

    // One answer for each of the two clicks.
    m_services->messages.answers = {answer, answer};
    m_form->PushButton7->click();
    WAIT_FOR_ADDS();
    QCOMPARE(rows(), once);
    m_form->PushButton7->click();
    WAIT_FOR_ADDS();
    QCOMPARE(rows(), once + once);
    // With five sample files this is 5 rows at the first question and 10 at the second.
    QCOMPARE(listedAtQuestion, QList<int>({int(once.size()), 2 * int(once.size())}));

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
    // Two clicks, so a Yes opens the folder twice and a No never opens it.
    QCOMPARE(m_services->desktop.opened.size(), 2 * opened);
    if (opened)
        QCOMPARE(m_services->desktop.opened.first(),
                 QUrl::fromLocalFile(samples + QLatin1Char('/')));
}

QTEST_MAIN(TestInputAdders)
#include "tst_inputadders.moc"
