#include "inputlist/addqueue.h"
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
    void unreadableFolderListsNothing();
    void patternRule_data();
    void patternRule();
    void nameOrder_data();
    void nameOrder();
    void walk_data();
    void walk();
    void rowsGoInBetweenTurns();

private:
    QString path(const QString &relative) const { return m_dir->filePath(relative); }
    // The entries a walk from `entry` visits, in order; it is stopped after `stopAfter` folders.
    static QStringList visited(const QString &entry, int stopAfter = -1);
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestFolderRoutines::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QStringList TestFolderRoutines::visited(const QString &entry, int stopAfter)
{
    QStringList entries;
    walkFolderTree(
        entry, QStringLiteral("*.*"), [&] { return entries.size() == stopAfter; },
        [&](const QString &folder, const QStringList &, int) { entries.append(folder); });
    return entries;
}

void TestFolderRoutines::listFiles_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("names");
    const QStringList wmv{".hidden.wmv", "~tmp.wmv", "a.wmv", "B.WMV", "link.wmv"};
    QTest::newRow("*.wmv") << "*.wmv" << wmv;
    QTest::newRow("*.WMV") << "*.WMV" << wmv;
    QTest::newRow("*.w?v") << "*.w?v" << wmv;
    const QStringList every{".hidden.wmv", "~tmp.wmv", "a.wmv", "B.WMV",
                            "c.avi",       "link.wmv", "noext", "x.wmv.txt"};
    QTest::newRow("*.* lists every file") << "*.*" << every;
    QTest::newRow("* lists every file") << "*" << every;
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
    // Neither a missing folder nor a file given as the folder has files in it.
    QCOMPARE(ListFiles(path("missing"), pattern), QStringList());
    QCOMPARE(ListFiles(path("a.wmv"), pattern), QStringList());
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
            // The locked folder is found but yields nothing; the walk goes on with the next one.
            QCOMPARE(visited(path("top/")),
                     QStringList({path("top/"), path("top/locked/"), path("top/open/")}));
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
    QCOMPARE(FilePattern(pattern).matches(name), matches);
}

void TestFolderRoutines::nameOrder_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    auto row = [](const char *tag, const char *locale, const char *first, const char *second) {
        QTest::newRow(tag) << QString::fromUtf8(locale) << QString::fromUtf8(first)
                           << QString::fromUtf8(second);
    };
    row("clip2 before clip10", "C", "clip2.wmv", "clip10.wmv");
    row("capitals first where only case differs", "C", "Clip.wmv", "clip.wmv");
    row("the user's language: Swedish ä after z", "sv", "z.wmv", "ä.wmv");
}

void TestFolderRoutines::nameOrder()
{
    QFETCH(QString, locale);
    QFETCH(QString, first);
    QFETCH(QString, second);
    const QLocale before;
    auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
    QLocale::setDefault(QLocale(locale));
    const NameOrder order;
    QVERIFY(order(first, second));
    QVERIFY(!order(second, first));
}

void TestFolderRoutines::walk_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("stopAfter");
    QTest::addColumn<QStringList>("expected");
    const QStringList tree{"T/",         "T/A/",   "T/X/",     "T/A/~tilde/", "T/A/b/",    "T/A/C/",
                           "T/A/what?/", "T/X/y/", "T/A/b/D/", "T/X/y/z/",    "T/A/b/D/E/"};
    QTest::newRow("whole tree") << "T/" << -1 << tree;
    QTest::newRow("stopped after four folders") << "T/" << 4 << tree.mid(0, 4);
    // The folder a walk starts from is read even when it is hidden or a link.
    QTest::newRow("from a hidden folder")
        << "T/A/.hidden/" << -1 << QStringList{"T/A/.hidden/", "T/A/.hidden/deep/"};
    QTest::newRow("from a link to a folder")
        << "linked/" << -1 << QStringList{"linked/", "linked/deep/"};
}

void TestFolderRoutines::walk()
{
    QFETCH(QString, start);
    QFETCH(int, stopAfter);
    QFETCH(QStringList, expected);
    // Breadth first, subfolders in name order ("~" before letters, "b" before "C"); a "?" is an
    // ordinary character in a name here.
    for (const char *folder : {"T/A/C", "T/A/b/D/E", "T/A/~tilde", "T/A/what?", "T/A/.hidden/deep",
                               "T/X/y/z", "elsewhere/inner"})
        QVERIFY(QDir().mkpath(path(QString::fromLatin1(folder))));
    QVERIFY(writeFile(path("T/A/file.wmv"), "x"));
    // Links to folders are never entered, so the loop back to A ends nowhere.
    QVERIFY(QFile::link(path("T/A"), path("T/A/b/D/loop")));
    QVERIFY(QFile::link(path("elsewhere"), path("T/A/C/jump")));
    QVERIFY(QFile::link(path("T/A/.hidden"), path("linked")));
    // A name that is not valid in the file-name encoding cannot be named again from its text.
    const QByteArray badName = QFile::encodeName(path("T/X")) + "/bad\xff\xfe";
    QCOMPARE(::mkdir(badName.constData(), 0700), 0);
    // The temporary folder's own clean-up cannot name it either.
    auto removeBadName = qScopeGuard([&] { ::rmdir(badName.constData()); });

    for (QString &entry : expected)
        entry = path(entry);
    QCOMPARE(visited(path(start), stopAfter), expected);
}

void TestFolderRoutines::rowsGoInBetweenTurns()
{
    // Far more rows than fit in one turn of the event loop: a timer runs in the middle of them.
    const int total = 200000;
    AddRequest add;
    for (int i = 0; i < total; ++i)
        add.items.append(AddItem{AddItem::Kind::Row, QString::number(i), {}});
    QStringList rows;
    add.addRow = [&](const QString &row) { rows.append(row); };
    QList<qsizetype> seenByTimer;
    QTimer timer;
    connect(&timer, &QTimer::timeout, this, [&] { seenByTimer.append(rows.size()); });
    timer.start(0);
    AddQueue queue;
    QSignalSpy idle(&queue, &AddQueue::idle);
    queue.add(std::move(add));
    QTRY_COMPARE_WITH_TIMEOUT(idle.size(), 1, 20000);
    QCOMPARE(rows.size(), total);
    QCOMPARE(rows.last(), QString::number(total - 1));
    QVERIFY2(std::any_of(seenByTimer.begin(), seenByTimer.end(),
                         [&](qsizetype seen) { return seen > 0 && seen < total; }),
             "no turn of the event loop while the rows went in");
}

QTEST_MAIN(TestFolderRoutines)
#include "tst_folderroutines.moc"
