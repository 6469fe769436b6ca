#include "inputlist/folderroutines.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

class TestFolderRoutines : public QObject {
    Q_OBJECT

private slots:
    void init();
    void listFiles_data();
    void listFiles();
    void listFilesOfMissingFolder();
    void unreadableFolderListsNothing();
    void patternRule_data();
    void patternRule();
    void walk_data();
    void walk();
    void walkSearchesListedFoldersEvenHiddenOrLinked();
    void walkLetsEventsRun();
    void eventYieldIsThrottled();

private:
    QString path(const QString &relative) const { return m_dir->filePath(relative); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestFolderRoutines::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestFolderRoutines::listFiles_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("names");
    const QStringList wmv{".hidden.wmv", "a.wmv", "B.WMV", "link.wmv", "~tmp.wmv"};
    QTest::newRow("*.wmv") << "*.wmv" << wmv;
    QTest::newRow("*.WMV") << "*.WMV" << wmv;
    QTest::newRow("*.w?v") << "*.w?v" << wmv;
    QTest::newRow("*.* lists every file")
        << "*.*" << QStringList{".hidden.wmv", "a.wmv", "B.WMV",     "c.avi",
                                "link.wmv",    "noext", "x.wmv.txt", "~tmp.wmv"};
    QTest::newRow("* lists every file")
        << "*" << QStringList{".hidden.wmv", "a.wmv", "B.WMV",     "c.avi",
                              "link.wmv",    "noext", "x.wmv.txt", "~tmp.wmv"};
    QTest::newRow("name.* takes the name without a dot") << "noext.*" << QStringList{"noext"};
    QTest::newRow("last extension only") << "*.txt" << QStringList{"x.wmv.txt"};
    QTest::newRow("? is one character") << "?.avi" << QStringList{"c.avi"};
    QTest::newRow("nothing matches") << "*.mp4" << QStringList{};
}

void TestFolderRoutines::listFiles()
{
    QFETCH(QString, pattern);
    QFETCH(QStringList, names);
    for (const char *name : {"a.wmv", "B.WMV", "~tmp.wmv", "c.avi", "noext", ".hidden.wmv",
                             "x.wmv.txt", "folder.wmv/inside.wmv", "sub/deep.wmv"})
        QVERIFY(writeFile(path(QString::fromLatin1(name)), "x"));
    QVERIFY(writeFile(m_dir->filePath("elsewhere/target.bin"), "x"));
    // A link to a file is a file; links to a folder or to nothing are not.
    QVERIFY(QFile::link(path("elsewhere/target.bin"), path("link.wmv")));
    QVERIFY(QFile::link(path("elsewhere"), path("dirlink.wmv")));
    QVERIFY(QFile::link(path("gone.bin"), path("dangling.wmv")));

    QCOMPARE(ListFiles(m_dir->path(), pattern), names);
    // The folder may be given with its trailing separator.
    QCOMPARE(ListFiles(m_dir->path() + QLatin1Char('/'), pattern), names);
}

void TestFolderRoutines::listFilesOfMissingFolder()
{
    QCOMPARE(ListFiles(path("missing"), QStringLiteral("*.*")), QStringList());
    // A file given as the folder has no files in it.
    QVERIFY(writeFile(path("plain.wmv"), "x"));
    QCOMPARE(ListFiles(path("plain.wmv"), QStringLiteral("*.*")), QStringList());
}

void TestFolderRoutines::unreadableFolderListsNothing()
{
    // Root reads whatever the permissions say; a user of the program does not.
    asOrdinaryUser(
        [&] {
            QVERIFY(writeFile(path("top/locked/a.wmv"), "x"));
            QVERIFY(writeFile(path("top/locked/inner/b.wmv"), "x"));
            QVERIFY(writeFile(path("top/open/c.wmv"), "x"));
            QVERIFY(QFile::setPermissions(path("top/locked"), QFileDevice::Permissions()));
            auto restore = qScopeGuard([&] {
                QFile::setPermissions(path("top/locked"), QFileDevice::ReadOwner |
                                                              QFileDevice::WriteOwner |
                                                              QFileDevice::ExeOwner);
            });
            QCOMPARE(ListFiles(path("top/locked"), QStringLiteral("*.*")), QStringList());
            QStringList folders{path("top") + QLatin1Char('/')};
            AddSubfolders(folders, true, [] {});
            // The locked folder is found but yields nothing; the walk goes on with the next one.
            QCOMPARE(folders, QStringList({path("top/"), path("top/locked/"), path("top/open/")}));
        },
        {m_dir->path()});
}

void TestFolderRoutines::patternRule_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("matches");
    auto row = [](const char *tag, const char *name, const char *pattern, bool matches) {
        QTest::newRow(tag) << QString::fromUtf8(name) << QString::fromUtf8(pattern) << matches;
    };
    row("case ignored", "CLIP.Wmv", "*.wmv", true);
    row("case ignored beyond ASCII", "ÉTÉ.WMV", "été.*", true);
    row("no dot, *.wmv", "wmv", "*.wmv", false);
    row("longer extension", "a.wmvx", "*.wmv", false);
    row("brackets are plain", "[1].wmv", "[1].wmv", true);
    row("bracket class not supported", "1.wmv", "[1].wmv", false);
    row("star backtracks", "a.b.wmv.wmv", "*.wmv", true);
}

void TestFolderRoutines::patternRule()
{
    QFETCH(QString, name);
    QFETCH(QString, pattern);
    QFETCH(bool, matches);
    QCOMPARE(matchesFilePattern(name, pattern), matches);
}

void TestFolderRoutines::walk_data()
{
    QTest::addColumn<bool>("recurse");
    QTest::addColumn<QStringList>("expected");
    const QStringList firstLevel{"A/", "X/", "A/b/", "A/C/", "A/what?/", "A/~tilde/", "X/y/"};
    QTest::newRow("all levels") << true << firstLevel + QStringList{"A/b/D/", "X/y/z/", "A/b/D/E/"};
    QTest::newRow("first level only") << false << firstLevel;
}

void TestFolderRoutines::walk()
{
    QFETCH(bool, recurse);
    QFETCH(QStringList, expected);
    // Breadth first over both starting folders, subfolders in name order ("b" before "C");
    // a "?" is an ordinary character in a name here.
    for (const char *folder :
         {"A/C", "A/b/D/E", "A/~tilde", "A/what?", "A/.hidden/deep", "X/y/z", "elsewhere/inner"})
        QVERIFY(QDir().mkpath(path(QString::fromLatin1(folder))));
    QVERIFY(writeFile(path("A/file.wmv"), "x"));
    // Links to folders are never entered, so the loop back to A ends nowhere.
    QVERIFY(QFile::link(path("A"), path("A/b/D/loop")));
    QVERIFY(QFile::link(path("elsewhere"), path("A/C/jump")));
    // A name that is not valid in the file-name encoding cannot be named again from its text.
    const QByteArray badName = QFile::encodeName(path("X")) + "/bad\xff\xfe";
    QCOMPARE(::mkdir(badName.constData(), 0700), 0);
    // The temporary folder's own clean-up cannot name it either.
    auto removeBadName = qScopeGuard([&] { ::rmdir(badName.constData()); });

    QStringList folders{path("A") + QLatin1Char('/'), path("X") + QLatin1Char('/')};
    AddSubfolders(folders, recurse, [] {});
    for (QString &entry : expected)
        entry = path(entry);
    QCOMPARE(folders, expected);
}

void TestFolderRoutines::walkSearchesListedFoldersEvenHiddenOrLinked()
{
    QVERIFY(QDir().mkpath(path(".hidden/inner")));
    QVERIFY(QDir().mkpath(path("real/sub")));
    QVERIFY(QFile::link(path("real"), path("linked")));
    QStringList folders{path(".hidden/"), path("linked/")};
    AddSubfolders(folders, true, [] {});
    QCOMPARE(folders, QStringList({path(".hidden/"), path("linked/"), path(".hidden/inner/"),
                                   path("linked/sub/")}));
}

void TestFolderRoutines::walkLetsEventsRun()
{
    QVERIFY(QDir().mkpath(path("a/b")));
    bool ran = false;
    QTimer::singleShot(0, this, [&] { ran = true; });
    QStringList folders{path("a/")};
    AddSubfolders(folders, true);
    QVERIFY(ran);
}

void TestFolderRoutines::eventYieldIsThrottled()
{
    int runs = 0;
    const WalkYield yield = eventYield(60 * 60 * 1000);
    QTimer::singleShot(0, this, [&] { ++runs; });
    yield(); // the first call always lets events run
    QCOMPARE(runs, 1);
    QTimer::singleShot(0, this, [&] { ++runs; });
    yield(); // within the interval: nothing runs
    QCOMPARE(runs, 1);

    const WalkYield eager = eventYield(0);
    eager();
    QCOMPARE(runs, 2);
}

QTEST_MAIN(TestFolderRoutines)
#include "tst_folderroutines.moc"
