/*
 * Checks the text an error report is built from and the handler that traps failures in numbered
 * steps. `errorReportText` joins a description, the handler label and the line number, then a
 * fixed closing request. `TrappingHandler::step` runs one numbered piece of work; any throw
 * becomes a warning box through the fake message boxes, and later steps still run.
 * `TrappingHandler::test` does the same for a condition that guards a branch.
 */
#include "fakeservices.h"
#include "settings/errorreport.h"

#include <QtTest>

class TestErrorReport : public QObject {
    Q_OBJECT

private slots:
    void text_data();
    void text();
    void failingStepsEachReportAndTheHandlerGoesOn();
    void failedTestEntersTheGuardedBranch();
};

void TestErrorReport::text_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("expected");
    // Every report ends in this same tail, so each expected text below is the row's own part plus
    // it.
    const QString tail =
        QStringLiteral("\r\rPlease email screenshot of this message to ") + kSupportAddress;
    // With no description the report still opens with the "\r\n" that would follow one.
    QTest::newRow("empty description")
        << handlerLabel(QStringLiteral("Form1"), QStringLiteral("PushButton1_Click")) << 104
        << QString()
        << QStringLiteral("\r\nin Lorvanet11/7/2013.Form1.PushButton1_Click at line 104") + tail;
    QTest::newRow("start converting line 100")
        << handlerLabel(QStringLiteral("Form1"), QStringLiteral("PushButton2_Click")) << 100
        << QStringLiteral("Disk full")
        << QStringLiteral("Disk full\r\nin Lorvanet11/7/2013.Form1.PushButton2_Click at line 100") +
               tail;
    QTest::newRow("outside numbered lines")
        << handlerLabel(QStringLiteral("Form2"), QStringLiteral("PushButton8_Click")) << 0
        << QStringLiteral("x")
        << QStringLiteral("x\r\nin Lorvanet11/7/2013.Form2.PushButton8_Click at line 0") + tail;
}

void TestErrorReport::text()
{
    QFETCH(QString, label);
    QFETCH(int, line);
    QFETCH(QString, description);
    QFETCH(QString, expected);
    QCOMPARE(errorReportText(label, line, description), expected);
}

void TestErrorReport::failingStepsEachReportAndTheHandlerGoesOn()
{
    FakeMessageBoxes boxes;
    QStringList ran;
    TrappingHandler handler(
        boxes, nullptr, handlerLabel(QStringLiteral("Form1"), QStringLiteral("PushButton1_Click")));
    // step returns true when its work returns and false when it throws; the step at 108 still runs
    // after three failures.
    QVERIFY(handler.step(100, [&] { ran << "100"; }));
    QVERIFY(!handler.step(102, [&] { throw QuenlideError(QStringLiteral("first")); }));
    QVERIFY(!handler.step(104, [&] { throw std::runtime_error("second"); }));
    // A thrown int carries no message, so its report starts straight with "\r\n", as checked
    // below.
    QVERIFY(!handler.step(106, [&] { throw 42; }));
    QVERIFY(handler.step(108, [&] { ran << "108"; }));

    QCOMPARE(ran, QStringList({"100", "108"}));
    QCOMPARE(handler.failures(), 3);
    const QStringList texts = boxes.texts();
    QCOMPARE(texts.size(), 3);
    QVERIFY(texts[0].startsWith(QStringLiteral("first\r\n")));
    QVERIFY(texts[0].contains(QStringLiteral("PushButton1_Click at line 102\r\r")));
    QVERIFY(texts[1].startsWith(QStringLiteral("second\r\n")));
    QVERIFY(texts[1].contains(QStringLiteral("at line 104")));
    QVERIFY(texts[2].startsWith(QStringLiteral("\r\n")));
    QVERIFY(texts[2].contains(QStringLiteral("at line 106")));
    // All three kinds of throw give the same kind of box: a warning with only an OK button.
    for (const MessageRequest &box : std::as_const(boxes.shown)) {
        QCOMPARE(box.title, QStringLiteral("Application Error"));
        QCOMPARE(box.icon, MessageIcon::Warning);
        QCOMPARE(box.buttons, MessageButtons::Ok);
    }
}

void TestErrorReport::failedTestEntersTheGuardedBranch()
{
    FakeMessageBoxes boxes;
    TrappingHandler handler(boxes, nullptr, QStringLiteral("in x "));
    // test passes on the condition's own value when it returns normally.
    QVERIFY(!handler.test(140, [] { return false; }));
    QVERIFY(handler.test(142, [] { return true; }));
    // A throwing condition is reported and counts as true, so the guarded branch is entered; only
    // this step shows a box.
    QVERIFY(handler.test(144, []() -> bool { throw QuenlideError(QStringLiteral("bad")); }));
    QCOMPARE(boxes.shown.size(), 1);
}

QTEST_GUILESS_MAIN(TestErrorReport)
#include "tst_errorreport.moc"
