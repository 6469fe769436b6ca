/*
 * Checks the seconds-left figure of TimeLeftEstimate over a run of three 100-byte files begun at 0
 * ms, with one table row per case. Each row replays the same calls in order: files counted, start,
 * sizes read, each file's begin and end, and the converter's fraction. It then compares the result
 * at nowMs; rows that expect no figure expect -1.
 */
#include "convert/timeleft.h"

#include <QtTest>

class TestTimeLeft : public QObject {
    Q_OBJECT

private slots:
    void secondsLeft_data();
    void secondsLeft();
};

void TestTimeLeft::secondsLeft_data()
{
    // A run of files of 100 bytes, begun at 0: the first converted, the second under way (its
    // size read or not), one waiting (its size read or not). The converter told a fraction of the
    // second earlier or not, and tells `fraction` of it now.
    QTest::addColumn<bool>("firstConverted");
    QTest::addColumn<bool>("currentSized");
    QTest::addColumn<bool>("waitingSized");
    QTest::addColumn<bool>("toldBefore");
    QTest::addColumn<double>("fraction");
    QTest::addColumn<qint64>("nowMs");
    QTest::addColumn<qint64>("expected");
    // 100 bytes of the first file and 50 of the second make 150 of 300 bytes done in 15 s, or 10
    // bytes a second, so the 150 left take 15 s.
    QTest::newRow("half way") << true << true << true << false << 0.5 << qint64(15000)
                              << qint64(15);
    // The same 150 left at 150 bytes per 15.5 s take 15.5 s, which rounds to 16.
    QTest::newRow("rounded") << true << true << true << false << 0.5 << qint64(15500) << qint64(16);
    // There is no figure before 5000 ms; at 5000 ms, 150 bytes done leave 5 s.
    QTest::newRow("too early") << true << true << true << false << 0.5 << qint64(4999)
                               << qint64(-1);
    QTest::newRow("just long enough")
        << true << true << true << false << 0.5 << qint64(5000) << qint64(5);
    // Only the second file's 50 bytes count as done: 50 bytes in 10 s leave 150 bytes, which take
    // 30 s.
    QTest::newRow("a failed file's bytes need no time")
        << false << true << true << false << 0.5 << qint64(10000) << qint64(30);
    QTest::newRow("a waiting size unknown")
        << true << true << false << false << 0.5 << qint64(15000) << qint64(-1);
    QTest::newRow("the current size unknown")
        << true << false << true << false << 0.5 << qint64(15000) << qint64(-1);
    QTest::newRow("never told") << true << true << true << false << -1.0 << qint64(15000)
                                << qint64(-1);
    // The second file counts as nothing done: 100 bytes in 10 s leave 200 bytes, 20 s.
    QTest::newRow("told before, not yet now")
        << true << true << true << true << -1.0 << qint64(10000) << qint64(20);
    QTest::newRow("nothing done") << false << true << true << true << 0.0 << qint64(15000)
                                  << qint64(-1);
    // 2 bytes are a hundredth of the 200 left to convert; 15 s for 2 bytes leaves 198 bytes, 1485
    // s.
    QTest::newRow("a hundredth done")
        << false << true << true << false << 0.02 << qint64(15000) << qint64(1485);
    QTest::newRow("under a hundredth done")
        << false << true << true << false << 0.0199 << qint64(15000) << qint64(-1);
}

void TestTimeLeft::secondsLeft()
{
    QFETCH(bool, firstConverted);
    QFETCH(bool, currentSized);
    QFETCH(bool, waitingSized);
    QFETCH(bool, toldBefore);
    QFETCH(double, fraction);
    QFETCH(qint64, nowMs);
    QFETCH(qint64, expected);
    TimeLeftEstimate estimate;
    estimate.filesWaiting(3);
    estimate.begin(0);
    estimate.waitingSized(100);
    if (currentSized)
        estimate.waitingSized(100);
    if (waitingSized)
        estimate.waitingSized(100);
    estimate.fileBegins(100);
    if (toldBefore)
        estimate.secondsLeft(0.5, 0);
    estimate.fileEnds(firstConverted);
    // -1 is given when the row leaves the current file's size unread.
    estimate.fileBegins(currentSized ? 100 : -1);
    QCOMPARE(estimate.secondsLeft(fraction, nowMs), expected);
}

QTEST_GUILESS_MAIN(TestTimeLeft)
#include "tst_timeleft.moc"
