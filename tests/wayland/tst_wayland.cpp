#include "app/mainwindow.h"
#include "convert/batchrun.h"
#include "fakeconverterenv.h"
#include "fakeservices.h"
#include "inputlist/inputlist.h"
#include "results/resultsmodel.h"
#include "results/resultswindow.h"
#include "testenv.h"

#include <QPushButton>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// The main window as a client of a Wayland compositor (run_under_weston.sh starts one), with
// the sample files converted by the real ffmpeg.
class TestWayland : public QObject {
    Q_OBJECT

private slots:
    void samplesConvert();

private:
    IsolatedUserDirs m_dirs;
};

void TestWayland::samplesConvert()
{
    QVERIFY2(QGuiApplication::platformName().startsWith(QLatin1String("wayland")),
             qPrintable("runs on the wayland platform, not " + QGuiApplication::platformName()));
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty(),
             "ffmpeg is missing: install the Debian package 'ffmpeg'");
    // The program's own folder as the build lays it out: samples, splash picture, cursor.
    const QString program = runtimeDir();
    QVERIFY2(QFileInfo(program + QStringLiteral("/Samples")).isDir(), qPrintable(program));

    QTemporaryDir temp;
    ScopedEnv env;
    env.set("temp", QFile::encodeName(temp.path()));
    FakeServices services;
    // The splash's four seconds pass at once, the samples folder is not opened, and every work
    // file gets a fresh name.
    services.clock.advancePerRead = 1000;
    services.messages.answers = {MessageAnswer::No};
    for (int i = 0; i < 1000; ++i)
        services.random.values.append(QRandomGenerator::global()->generateDouble());

    MainWindow form(services.context(program));
    form.Form_Load();
    // The compositor places windows itself; centring leaves the position alone.
    QCOMPARE(form.pos(), QPoint(0, 0));
    // The window shows itself once the splash is over.
    QTRY_VERIFY_WITH_TIMEOUT(form.isVisible(), 10000);
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    form.PushButton7->click();
    const QStringList samples = form.inputList().paths();
    QVERIFY(samples.size() >= 3);
    form.PushButton2->click();
    QTRY_VERIFY_WITH_TIMEOUT(!form.batchRun().isActive(), 120000);

    ResultsWindow *results = form.resultsWindow();
    QCOMPARE(results->results().count(), samples.size());
    for (int i = 0; i < samples.size(); ++i) {
        QCOMPARE(results->results().displayName(i),
                 QFileInfo(samples.at(i)).completeBaseName() + QStringLiteral(".mp4"));
        QVERIFY(QFileInfo(results->mColMP4Files().at(i)).size() > 1000);
    }
    QVERIFY(QTest::qWaitForWindowExposed(results));
    QVERIFY(!form.isVisible());
    QVERIFY2(services.messages.shown.size() == 1, qPrintable(services.messages.texts().join('\n')));
    qInfo("converted %lld samples under %s", qlonglong(samples.size()),
          qPrintable(QGuiApplication::platformName()));
}

QTEST_MAIN(TestWayland)
#include "tst_wayland.moc"
