// What the main window (Form1) and the results window (Form2) share, checked for both from one
// table each: the layout in twips, the pointer over each control, accessibility, and fitting
// to each screen the window goes to.
#include "app/mainwindow.h"
#include "fakeservices.h"
#include "platform/qtservices.h"
#include "results/playercontrols.h"
#include "results/playerwidget.h"
#include "results/resultswindow.h"
#include "testenv.h"
#include "widgets/accessaids.h"
#include "widgets/cursorfile.h"
#include "widgets/textprogressbar.h"
#include "widgets/windowroutines.h"

#include <QAccessible>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

namespace {
// The hand cursor's file beside the program: none, a readable one, or one that is no cursor.
enum class CursorFile { None, Valid, Garbage };
// What a test opens with the program's own boxes and dialogs.
enum class Opened { Box, Prompt, Files, Folder };
} // namespace

// Declared as metatypes so the enums can be table columns and can be read back by QFETCH.
Q_DECLARE_METATYPE(CursorFile)
Q_DECLARE_METATYPE(Opened)

class TestWindows : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void layoutInTwips_data();
    void layoutInTwips();
    void pointer_data();
    void pointer();
    void boxesShowTheirOwnPointers_data();
    void boxesShowTheirOwnPointers();
    void accessibility_data();
    void accessibility();
    void followsTheScreen_data();
    void followsTheScreen();

private:
    // Makes and loads the window named "Form1" or "Form2".
    QWidget *loadWindow(const QString &name);

    // Kept for the whole run; init resets its settings before each test function.
    IsolatedUserDirs m_dirs;
    std::unique_ptr<QTemporaryDir> m_programFolder;
    std::unique_ptr<FakeServices> m_services;
    // Set only by loadWindow for Form1, so accessibility tells which window was loaded by whether
    // this is set; cleanup clears both pointers between tests.
    std::unique_ptr<MainWindow> m_main;
    std::unique_ptr<ResultsWindow> m_results;
};

// Each test function starts from reset settings, a new empty program folder and new fake services;
// the windows are made later, by loadWindow.
void TestWindows::init()
{
    m_dirs.resetSettings();
    m_programFolder = std::make_unique<QTemporaryDir>();
    m_services = std::make_unique<FakeServices>();
}

// The windows go first, before the services and the folder their context was made from.
void TestWindows::cleanup()
{
    m_results.reset();
    m_main.reset();
    m_services.reset();
    m_programFolder.reset();
}

QWidget *TestWindows::loadWindow(const QString &name)
{
    const AppContext context = m_services->context(m_programFolder->path());
    // Any name other than Form1 loads the results window, which is made without a parent.
    if (name == QLatin1String("Form1")) {
        m_main = std::make_unique<MainWindow>(context);
        m_main->Form_Load();
        return m_main.get();
    }
    m_results = std::make_unique<ResultsWindow>(context, nullptr);
    m_results->Form_Load();
    return m_results.get();
}

void TestWindows::layoutInTwips_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("twips");
    // The tag is the window and part, and the control is later found by this object name.
    const auto row = [](const char *window, const char *part, const char *control, QRect twips) {
        QTest::addRow("%s %s", window, part)
            << QString::fromLatin1(window) << QString::fromLatin1(control) << twips;
    };
    row("Form1", "list", "ListView1", QRect(120, 120, 7800, 2295));
    row("Form1", "add files", "PushButton1", QRect(120, 2505, 3840, 405));
    row("Form1", "add folder", "PushButton3", QRect(4080, 2505, 3840, 405));
    row("Form1", "clear", "PushButton6", QRect(120, 3000, 3840, 405));
    row("Form1", "samples", "PushButton7", QRect(4080, 3000, 3840, 405));
    row("Form1", "start", "PushButton2", QRect(120, 3510, 7800, 405));
    row("Form1", "progress", "ProgressBar1", QRect(120, 4035, 7800, 405));
    row("Form2", "list", "ListView1", QRect(120, 120, 7800, 1815));
    row("Form2", "player", "WindowsMediaPlayer1", QRect(120, 2040, 7800, 5895));
    row("Form2", "frame", "Frame1", QRect(120, 8010, 7800, 810));
    // Text1 and the browse button sit inside Frame1, so their twips are measured from the frame's
    // corner, as geometry() is relative to the parent.
    row("Form2", "folder text in frame", "Text1", QRect(240, 300, 6540, 345));
    row("Form2", "browse in frame", "PushButton7", QRect(6840, 300, 720, 345));
    row("Form2", "back", "PushButton8", QRect(120, 8955, 3720, 405));
    row("Form2", "save", "PushButton6", QRect(3960, 8955, 3960, 405));
}

void TestWindows::layoutInTwips()
{
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QRect, twips);
    const QSize client(8040, window == QLatin1String("Form1") ? 4560 : 9465); // in twips
    QWidget *form = loadWindow(window);
    // A twip is 1/1440 inch, so at 96 dpi perTwip is 1/15: Form1 is 536 by 304 pixels and Form2
    // 536 by 631.
    const double perTwip = windowDpi(form) / 1440.0;
    const auto pixels = [perTwip](int value) { return qRound(value * perTwip); };
    const QSize size(pixels(client.width()), pixels(client.height()));
    // Size, minimum and maximum all equal, so the window cannot be resized.
    QCOMPARE(form->size(), size);
    QCOMPARE(form->minimumSize(), size);
    QCOMPARE(form->maximumSize(), size);
    auto *widget = form->findChild<QWidget *>(control);
    QVERIFY(widget);
    // Each value is rounded on its own; for example, the start button's 120, 3510, 7800, 405 twips
    // are 8, 234, 520, 27 pixels at 96 dpi.
    QCOMPARE(widget->geometry(), QRect(pixels(twips.x()), pixels(twips.y()), pixels(twips.width()),
                                       pixels(twips.height())));
}

void TestWindows::pointer_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<CursorFile>("cursorFile");
    QTest::addColumn<bool>("busy"); // a long operation has set the hourglass
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("shape"); // Qt::BitmapCursor: the hand from the cursor file
    const auto row = [](const char *tag, const char *window, CursorFile cursorFile, bool busy,
                        const char *target, int shape) {
        QTest::newRow(tag) << QString::fromLatin1(window) << cursorFile << busy
                           << QString::fromLatin1(target) << shape;
    };
    // The shapes are held as ints so that rows compare with shape() cast to int.
    const int arrow = Qt::ArrowCursor;
    const int hand = Qt::BitmapCursor;
    const int wait = Qt::WaitCursor;
    const CursorFile none = CursorFile::None, valid = CursorFile::Valid;
    const CursorFile garbage = CursorFile::Garbage;
    // Without a cursor file the hand over the buttons is the plain arrow.
    row("Form1 button", "Form1", none, false, "PushButton1", arrow);
    row("Form1 start button", "Form1", none, false, "PushButton2", arrow);
    row("Form1 button, hand", "Form1", valid, false, "PushButton3", hand);
    row("Form1 list", "Form1", valid, false, "ListView1", arrow);
    row("Form1 window", "Form1", valid, false, "Form1", arrow);
    row("Form1 progress bar", "Form1", valid, false, "ProgressBar1", arrow);
    row("Form1 hourglass on button", "Form1", valid, true, "PushButton7", wait);
    row("Form1 hourglass on list", "Form1", none, true, "ListView1", wait);
    row("Form1 hourglass on window", "Form1", none, true, "Form1", wait);
    row("Form2 save", "Form2", none, false, "PushButton6", arrow);
    row("Form2 save, hand", "Form2", valid, false, "PushButton6", hand);
    row("Form2 browse, hand", "Form2", valid, false, "PushButton7", hand);
    row("Form2 back, hand", "Form2", valid, false, "PushButton8", hand);
    // A file that is no cursor leaves the arrow, as with no file at all.
    row("Form2 back, unreadable file", "Form2", garbage, false, "PushButton8", arrow);
    row("Form2 list", "Form2", valid, false, "ListView1", arrow);
    row("Form2 frame", "Form2", valid, false, "Frame1", arrow);
    row("Form2 window", "Form2", valid, false, "Form2", arrow);
    // The folder text shows the text cursor, whatever the cursor file.
    row("Form2 folder text", "Form2", valid, false, "Text1", int(Qt::IBeamCursor));
    row("Form2 hourglass on button", "Form2", valid, true, "PushButton6", wait);
    row("Form2 hourglass on list", "Form2", none, true, "ListView1", wait);
    row("Form2 hourglass on frame", "Form2", none, true, "Frame1", wait);
}

void TestWindows::pointer()
{
    QFETCH(QString, window);
    QFETCH(CursorFile, cursorFile);
    QFETCH(bool, busy);
    QFETCH(QString, target);
    QFETCH(int, shape);
    // The file is written before the window is made, since the rows with a valid file expect the
    // hand as soon as it loads.
    const QString path = m_programFolder->filePath(QStringLiteral("HAND-M.CUR"));
    if (cursorFile == CursorFile::Valid) {
        // Any readable 32x32 image will do; the hot spot (4, 1) is what is checked below.
        QImage hand(32, 32, QImage::Format_ARGB32);
        hand.fill(Qt::red);
        QVERIFY(writeCursorFile(path, hand, QPoint(4, 1)));
    } else if (cursorFile == CursorFile::Garbage) {
        QVERIFY(writeFile(path, "not a cursor"));
    }
    QWidget *form = loadWindow(window);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    // The hourglass is an application-wide override cursor, which the check below reads before the
    // widget's own cursor.
    OperationPointer operation;
    operation.setValue(busy ? PointerHourglass : PointerDefault);
    QWidget *widget = target == window ? form : form->findChild<QWidget *>(target);
    QVERIFY(widget);
    // A scroll area shows its cursor on its viewport, so that is where the cursor is read.
    if (auto *area = qobject_cast<QAbstractScrollArea *>(widget))
        widget = area->viewport();
    // The hourglass shows over every window and control; without it each shows its own.
    const QCursor seen =
        QGuiApplication::overrideCursor() ? *QGuiApplication::overrideCursor() : widget->cursor();
    QCOMPARE(int(seen.shape()), shape);
    if (shape == Qt::BitmapCursor)
        QCOMPARE(seen.hotSpot(), QPoint(4, 1));
    // Going back to the default must take the override away again, leaving none for the next row.
    operation.setValue(PointerDefault);
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestWindows::boxesShowTheirOwnPointers_data()
{
    QTest::addColumn<Opened>("opened");
    QTest::newRow("message box") << Opened::Box;
    QTest::newRow("text prompt") << Opened::Prompt;
    QTest::newRow("file dialog") << Opened::Files;
    QTest::newRow("folder picker") << Opened::Folder;
}

void TestWindows::boxesShowTheirOwnPointers()
{
    QFETCH(Opened, opened);
    // The real services are used, because the boxes and dialogs they open are the ones under test.
    QtServices real;
    const Services services = real.services();
    // Two long operations under way as the box opens; the first ends while it is open.
    auto first = std::make_unique<OperationPointer>();
    OperationPointer second;
    first->setValue(PointerHourglass);
    second.setValue(PointerHourglass);
    int answers = 0;
    // Counts any answer, whatever arguments each service passes.
    const auto answered = [&](auto &&...) { ++answers; };
    MessageRequest box;
    box.text = QStringLiteral("Done.");
    if (opened == Opened::Box)
        services.messages.open(box, answered);
    else if (opened == Opened::Prompt)
        services.prompt.ask(nullptr, QStringLiteral("Extension?"), QString(), QString(), answered);
    else if (opened == Opened::Files)
        services.files.openFiles(nullptr, QString(), QStringLiteral("Videos (*.wmv)"), answered);
    else
        services.folders.pickFolder(nullptr, QString(), answered);
    // Open without a loop of its own, and with no hourglass over its fields, splitters and edges.
    QTRY_VERIFY(QApplication::activeModalWidget());
    QVERIFY(!QGuiApplication::overrideCursor());
    // Ending one of the two operations while the box is open must not bring the hourglass back.
    first.reset();
    QVERIFY(!QGuiApplication::overrideCursor());
    // There is no answer while the box is still open.
    QCOMPARE(answers, 0);
    QApplication::activeModalWidget()->close();
    // Closing the box gives exactly one answer.
    QTRY_COMPARE(answers, 1);
    // Once the box is closed the hourglass returns, because second is still busy.
    QTRY_VERIFY(QGuiApplication::overrideCursor());
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    second.setValue(PointerDefault);
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestWindows::accessibility_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::addColumn<bool>("playing");
    QTest::addColumn<QString>("tabTo"); // "" for a control that takes no focus
    // The lambda takes tabTo before description and playing, which have defaults, and pushes the
    // values in column order.
    const auto row = [](const char *tag, const char *window, const char *control, int role,
                        const char *name, const char *tabTo, const char *description = "",
                        bool playing = false) {
        QTest::newRow(tag) << QString::fromLatin1(window) << QString::fromLatin1(control) << role
                           << QString::fromLatin1(name) << QString::fromLatin1(description)
                           << playing << QString::fromLatin1(tabTo);
    };
    const int button = QAccessible::Button;
    const int slider = QAccessible::Slider;
    // From each control, Tab should reach tabTo; the last control in each window wraps back to its
    // list.
    row("Form1 list", "Form1", "ListView1", int(QAccessible::Tree), "Files to convert",
        "PushButton1",
        "Drag and drop files here. Double-click item to remove it. Move bar to right and out of "
        "window to reveal full names.");
    row("Form1 add files", "Form1", "PushButton1", button, "Add WMV File(s)", "PushButton3");
    row("Form1 add folder", "Form1", "PushButton3", button, "Add All WMV File(s) In Folder",
        "PushButton6");
    row("Form1 clear", "Form1", "PushButton6", button, "Clear List", "PushButton7");
    row("Form1 samples", "Form1", "PushButton7", button, "Load Sample/Example Files",
        "PushButton2");
    row("Form1 start", "Form1", "PushButton2", button, "Start Converting", "ListView1");
    row("Form1 progress", "Form1", "ProgressBar1", int(QAccessible::ProgressBar),
        "Conversion progress", "", "Please wait.. 8");
    row("Form2 list", "Form2", "ListView1", int(QAccessible::Tree), "Converted files",
        "playButton");
    // The tool tips serve as descriptions.
    row("Form2 play", "Form2", "playButton", button, "Play", "stopButton", "Play");
    // Play and Pause are the same button; with playing set, its name and tool tip are Pause.
    row("Form2 pause", "Form2", "playButton", button, "Pause", "stopButton", "Pause", true);
    row("Form2 stop", "Form2", "stopButton", button, "Stop", "seekSlider", "Stop");
    // The description reflects the position of 3000 ms and length of 4000 ms that the test sets.
    row("Form2 position", "Form2", "seekSlider", slider, "Position", "volumeSlider",
        "0:03 of 0:04");
    row("Form2 volume", "Form2", "volumeSlider", slider, "Volume", "Text1", "Volume");
    row("Form2 folder text", "Form2", "Text1", int(QAccessible::EditableText), "Output folder",
        "PushButton7");
    row("Form2 browse", "Form2", "PushButton7", button, "Choose the output folder", "PushButton8");
    row("Form2 back", "Form2", "PushButton8", button, "Back", "PushButton6");
    row("Form2 save", "Form2", "PushButton6", button, "Save Results", "ListView1");
}

void TestWindows::accessibility()
{
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(int, role);
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(bool, playing);
    QFETCH(QString, tabTo);
    QWidget *form = loadWindow(window);
    QPalette dark = form->palette();
    // m_main is set only when Form1 was loaded.
    if (m_main) {
        // Gives the progress bar the text its row expects as its description.
        m_main->ProgressBar1->setText(QStringLiteral("Please wait.. 8"));
    } else {
        // A dark palette: the player's icons must stay visible on it.
        dark.setColor(QPalette::Button, QColor(0x2a, 0x2a, 0x2a));
        dark.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
        dark.setColor(QPalette::Window, QColor(0x2a, 0x2a, 0x2a));
        form->setPalette(dark);
        PlayerControls *controls = m_results->WindowsMediaPlayer1->controls();
        // The state is set before showing, so the button's name matches the row's playing column.
        controls->setState(playing ? QMediaPlayer::PlayingState : QMediaPlayer::PausedState);
        controls->setDuration(4000);
        controls->setPosition(3000);
    }
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form));
    // Whatever the row, the whole window must show no accessibility problems.
    QCOMPARE(accessibilityProblems(form), QStringList());

    auto *widget = form->findChild<QWidget *>(control);
    QVERIFY(widget);
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(node);
    QCOMPARE(int(node->role()), role);
    QCOMPARE(node->text(QAccessible::Name), name);
    QCOMPARE(node->text(QAccessible::Description), description);
    // A control that takes no focus is only checked for that, since the key checks below need
    // focus.
    if (tabTo.isEmpty()) {
        QCOMPARE(widget->focusPolicy(), Qt::NoFocus);
        return;
    }
    widget->setFocus(Qt::OtherFocusReason);
    // Tab goes to the control itself, and the widget that has focus afterwards must be its
    // successor.
    QTest::keyClick(widget, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), tabTo);

    if (auto *list = qobject_cast<QAbstractScrollArea *>(widget)) {
        // A focus frame of at least 3:1 along the edge of the list, none without focus.
        const auto edge = [list] {
            const QImage shot = list->viewport()->grab().toImage();
            return shot.pixelColor(1, shot.height() / 2);
        };
        // Read while Tab has moved focus away, so this is the edge without focus.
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
                // Mostly transparent pixels are skipped, since they blend into the face.
                if (pixel.alpha() < 200)
                    continue;
                ++drawn;
                QVERIFY(contrastRatio(pixel, dark.color(QPalette::Button)) >= 3.0);
            }
        }
        // Without this check, an empty icon would pass with no pixel checked.
        QVERIFY(drawn > 0);
    }
    // Enter and keypad Enter press the focused button.
    if (auto *pushable = qobject_cast<QAbstractButton *>(widget)) {
        QSignalSpy clicked(pushable, &QAbstractButton::clicked);
        // Both keys go to the widget directly, whether or not it still has focus after Tab.
        QTest::keyClick(widget, Qt::Key_Return);
        QTest::keyClick(widget, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(clicked.size(), 2);
        // On Form1 the samples button asks a question through the fake message service.
        if (control == QLatin1String("PushButton7") && m_main)
            QVERIFY(!m_services->messages.shown.isEmpty()); // the samples question
    }
}

void TestWindows::followsTheScreen_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("height"); // in twips, where the screen has room
    QTest::addColumn<int>("column"); // the list's, in twips
    QTest::addColumn<QStringList>("controls");
    QTest::addColumn<QString>("screen");
    // Controls near the bottom of each window, which must stay within it when it is shortened.
    const QStringList main = {"PushButton2", "ProgressBar1"};
    const QStringList results = {"PushButton6", "Text1"};
    QTest::newRow("Form1 short screen") << "Form1" << 4560 << 7000 << main << "Short";
    QTest::newRow("Form1 more dots per inch") << "Form1" << 4560 << 7000 << main << "Dense";
    QTest::newRow("Form2 short screen") << "Form2" << 9465 << 6500 << results << "Short";
    QTest::newRow("Form2 more dots per inch") << "Form2" << 9465 << 6500 << results << "Dense";
}

void TestWindows::followsTheScreen()
{
    // Run by CTest on the screens of tests/support/screens.json: the window goes from the first
    // screen to the other and back, well into the first, only just over the edge of the other.
    QFETCH(QString, window);
    QFETCH(int, height);
    QFETCH(int, column);
    QFETCH(QStringList, controls);
    QFETCH(QString, screen);
    // The Tall screen is where the window starts and where it returns.
    QScreen *first = screenNamed(QStringLiteral("Tall"));
    QScreen *next = screenNamed(screen);
    if (!first || !next)
        QSKIP("needs the screens of tests/support/screens.json");
    QWidget *form = loadWindow(window);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    QList<QWidget *> inside;
    for (const QString &name : controls)
        inside.append(form->findChild<QWidget *>(name));
    for (QScreen *onto : {first, next, first}) {
        // A 200 px inset keeps the centre well inside the first screen; a 5 px inset puts it only
        // just past the edge of the other.
        const int inset = onto == first ? 200 : 5;
        const QRect frame = form->frameGeometry();
        const QRect area = onto->geometry().adjusted(inset, inset, -inset, -inset);
        // The frame's centre is clamped to the nearest point of that area, and the window is then
        // moved by the same step.
        const QPoint centre(std::clamp(frame.center().x(), area.left(), area.right()),
                            std::clamp(frame.center().y(), area.top(), area.bottom()));
        form->move(form->pos() + centre - frame.center());

        // Laid out anew in twips for the screen's dots per inch, shorter where it has no room.
        const double perTwip = onto->logicalDotsPerInch() / 1440.0;
        // The window must take on the new screen's dots per inch before its size is checked.
        QTRY_COMPARE(windowDpi(form), onto->logicalDotsPerInch());
        QTRY_COMPARE(form->width(), qRound(8040 * perTwip));
        // The window keeps its full height only where the available height reaches
        // kShortestScreenForWholeWindows; elsewhere its height must differ.
        const bool room = onto->availableGeometry().height() >= kShortestScreenForWholeWindows;
        QTRY_COMPARE(form->height() == qRound(height * perTwip), room);
        QCOMPARE(controlsOutside(form, inside), QStringList());
        const QTreeView *list = form->findChild<QTreeView *>(QStringLiteral("ListView1"));
        // The column's width is compared unrounded, within one pixel.
        QVERIFY(qAbs(list->header()->sectionSize(0) - column * perTwip) <= 1);
        // The window keeps its centre, so its new size cannot take it back to the screen it
        // came from (window systems go by the centre).
        QTRY_VERIFY((form->frameGeometry().center() - centre).manhattanLength() <= 1);
    }
}

QTEST_MAIN(TestWindows)
#include "tst_windows.moc"
