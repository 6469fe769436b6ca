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

class TestFileUtil : public QObject {
    Q_OBJECT

private slots:
    void fileNameFromPath_data();
    void fileNameFromPath();
    void stripExtension_data();
    void stripExtension();
    void repairRootSeparator_data();
    void repairRootSeparator();
    void fileExists();
    void fileSize_data();
    void fileSize();
    void fileSizeBeyondFourGiB();
    void deleteFileQuietly();
    void desktopPathEndsInOneSeparator();
    void ordinaryFile();
    void systemErrorNamesTheCause_data();
    void systemErrorNamesTheCause();
    void everySystemErrorReadsAsACause();
    void whenFinishedCallsFromTheLoop_data();
    void whenFinishedCallsFromTheLoop();
};

void TestFileUtil::fileNameFromPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("full path") << "/a/b.wmv"
                               << "b.wmv";
    QTest::newRow("bare name") << "b.wmv"
                               << "b.wmv";
    QTest::newRow("folder") << "/a/"
                            << "";
    QTest::newRow("blanks") << "/my clips/x y.wmv"
                            << "x y.wmv";
}

void TestFileUtil::fileNameFromPath()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(FileNameFromPath(path), expected);
}

void TestFileUtil::stripExtension_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("two dots") << "b.final.wmv"
                              << "b.final";
    QTest::newRow("only extension") << ".wmv"
                                    << "";
    QTest::newRow("dot in folder") << "/my.dir/clip"
                                   << "/my";
    QTest::newRow("no dot keeps name") << "clip"
                                       << "clip";
}

void TestFileUtil::stripExtension()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(StripExtension(name), expected);
}

void TestFileUtil::repairRootSeparator_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("root join") << "//clip.wmv"
                               << "/clip.wmv";
    QTest::newRow("ordinary") << "/a/clip.wmv"
                              << "/a/clip.wmv";
    QTest::newRow("inner double kept") << "/a//clip.wmv"
                                       << "/a//clip.wmv";
}

void TestFileUtil::repairRootSeparator()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(::repairRootSeparator(path), expected);
}

void TestFileUtil::fileExists()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.wmv"));
    QVERIFY(writeFile(file, "x"));
    QVERIFY(FileExists(file));
    QVERIFY(FileExists(dir.path()));
    QVERIFY(!FileExists(dir.filePath(QStringLiteral("missing.wmv"))));
    QVERIFY(!FileExists(QString()));
}

void TestFileUtil::fileSize_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("one byte") << QByteArray("x");
    QTest::newRow("a few kB") << QByteArray(5000, 'z');
}

void TestFileUtil::fileSize()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("f.mp4"));
    QVERIFY(writeFile(file, content));
    QCOMPARE(GetFileSizeBytes(file), qint64(content.size()));
    QCOMPARE(GetFileSizeBytes(dir.filePath(QStringLiteral("missing"))), qint64(0));
    QCOMPARE(GetFileSizeBytes(dir.path()), qint64(0));
}

void TestFileUtil::fileSizeBeyondFourGiB()
{
    // A large converted file must never read as empty; a sparse file costs no disk.
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("big.mp4")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    const qint64 size = (qint64(4) << 30) + 0; // exactly 4 GiB: low 32 bits are all zero
    QVERIFY(file.resize(size));
    file.close();
    QCOMPARE(GetFileSizeBytes(file.fileName()), size);
}

void TestFileUtil::deleteFileQuietly()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("w.mp4"));
    QVERIFY(writeFile(file, "data"));
    DeleteFileQuietly(file);
    QVERIFY(!QFile::exists(file));
    DeleteFileQuietly(file); // already gone: nothing happens
    DeleteFileQuietly(QString());
    QVERIFY(QDir(dir.path()).exists());
}

void TestFileUtil::desktopPathEndsInOneSeparator()
{
    IsolatedUserDirs dirs;
    QCOMPARE(GetDesktopPath(), dirs.desktop() + QLatin1Char('/'));
    QDir(dirs.desktop()).removeRecursively();
    // Without a desktop folder the home folder stands in.
    QCOMPARE(GetDesktopPath(), dirs.home() + QLatin1Char('/'));
}

void TestFileUtil::ordinaryFile()
{
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath(QStringLiteral("o.cjs"))));
    QVERIFY(writeFile(dir.filePath(QStringLiteral(".hidden"))));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.cjs")));
    QVERIFY(isOrdinaryFile(dir.filePath(QStringLiteral("o.cjs"))));
    QVERIFY(!isOrdinaryFile(dir.filePath(QStringLiteral(".hidden"))));
    QVERIFY(!isOrdinaryFile(dir.filePath(QStringLiteral("folder.cjs"))));
    QVERIFY(!isOrdinaryFile(dir.filePath(QStringLiteral("missing"))));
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
    QTest::newRow("finishes on another thread") << false << false << 1;
    QTest::newRow("finished already") << true << false << 1;
    QTest::newRow("context gone first") << false << true << 0;
}

void TestFileUtil::whenFinishedCallsFromTheLoop()
{
    QFETCH(bool, finishedFirst);
    QFETCH(bool, contextGoesFirst);
    QFETCH(int, calls);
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
    QCoreApplication::sendPostedEvents();
    QCOMPARE(calledEarly, 0);
    QCOMPARE(called, calls);
    QVERIFY(calledOn == nullptr || calledOn == QThread::currentThread());
}

QTEST_GUILESS_MAIN(TestFileUtil)
#include "tst_fileutil.moc"
