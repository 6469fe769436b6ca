#include "results/playerwidget.h"
#include "testenv.h"

#include <QMediaPlayer>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// The player's picture area as an X display shows it. The picture is a native window the media
// back end draws into, which a grab of the widgets cannot see, so the screen itself is grabbed.
// One player serves every row, as one serves the program: the media back end of this Qt stalls
// the clips of a second player that draws with the GPU in the same process.
class TestPlayerArea : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void blackWithoutPicture_data();
    void blackWithoutPicture();

private:
    // Shows the player and checks that its window's first painting on screen has the area black.
    void showPlayer();

    QTemporaryDir m_scratch;
    QString m_clip;
    // What was on screen where the player shows: the area must never show it.
    QWidget m_before;
    std::unique_ptr<PlayerWidget> m_player;
};

namespace {

// The part of the screen under `widget`, as shown now.
QImage onScreen(const QWidget *widget)
{
    const QPoint at = widget->mapToGlobal(QPoint(0, 0));
    return widget->screen()
        ->grabWindow(0, at.x(), at.y(), widget->width(), widget->height())
        .toImage();
}

bool allBlack(const QImage &image)
{
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4) {
            const QColor colour = image.pixelColor(x, y);
            if (std::max({colour.red(), colour.green(), colour.blue()}) > 8)
                return false;
        }
    }
    return !image.isNull();
}

// Grabs `widget` once its window's first painting is on screen, before anything else runs.
class FirstSight : public QObject {
public:
    explicit FirstSight(QWidget *widget) : m_widget(widget)
    {
        widget->window()->installEventFilter(this);
    }
    QImage image;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // The painting reaches the display as the paint event returns.
            QTimer::singleShot(0, this, [this] { image = onScreen(m_widget); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_widget;
};

} // namespace

void TestPlayerArea::initTestCase()
{
    QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb") &&
                 qEnvironmentVariableIsSet("DISPLAY"),
             "needs an X display (the suite runs under xvfb-run with QT_QPA_PLATFORM=xcb)");
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    QVERIFY2(!ffmpeg.isEmpty(), "ffmpeg is needed to make the test clip");
    m_clip = m_scratch.filePath(QStringLiteral("clip.mp4"));
    QProcess make;
    make.setStandardInputFile(QProcess::nullDevice());
    make.start(ffmpeg, {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25", "-t",
                        "10", "-vcodec", "mpeg4", m_clip});
    QVERIFY(make.waitForFinished(60000));
    QCOMPARE(make.exitCode(), 0);

    m_before.setGeometry(100, 100, 520, 400);
    QPalette red = m_before.palette();
    red.setColor(QPalette::Window, Qt::red);
    m_before.setPalette(red);
    m_before.setAutoFillBackground(true);
    m_before.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_before));
    m_player = std::make_unique<PlayerWidget>();
    m_player->setGeometry(m_before.geometry());
}

void TestPlayerArea::showPlayer()
{
    QWidget *area = m_player->pictureArea();
    QTRY_COMPARE(onScreen(area).pixelColor(10, 10), QColor(Qt::red));
    FirstSight firstSight(area);
    m_player->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_player.get()));
    QTRY_VERIFY(!firstSight.image.isNull());
    QVERIFY2(allBlack(firstSight.image), "the area showed what was on screen before");
}

void TestPlayerArea::blackWithoutPicture_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("picture");
    QTest::newRow("before the first frame") << QStringList() << false;
    QTest::newRow("playing") << QStringList({"play"}) << true;
    QTest::newRow("stopped") << QStringList({"play", "stop"}) << false;
    QTest::newRow("played to the end") << QStringList({"play", "end"}) << false;
    QTest::newRow("shown again while playing") << QStringList({"play", "show again"}) << true;
}

void TestPlayerArea::blackWithoutPicture()
{
    QFETCH(QStringList, steps);
    QFETCH(bool, picture);
    // Each row begins with the player stopped, nothing loaded, out of sight.
    m_player->setURL(QString());
    m_player->hide();
    showPlayer();
    if (QTest::currentTestFailed())
        return;

    QWidget *area = m_player->pictureArea();
    QMediaPlayer *media = m_player->mediaPlayer();
    for (const QString &step : steps) {
        if (step == QLatin1String("play")) {
            m_player->setURL(m_clip);
            QTRY_VERIFY_WITH_TIMEOUT(!allBlack(onScreen(area)), 10000);
        } else if (step == QLatin1String("stop")) {
            m_player->stop();
        } else if (step == QLatin1String("end")) {
            media->setPosition(media->duration() - 200);
            QTRY_COMPARE_WITH_TIMEOUT(media->mediaStatus(), QMediaPlayer::EndOfMedia, 10000);
        } else if (step == QLatin1String("show again")) {
            m_player->hide();
            showPlayer();
        }
        if (QTest::currentTestFailed())
            return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(allBlack(onScreen(area)), !picture, 10000);
}

QTEST_MAIN(TestPlayerArea)
#include "tst_playerarea.moc"
