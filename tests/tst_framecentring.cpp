/*
 * Starts a real openbox window manager on the X display, then shows each of three windows and
 * checks that the frame the manager puts around it sits on the centre of the screen's available
 * area, to within one pixel. initTestCase launches openbox with a start-up command that creates a
 * marker file in a scratch folder, and treats that file as the sign that the manager has taken the
 * display; cleanupTestCase stops the process. frameIsCentred is data-driven: each row names a
 * window and says whether a frame should appear. One shared lambda waits for the window to be
 * exposed, then for the frame, then for the centring. The splash is checked from a zero-delay
 * timer because it is on screen only during its own wait, which the fake clock ends.
 */
#include "app/mainwindow.h"
#include "fakeservices.h"
#include "results/resultswindow.h"
#include "splash/splashwindow.h"
#include "testenv.h"

#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// The windows shown for real on an X display under a real window manager (openbox): once the
// manager has framed a window, the frame is what sits in the middle of the screen.
class TestFrameCentring : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void frameIsCentred_data();
    void frameIsCentred();

private:
    IsolatedUserDirs m_dirs;
    QTemporaryDir m_scratch;
    // The window manager, started once for every row and stopped in cleanupTestCase; the scratch
    // folder holds only its ready marker.
    QProcess m_openbox;
};

void TestFrameCentring::initTestCase()
{
    // Fails at once with a reason, instead of timing out later, when run on another platform
    // plugin or with no display.
    QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb") &&
                 qEnvironmentVariableIsSet("DISPLAY"),
             "needs an X display (the suite runs under xvfb-run with QT_QPA_PLATFORM=xcb)");
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    QVERIFY2(!openbox.isEmpty(), "openbox is missing: install the Debian package 'openbox' "
                                 "(scripts/quenlide.sh does)");
    // openbox runs the start-up command once it manages the screen.
    const QString ready = m_scratch.filePath(QStringLiteral("ready"));
    // openbox's error output goes straight to the test log; its standard output stays in the
    // QProcess and is never read.
    m_openbox.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // --startup runs the touch once openbox manages the screen, which is the readiness polled
    // below; the quotes keep a path with spaces as one word of that command.
    m_openbox.start(openbox, {"--sm-disable", "--startup", "touch '" + ready + "'"});
    QVERIFY2(m_openbox.waitForStarted(), qPrintable(m_openbox.errorString()));
    QTRY_VERIFY2_WITH_TIMEOUT(QFile::exists(ready),
                              "openbox did not take the display (is another window manager on it?)",
                              10000);
}

void TestFrameCentring::cleanupTestCase()
{
    // Asks the manager to exit first, and kills it only if it is still running after five seconds.
    m_openbox.terminate();
    if (!m_openbox.waitForFinished(5000))
        m_openbox.kill();
}

void TestFrameCentring::frameIsCentred_data()
{
    // framed tells the check whether to wait for a frame; a frameless window's frame geometry
    // stays equal to its geometry, so that wait would never end.
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("framed");
    QTest::newRow("main window") << "Form1" << true;
    QTest::newRow("results window") << "Form2" << true;
    QTest::newRow("splash") << "Splash" << false; // frameless by design
}

void TestFrameCentring::frameIsCentred()
{
    QFETCH(QString, window);
    QFETCH(bool, framed);
    // Each row starts from reset settings and a new program folder, so nothing stored by an
    // earlier row reaches this one.
    m_dirs.resetSettings();
    QTemporaryDir program;
    FakeServices services;
    const AppContext context = services.context(program.path());

    // Checks the window while it is up; the splash is up only inside its own wait.
    auto check = [&](QWidget *shown) {
        // The manager reparents the window some time after it is exposed, so the frame is polled
        // for rather than read at once.
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        if (framed)
            QTRY_VERIFY(shown->frameGeometry() != shown->geometry());
        // With QRectF the centre is x + w/2. For example, a 1280x1024 area at the origin gives
        // (640, 512), and an 802x630 frame at (239, 197) then has an offset of zero.
        const QPointF screenCentre = QRectF(shown->screen()->availableGeometry()).center();
        // The offset is recomputed on every poll, so the retry sees the window after the manager
        // has moved it; the one-pixel tolerance absorbs the half pixel of an odd width or height.
        auto offset = [&] { return QRectF(shown->frameGeometry()).center() - screenCentre; };
        auto centred = [&] { return qAbs(offset().x()) <= 1 && qAbs(offset().y()) <= 1; };
        QTRY_VERIFY2(centred(), qPrintable(QStringLiteral("frame centre off by (%1, %2) px")
                                               .arg(offset().x())
                                               .arg(offset().y())));
        // Logs the frame and client sizes even when the row passes.
        qInfo("%s: frame %dx%d around %dx%d, offset (%g, %g)", qPrintable(window),
              shown->frameGeometry().width(), shown->frameGeometry().height(), shown->width(),
              shown->height(), offset().x(), offset().y());
    };

    if (window == QLatin1String("Splash")) {
        // The splash is given a picture under Splash in the program folder before it is built.
        QImage picture(300, 200, QImage::Format_RGB32);
        picture.fill(Qt::darkBlue);
        QVERIFY(QDir().mkpath(program.filePath(QStringLiteral("Splash"))));
        QVERIFY(picture.save(program.filePath(QStringLiteral("Splash/splash.png"))));
        SplashWindow splash(context);
        // The fake clock stands still until the check is done, which ends the splash's wait.
        QTimer::singleShot(0, &splash, [&] {
            check(&splash);
            services.clock.now += 1000000;
        });
        // Exactly one finished signal is expected by the end.
        QSignalSpy finished(&splash, &SplashWindow::finished);
        splash.SplashShow();
        QTRY_COMPARE(finished.size(), 1);
        // The clock moved only by the check's step, so the splash ended through the check.
        QCOMPARE(services.clock.now, 1000000);
        return;
    }
    // Both framed rows build and load the main window; the results window is reached through it.
    MainWindow form(context);
    form.Form_Load();
    if (window == QLatin1String("Form1")) {
        form.show();
        check(&form);
    } else {
        form.resultsWindow()->show();
        check(form.resultsWindow());
    }
}

QTEST_MAIN(TestFrameCentring)
#include "tst_framecentring.moc"
