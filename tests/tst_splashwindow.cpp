#include "app/endsignals.h"
#include "app/mainwindow.h"
#include "fakeservices.h"
#include "inputlist/inputlist.h"
#include "settings/settings.h"
#include "splash/splashsource.h"
#include "splash/splashwindow.h"
#include "testenv.h"
#include "widgets/windowroutines.h"

#include <QCheckBox>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <functional>

namespace {

const QString kShowAgain = QStringLiteral("ShowAgain");

// A file or folder in the splash folder; pictures are of `size`.
struct SplashEntry {
    enum Kind { Picture, NoPicture, EmptyFile, FolderWithPicture } kind;
    QString name;
    QSize size;
};

// Counts the times a window shows and notes the fake time at which it last hid.
class VisibilityWatcher : public QObject {
public:
    VisibilityWatcher(QWidget *window, FakeClock &clock) : m_clock(clock)
    {
        window->installEventFilter(this);
    }

    int shows = 0;
    qint64 hiddenAt = -1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            ++shows;
        else if (event->type() == QEvent::Hide)
            hiddenAt = m_clock.now;
        return QObject::eventFilter(watched, event);
    }

private:
    FakeClock &m_clock;
};

// Runs `body` once the event loop turns, i.e. from inside the splash's wait. The timer dies with
// the object, so a splash that never waits cannot leave it to fire in a later test.
class DuringWait {
public:
    explicit DuringWait(std::function<void()> body, int delayMs = 0)
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [this, body = std::move(body)] {
            ran = true;
            body();
        });
        m_timer.start(delayMs);
    }

    bool ran = false;

private:
    QTimer m_timer;
};

// Shows the splash and lets the event loop run until it is over; false if it never ends.
bool showSplash(SplashWindow &splash)
{
    QSignalSpy finished(&splash, &SplashWindow::finished);
    splash.SplashShow();
    return QTest::qWaitFor([&] { return finished.size() == 1; }, 10000);
}

int px(double twips, double dpi)
{
    return qRound(twips * dpi / 1440.0);
}

void clickCheckBox(QCheckBox *box)
{
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect indicator =
        box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, indicator.center());
}

} // namespace

Q_DECLARE_METATYPE(SplashEntry)

enum class Ending { None, Close, Signal };
Q_DECLARE_METATYPE(Ending)

class TestSplashWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void geometryInTwips_data();
    void geometryInTwips();
    void showAgainSetting_data();
    void showAgainSetting();
    void firstFileRule_data();
    void firstFileRule();
    void tickDuringTheWait_data();
    void tickDuringTheWait();
    void waitSleepsBetweenClockReads();
    void endingDuringTheSplash_data();
    void endingDuringTheSplash();

private:
    QString splashFolder() const { return m_programFolder->path() + QStringLiteral("/Splash"); }
    bool addPicture(const QString &name, const QSize &size, QColor colour = Qt::red);

    IsolatedUserDirs m_dirs;
    std::unique_ptr<QTemporaryDir> m_programFolder;
    std::unique_ptr<FakeServices> m_services;
};

void TestSplashWindow::init()
{
    m_dirs.resetSettings();
    m_programFolder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_programFolder->isValid());
    m_services = std::make_unique<FakeServices>();
    // Each clock read moves fake time on, so four seconds pass in a few real slices.
    m_services->clock.advancePerRead = 1000;
}

void TestSplashWindow::cleanup()
{
    m_services.reset();
    m_programFolder.reset();
}

bool TestSplashWindow::addPicture(const QString &name, const QSize &size, QColor colour)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    const QString path = splashFolder() + QLatin1Char('/') + name;
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Saved by content type, not by name, so names without an extension also work.
    return picture.save(path, "PNG");
}

void TestSplashWindow::geometryInTwips_data()
{
    // Expected twips at 96 DPI (15 twips per pixel).
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("checkTop");
    QTest::addColumn<double>("rightLine");
    QTest::addColumn<double>("bottomLine");
    QTest::newRow("400 x 300") << QSize(400, 300) << 6000.0 << 4800.0 << 4405.0 << 5990.0 << 4790.0;
    QTest::newRow("narrower than the box")
        << QSize(120, 40) << 1800.0 << 900.0 << 505.0 << 1790.0 << 890.0;
}

void TestSplashWindow::geometryInTwips()
{
    QFETCH(QSize, picture);
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(double, checkTop);
    QFETCH(double, rightLine);
    QFETCH(double, bottomLine);
    QVERIFY(addPicture(QStringLiteral("splash.png"), picture));

    SplashWindow splash(m_services->context(m_programFolder->path()));
    const double dpi = windowDpi(&splash);
    // At another DPI the picture covers other twips; everything measured from it moves along.
    const double dw = picture.width() * 1440.0 / dpi - picture.width() * 15.0;
    const double dh = picture.height() * 1440.0 / dpi - picture.height() * 15.0;
    width += dw;
    rightLine += dw;
    height += dh;
    checkTop += dh;
    bottomLine += dh;

    bool visible = false;
    QImage shot;
    QRect frame;
    DuringWait probe([&] {
        visible = splash.isVisible();
        shot = splash.grab().toImage();
        frame = splash.frameGeometry();
    });
    QVERIFY(showSplash(splash));
    QVERIFY(probe.ran);
    QVERIFY(visible);

    QCOMPARE(splash.windowTitle(), QStringLiteral("Quenlide"));
    QVERIFY(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(splash.isWindow());
    QVERIFY(!splash.isModal());

    QCOMPARE(splash.image1Twips(), QRectF(0, 0, width, height));
    QCOMPARE(splash.check1Twips(), QRectF(120, checkTop, 4215, 375));
    QCOMPARE(splash.lineTwips(1), QLineF(0, 0, 0, 10000));
    QCOMPARE(splash.lineTwips(2), QLineF(0, 0, 10000, 0));
    QCOMPARE(splash.lineTwips(3), QLineF(rightLine, 0, rightLine, 10000));
    QCOMPARE(splash.lineTwips(4), QLineF(0, bottomLine, 10000, bottomLine));

    const QSize windowPx(px(width, dpi), px(height, dpi));
    QCOMPARE(splash.size(), windowPx);
    QCOMPARE(splash.Image1->geometry(), QRect(QPoint(0, 0), windowPx));
    QCOMPARE(splash.Image1->pixmap().size(), picture);
    const QRect checkPx(px(120, dpi), px(checkTop, dpi), px(4215, dpi), px(375, dpi));
    QCOMPARE(splash.Check1->geometry(), checkPx);
    QCOMPARE(splash.Check1->text(), QStringLiteral("Hide this at next startup"));
    QCOMPARE(splash.Check1->font().family(), QStringLiteral("Arial"));
    QCOMPARE(splash.Check1->font().pointSize(), 9);
    QVERIFY(splash.Check1->font().bold());
    QVERIFY(!splash.Check1->isChecked());

    const QRect screen = splash.screen()->geometry();
    QVERIFY2(qAbs(frame.center().x() - screen.center().x()) <= 1,
             qPrintable(QString::number(frame.x())));
    QVERIFY2(qAbs(frame.center().y() - screen.center().y()) <= 1,
             qPrintable(QString::number(frame.y())));

    // What the screen shows: the border over the picture, white where the window shows through.
    const double ratio = shot.devicePixelRatio();
    auto at = [&](int x, int y) {
        // The middle of the logical pixel, also where pixels are scaled for the screen.
        return QColor(shot.pixel(qFloor((x + 0.5) * ratio), qFloor((y + 0.5) * ratio)));
    };
    // A line lies in the pixel that holds its twips, never outside the window: at 96 DPI the
    // last column and row.
    const int right = qFloor(rightLine * dpi / 1440.0);
    const int bottom = qFloor(bottomLine * dpi / 1440.0);
    QVERIFY(right < windowPx.width() && right >= windowPx.width() - 2);
    QVERIFY(bottom < windowPx.height() && bottom >= windowPx.height() - 2);
    QCOMPARE(at(0, picture.height() / 2), QColor(Qt::black));
    QCOMPARE(at(picture.width() / 2, 0), QColor(Qt::black));
    QCOMPARE(at(right, picture.height() / 2), QColor(Qt::black));
    QCOMPARE(at(windowPx.width() - 2, bottom), QColor(Qt::black));
    QCOMPARE(at(picture.width() / 2, picture.height() / 3), QColor(Qt::red));
    QCOMPARE(at(right - 1, picture.height() / 2), QColor(Qt::red)); // one pixel wide
    if (checkPx.right() + 4 < right) {
        const int band = (picture.height() + bottom) / 2;
        QCOMPARE(at(right - 2, band), QColor(Qt::white));
        // The box's white background covers the lowest strip of the picture.
        QCOMPARE(at(checkPx.right() - 2, checkPx.top() + 1), QColor(Qt::white));
    }
}

void TestSplashWindow::showAgainSetting_data()
{
    // Under the system's locale the splash runs whole; under another only the rule is asked.
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("shows");
    const QLocale system = QLocale::system();
    const QString zeroPointZero = QStringLiteral("0") + system.decimalPoint() + QStringLiteral("0");
    QTest::newRow("absent") << system << false << QString() << true;
    QTest::newRow("0") << system << true << "0" << true;
    QTest::newRow("1") << system << true << "1" << false;
    QTest::newRow("2") << system << true << "2" << false;
    QTest::newRow("-1") << system << true << "-1" << false;
    QTest::newRow("decimal zero") << system << true << zeroPointZero << true;
    QTest::newRow("not a number") << system << true << "abc" << false;
    QTest::newRow("empty text") << system << true << "" << false;
    const QLocale german(QLocale::German, QLocale::Germany);
    QTest::newRow("0,0 in German") << german << true << "0,0" << true;
    QTest::newRow("0,5 in German") << german << true << "0,5" << false;
    QTest::newRow("1 in German") << german << true << "1" << false;
    QTest::newRow("abc in German") << german << true << "abc" << false;
}

void TestSplashWindow::showAgainSetting()
{
    QFETCH(QLocale, locale);
    QFETCH(bool, stored);
    QFETCH(QString, value);
    QFETCH(bool, shows);
    if (stored)
        QCOMPARE(splashTurnedOn(value, locale), shows);
    if (locale != QLocale::system())
        return;
    if (stored)
        WriteSetting(kShowAgain, value);
    QVERIFY(addPicture(QStringLiteral("splash.png"), QSize(40, 30)));

    SplashWindow splash(m_services->context(m_programFolder->path()));
    VisibilityWatcher watcher(&splash, m_services->clock);
    QVERIFY(showSplash(splash));
    QCOMPARE(watcher.shows, shows ? 1 : 0);
    // A splash that is off does not wait at all.
    if (shows)
        QVERIFY(m_services->clock.now >= 4000);
    else
        QCOMPARE(m_services->clock.now, qint64(0));
    QVERIFY(!splash.isVisible());
    // Once per program: asked again, it neither shows nor waits.
    const qint64 after = m_services->clock.now;
    QSignalSpy finishedAgain(&splash, &SplashWindow::finished);
    splash.SplashShow();
    QTest::qWait(100);
    QCOMPARE(finishedAgain.size(), 0);
    QCOMPARE(watcher.shows, shows ? 1 : 0);
    QVERIFY(!splash.isVisible());
    QCOMPARE(m_services->clock.now, after);
    // Reading never writes.
    QCOMPARE(ReadSetting(kShowAgain, QStringLiteral("absent")), stored ? value : "absent");
}

void TestSplashWindow::firstFileRule_data()
{
    QTest::addColumn<bool>("makeFolder");
    QTest::addColumn<QList<SplashEntry>>("entries");
    QTest::addColumn<QSize>("shown"); // invalid: no splash
    const auto picture = [](const char *name, int width, int height) {
        return SplashEntry{SplashEntry::Picture, QString::fromLatin1(name), QSize(width, height)};
    };
    const SplashEntry folder{SplashEntry::FolderWithPicture, QStringLiteral("a"), {}};
    const SplashEntry junk{SplashEntry::NoPicture, QStringLiteral("a.png"), {}};
    const SplashEntry empty{SplashEntry::EmptyFile, QStringLiteral("a.png"), {}};
    using Entries = QList<SplashEntry>;
    QTest::newRow("missing folder") << false << Entries() << QSize();
    QTest::newRow("empty folder") << true << Entries() << QSize();
    QTest::newRow("name order") << true
                                << Entries{picture("b.png", 60, 20), picture("a.png", 50, 10),
                                           picture("c.png", 70, 30)}
                                << QSize(50, 10);
    QTest::newRow("case does not sort")
        << true << Entries{picture("B.png", 60, 20), picture("a.png", 50, 10)} << QSize(50, 10);
    QTest::newRow("name without extension")
        << true << Entries{picture("picture", 50, 10), picture("x.png", 60, 20)} << QSize(50, 10);
    QTest::newRow("hidden file passed over")
        << true << Entries{picture(".a.png", 50, 10), picture("b.png", 60, 20)} << QSize(60, 20);
    QTest::newRow("folder passed over")
        << true << Entries{folder, picture("b.png", 60, 20)} << QSize(60, 20);
    QTest::newRow("only hidden and folders")
        << true << Entries{picture(".a.png", 50, 10), folder} << QSize();
    QTest::newRow("first file no picture")
        << true << Entries{junk, picture("b.png", 60, 20)} << QSize();
    QTest::newRow("first file empty")
        << true << Entries{empty, picture("b.png", 60, 20)} << QSize();
}

void TestSplashWindow::firstFileRule()
{
    QFETCH(bool, makeFolder);
    QFETCH(QList<SplashEntry>, entries);
    QFETCH(QSize, shown);
    if (makeFolder)
        QVERIFY(QDir().mkpath(splashFolder()));
    for (const SplashEntry &entry : std::as_const(entries)) {
        const QString path = splashFolder() + QLatin1Char('/') + entry.name;
        if (entry.kind == SplashEntry::Picture)
            QVERIFY(addPicture(entry.name, entry.size));
        else if (entry.kind == SplashEntry::FolderWithPicture)
            QVERIFY(addPicture(entry.name + QStringLiteral("/inside.png"), QSize(90, 90)));
        else
            QVERIFY(writeFile(path, entry.kind == SplashEntry::NoPicture ? "junk" : ""));
    }

    SplashWindow splash(m_services->context(m_programFolder->path()));
    VisibilityWatcher watcher(&splash, m_services->clock);
    QVERIFY(showSplash(splash));
    if (shown.isValid()) {
        QCOMPARE(watcher.shows, 1);
        QCOMPARE(splash.Image1->pixmap().size(), shown);
    } else {
        QCOMPARE(watcher.shows, 0);
        QCOMPARE(m_services->clock.now, qint64(0)); // returned at once
    }
}

void TestSplashWindow::tickDuringTheWait_data()
{
    // `stored`: the setting after each press of the box, then after the splash ("absent": none).
    QTest::addColumn<bool>("byKey"); // Enter on the box instead of a click
    QTest::addColumn<bool>("storeFails");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<bool>("nextStartShows");
    QTest::newRow("ticked") << false << false << QStringList{"1"} << false;
    QTest::newRow("ticked and cleared") << false << false << QStringList{"1", "0"} << true;
    // The picture is decoration, the box is named by its caption, and Enter presses it.
    QTest::newRow("Enter") << true << false << QStringList{"1"} << false;
    // The start-up goes on, and the box does not show a choice that was not stored.
    QTest::newRow("store fails") << false << true << QStringList{"absent"} << true;
}

void TestSplashWindow::tickDuringTheWait()
{
    QFETCH(bool, byKey);
    QFETCH(bool, storeFails);
    QFETCH(QStringList, stored);
    QFETCH(bool, nextStartShows);
    QVERIFY(addPicture(QStringLiteral("splash.png"), QSize(400, 300)));
    const qint64 step = 250;
    m_services->clock.advancePerRead = step;
    // A config home below an ordinary file cannot be created, even by root.
    const QString blocker = m_dirs.home() + QStringLiteral("/blocker");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    if (storeFails) {
        QVERIFY(writeFile(blocker, "x"));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(blocker + QStringLiteral("/config")));
    }

    SplashWindow splash(m_services->context(m_programFolder->path()));
    VisibilityWatcher watcher(&splash, m_services->clock);
    QStringList problems{QStringLiteral("not looked at")};
    QStringList storedAfterPress;
    bool checkedAfterPresses = false;
    bool visibleAfterPresses = false;
    qint64 pressedAt = -1;
    DuringWait probe([&] {
        problems = accessibilityProblems(&splash);
        for (qsizetype i = 0; i < stored.size(); ++i) {
            if (byKey)
                QTest::keyClick(splash.Check1, Qt::Key_Return);
            else
                clickCheckBox(splash.Check1);
            storedAfterPress.append(ReadSetting(kShowAgain, QStringLiteral("absent")));
        }
        checkedAfterPresses = splash.Check1->isChecked();
        visibleAfterPresses = splash.isVisible();
        pressedAt = m_services->clock.now;
    });
    QElapsedTimer real;
    real.start();
    const bool ended = showSplash(splash);
    qputenv("XDG_CONFIG_HOME", oldConfig);
    QVERIFY(ended);
    QVERIFY(probe.ran);

    QCOMPARE(problems, QStringList());
    QCOMPARE(storedAfterPress, stored);
    QCOMPARE(checkedAfterPresses, stored.constLast() == QLatin1String("1"));
    QVERIFY(visibleAfterPresses);
    QVERIFY(pressedAt < 1000);
    QCOMPARE(watcher.shows, 1);
    // The wait ends at the first clock read at or past four seconds, not earlier and not later.
    const qint64 lastRead = watcher.hiddenAt - step;
    QVERIFY2(lastRead >= 4000 && lastRead < 4000 + step, qPrintable(QString::number(lastRead)));
    QVERIFY2(real.elapsed() < 3000, "the wait must follow the clock seam, not real time");
    QCOMPARE(ReadSetting(kShowAgain, QStringLiteral("absent")), stored.constLast());
    QCOMPARE(m_services->messages.shown.size(), storeFails ? 1 : 0);
    if (storeFails) {
        const MessageRequest &box = m_services->messages.shown.first();
        QCOMPARE(box.title, QStringLiteral("Quenlide"));
        QCOMPARE(box.icon, MessageIcon::Warning);
        QVERIFY2(box.text.contains(kShowAgain), qPrintable(box.text));
    }

    FakeServices nextServices;
    nextServices.clock.advancePerRead = 1000;
    SplashWindow next(nextServices.context(m_programFolder->path()));
    VisibilityWatcher nextWatcher(&next, nextServices.clock);
    QVERIFY(showSplash(next));
    QCOMPARE(nextWatcher.shows, nextStartShows ? 1 : 0);
}

void TestSplashWindow::waitSleepsBetweenClockReads()
{
    // One fake millisecond per read, and after 300 real ms the clock is pushed past the end: a
    // wait that spins reads the clock many thousands of times in that time.
    QVERIFY(addPicture(QStringLiteral("splash.png"), QSize(40, 30)));
    m_services->clock.advancePerRead = 1;
    SplashWindow splash(m_services->context(m_programFolder->path()));
    qint64 readsBeforeJump = -1;
    DuringWait jump(
        [&] {
            readsBeforeJump = m_services->clock.now;
            m_services->clock.now += 10000;
        },
        300);
    QVERIFY(showSplash(splash));
    QVERIFY(jump.ran);
    QVERIFY2(readsBeforeJump > 0 && readsBeforeJump < 60,
             qPrintable(QString::number(readsBeforeJump)));
}

void TestSplashWindow::endingDuringTheSplash_data()
{
    QTest::addColumn<Ending>("ending");
    QTest::newRow("not ended") << Ending::None;
    QTest::newRow("main window closed") << Ending::Close;
    QTest::newRow("end signal") << Ending::Signal;
}

void TestSplashWindow::endingDuringTheSplash()
{
    QFETCH(Ending, ending);
    QVERIFY(addPicture(QStringLiteral("splash.png"), QSize(40, 30)));
    QVERIFY(writeFile(m_programFolder->filePath(QStringLiteral("named.wmv")), "x"));
    // The fake clock stands still: the splash would stay up for good.
    m_services->clock.advancePerRead = 0;
    MainWindow form(m_services->context(m_programFolder->path()));
    EndSignals endSignals;
    QVERIFY(endSignals.isActive());
    connect(&endSignals, &EndSignals::received, &form, &MainWindow::endOnSignal);
    QSignalSpy ended(&form, &MainWindow::programEndRequested);
    form.setStartupFiles({m_programFolder->filePath(QStringLiteral("named.wmv"))});
    form.Form_Load();
    // Form_Load returns while the splash shows; the window shows itself after it.
    QVERIFY(form.splash()->isVisible());
    QVERIFY(!form.isVisible());
    if (ending == Ending::None) {
        m_services->clock.now += 10000;
        QTRY_VERIFY(form.isVisible());
        QVERIFY(!form.splash()->isVisible());
        // The rest of the start-up ran with it.
        QCOMPARE(form.inputList().headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral(" WMV File(s)"));
        QCOMPARE(form.inputList().count(), 1);
        return;
    }
    if (ending == Ending::Signal)
        ::raise(SIGTERM);
    else
        form.close();
    QTRY_COMPARE(ended.size(), 1);
    QVERIFY(!form.splash()->isVisible());
    // The rest of the start-up never runs, not even once the splash's time is up.
    m_services->clock.now += 10000;
    QTest::qWait(200);
    QVERIFY(!form.isVisible());
    QVERIFY(!form.splash()->isVisible());
    QCOMPARE(form.inputList().count(), 0);
}

QTEST_MAIN(TestSplashWindow)
#include "tst_splashwindow.moc"
