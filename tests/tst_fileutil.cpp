/*
 * Table-driven checks of the path and file helpers, the texts for system error numbers and the
 * callback of `whenFinished`. Each `_data` function fills columns that its test of the same name
 * reads with QFETCH. `PathRule` picks which path helper a row exercises. `Entry` picks what is
 * made in a fresh temporary folder before the file questions are asked.
 */
#include "testenv.h"
#include "util/fileutil.h"
#include "util/systemerror.h"
#include "util/whenfinished.h"

#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>
#include <QtTest>

#include <cerrno>

// The rules that take a path apart or repair it.
enum class PathRule { FileName, StripExtension, RepairRootSeparator };
// Declared as a metatype so it can be a test column and a QFETCH type.
Q_DECLARE_METATYPE(PathRule)
// What a path names, for the questions asked of it.
enum class Entry { File, HiddenFile, Folder, Missing, NoPath, SparseFile };
Q_DECLARE_METATYPE(Entry)

class TestFileUtil : public QObject {
    Q_OBJECT

private slots:
    void pathRules_data();
    void pathRules();
    void fileQueries_data();
    void fileQueries();
    void desktopPathEndsInOneSeparator();
    void systemErrorNamesTheCause_data();
    void systemErrorNamesTheCause();
    void everySystemErrorReadsAsACause();
    void whenFinishedCallsFromTheLoop_data();
    void whenFinishedCallsFromTheLoop();
};

void TestFileUtil::pathRules_data()
{
    QTest::addColumn<PathRule>("rule");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    // Turns UTF-8 literals into QString so each row stays one short call.
    const auto row = [](const char *tag, PathRule rule, const char *path, const char *expected) {
        QTest::newRow(tag) << rule << QString::fromUtf8(path) << QString::fromUtf8(expected);
    };
    row("name: full path", PathRule::FileName, "/a/b.wmv", "b.wmv");
    row("name: bare name", PathRule::FileName, "b.wmv", "b.wmv");
    // A path ending in a separator has an empty name.
    row("name: folder", PathRule::FileName, "/a/", "");
    row("name: blanks", PathRule::FileName, "/my clips/x y.wmv", "x y.wmv");
    row("strip: two dots", PathRule::StripExtension, "b.final.wmv", "b.final");
    row("strip: only extension", PathRule::StripExtension, ".wmv", "");
    // The cut is at the last dot anywhere in the path, even inside a folder name: "/my.dir/clip"
    // gives "/my".
    row("strip: dot in folder", PathRule::StripExtension, "/my.dir/clip", "/my");
    row("strip: no dot keeps name", PathRule::StripExtension, "clip", "clip");
    // Only a doubled separator at the very start is joined; an inner double, as in the last row,
    // stays.
    row("root: join", PathRule::RepairRootSeparator, "//clip.wmv", "/clip.wmv");
    row("root: ordinary", PathRule::RepairRootSeparator, "/a/clip.wmv", "/a/clip.wmv");
    row("root: inner double kept", PathRule::RepairRootSeparator, "/a//clip.wmv", "/a//clip.wmv");
}

void TestFileUtil::pathRules()
{
    QFETCH(PathRule, rule);
    QFETCH(QString, path);
    QFETCH(QString, expected);
    switch (rule) {
    case PathRule::FileName:
        QCOMPARE(FileNameFromPath(path), expected);
        break;
    case PathRule::StripExtension:
        QCOMPARE(StripExtension(path), expected);
        break;
    case PathRule::RepairRootSeparator:
        // The leading `::` names the free function at global scope.
        QCOMPARE(::repairRootSeparator(path), expected);
        break;
    }
}

void TestFileUtil::fileQueries_data()
{
    QTest::addColumn<Entry>("entry");
    QTest::addColumn<QByteArray>("content"); // of a file
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("ordinary");
    QTest::addColumn<qint64>("size");
    QTest::newRow("empty file") << Entry::File << QByteArray() << true << true << qint64(0);
    QTest::newRow("one byte") << Entry::File << QByteArray("x") << true << true << qint64(1);
    QTest::newRow("a few kB") << Entry::File << QByteArray(5000, 'z') << true << true
                              << qint64(5000);
    QTest::newRow("hidden file") << Entry::HiddenFile << QByteArray("x") << true << false
                                 << qint64(1);
    QTest::newRow("folder") << Entry::Folder << QByteArray() << true << false << qint64(0);
    QTest::newRow("missing") << Entry::Missing << QByteArray() << false << false << qint64(0);
    // `NoPath` asks every question with an empty path string.
    QTest::newRow("no path") << Entry::NoPath << QByteArray() << false << false << qint64(0);
    // A large converted file must never read as empty: the low 32 bits of 4 GiB are all zero.
    QTest::newRow("4 GiB") << Entry::SparseFile << QByteArray() << true << true
                           << (qint64(4) << 30);
}

void TestFileUtil::fileQueries()
{
    QFETCH(Entry, entry);
    QFETCH(QByteArray, content);
    QFETCH(bool, exists);
    QFETCH(bool, ordinary);
    QFETCH(qint64, size);
    QTemporaryDir dir;
    // Indexed by int(entry), so the order must follow the Entry enumerators; the empty name for
    // NoPath is never used, since that case takes an empty QString instead.
    const QString entryNames[] = {"o.cjs", ".hidden", "folder.cjs", "missing", "", "big.mp4"};
    const QString path = entry == Entry::NoPath ? QString() : dir.filePath(entryNames[int(entry)]);
    if (entry == Entry::File || entry == Entry::HiddenFile)
        QVERIFY(writeFile(path, content));
    else if (entry == Entry::Folder)
        QVERIFY(QDir().mkdir(path));
    else if (entry == Entry::SparseFile) // costs no disk
        QVERIFY(writeFile(path, {}) && QFile::resize(path, size));
    // A hidden file exists and has a size but is not ordinary; a folder exists, is not ordinary
    // and reports size 0.
    QCOMPARE(FileExists(path), exists);
    QCOMPARE(isOrdinaryFile(path), ordinary);
    QCOMPARE(GetFileSizeBytes(path), size);
    // Removes files only, and twice or with no path says nothing.
    DeleteFileQuietly(path);
    // The second call meets a path that is already gone, or empty, and must neither fail nor
    // complain.
    DeleteFileQuietly(path);
    // Only the folder survives, because DeleteFileQuietly removes files alone.
    QCOMPARE(FileExists(path), entry == Entry::Folder);
    // Even the empty path must not touch the temporary folder itself.
    QVERIFY(QDir(dir.path()).exists());
}

void TestFileUtil::desktopPathEndsInOneSeparator()
{
    IsolatedUserDirs dirs;
    // Exactly one separator is appended to the desktop folder.
    QCOMPARE(GetDesktopPath(), dirs.desktop() + QLatin1Char('/'));
    QDir(dirs.desktop()).removeRecursively();
    // Without a desktop folder the home folder stands in.
    QCOMPARE(GetDesktopPath(), dirs.home() + QLatin1Char('/'));
}

void TestFileUtil::systemErrorNamesTheCause_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("text");
    // Each cause needs its own remedy: another stick, other rights, room, another name.
    QTest::newRow("read-only file system") << EROFS << "Read-only file system";
    QTest::newRow("permission denied") << EACCES << "Permission denied";
    QTest::newRow("disk full") << ENOSPC << "Disk full";
    QTest::newRow("no such file") << ENOENT << "File or path not found";
    // A number with no known cause falls back to "System error" followed by the number.
    QTest::newRow("unknown number") << 4321 << "System error 4321";
}

void TestFileUtil::systemErrorNamesTheCause()
{
    QFETCH(int, number);
    QFETCH(QString, text);
    QCOMPARE(systemErrorText(number), text);
}

void TestFileUtil::everySystemErrorReadsAsACause()
{
    // Every number the system knows reads as its cause, never as an unknown or no error.
    for (int number = 1; number <= EHWPOISON; ++number) {
        // Each number from 1 to EHWPOISON must give a text that is not empty, does not contain
        // "Unknown" and is not "Success".
        const QString text = systemErrorText(number);
        QVERIFY2(!text.isEmpty() && !text.contains(QLatin1String("Unknown")) &&
                     text != QLatin1String("Success"),
                 qPrintable(QString::number(number) + QLatin1Char(' ') + text));
    }
}

void TestFileUtil::whenFinishedCallsFromTheLoop_data()
{
    QTest::addColumn<bool>("finishedFirst");
    QTest::addColumn<bool>("contextGoesFirst");
    QTest::addColumn<int>("calls");
    // The work is still blocked when whenFinished is called, then released, so the callback must
    // come after the release, once.
    QTest::newRow("finishes on another thread") << false << false << 1;
    // The future is already finished at the call, yet the callback must still wait for the event
    // loop.
    QTest::newRow("finished already") << true << false << 1;
    // Destroying the context before the work ends means the callback never runs.
    QTest::newRow("context gone first") << false << true << 0;
}

void TestFileUtil::whenFinishedCallsFromTheLoop()
{
    QFETCH(bool, finishedFirst);
    QFETCH(bool, contextGoesFirst);
    QFETCH(int, calls);
    // The worker blocks on this semaphore until it is released, so the test decides when the
    // future finishes.
    QSemaphore go;
    QFuture<void> future = QtConcurrent::run([&go] { go.acquire(); });
    if (finishedFirst) {
        go.release();
        future.waitForFinished();
    }
    auto context = std::make_unique<QObject>();
    int called = 0;
    QThread *calledOn = nullptr;
    whenFinished(context.get(), future, [&] {
        ++called;
        calledOn = QThread::currentThread();
    });
    // Neither within the call nor while the work still runs.
    if (!finishedFirst)
        QCoreApplication::sendPostedEvents();
    const int calledEarly = called;
    if (contextGoesFirst)
        context.reset();
    go.release();
    future.waitForFinished();
    // Only now, with the work finished, do the posted events deliver the callback.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(calledEarly, 0);
    QCOMPARE(called, calls);
    // A callback that ran did so on the test's own thread, not on the worker's.
    QVERIFY(calledOn == nullptr || calledOn == QThread::currentThread());
}

QTEST_GUILESS_MAIN(TestFileUtil)
#include "tst_fileutil.moc"
