#include "convert/workfolder.h"
#include "testenv.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

class TestWorkFolder : public QObject {
    Q_OBJECT

private slots:
    void base_data();
    void base();
    void privateFolderIsMadeOwnerOnly();
    void untrustworthyFolderIsNotUsed_data();
    void untrustworthyFolderIsNotUsed();
    void missingBaseGivesNothing();
    void leftoversOfEndedInstancesAreReclaimed();
};

namespace {

mode_t modeOf(const QString &path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode;
}

QString ownName()
{
    return QStringLiteral("quenlide-") + QString::number(::geteuid());
}

} // namespace

void TestWorkFolder::base_data()
{
    QTest::addColumn<QStringList>("variables"); // name=value pairs
    QTest::addColumn<QString>("expected");
    const QString system = QDir::tempPath();
    QTest::newRow("temp") << QStringList{"temp=/work/t", "PATH=/bin"} << "/work/t";
    QTest::newRow("TEMP") << QStringList{"TEMP=/a b/c"} << "/a b/c";
    QTest::newRow("Temp") << QStringList{"Temp=/x"} << "/x";
    QTest::newRow("empty") << QStringList{"TEMP="} << system;
    QTest::newRow("unset") << QStringList{"TMP=/y", "TEMPDIR=/z"} << system;
}

void TestWorkFolder::base()
{
    QFETCH(QStringList, variables);
    QFETCH(QString, expected);
    QProcessEnvironment environment;
    for (const QString &pair : variables)
        environment.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    QCOMPARE(workFolderBase(environment), expected);
}

void TestWorkFolder::privateFolderIsMadeOwnerOnly()
{
    QTemporaryDir base;
    const QString expected = base.filePath(ownName());
    QCOMPARE(privateWorkFolder(base.path()), expected);
    QVERIFY(S_ISDIR(modeOf(expected)));
    QCOMPARE(modeOf(expected) & 0777, mode_t(0700));
    // Made once, then reused; a trailing "/" on the base changes nothing.
    QVERIFY(writeFile(expected + QStringLiteral("/kept"), "x"));
    QCOMPARE(privateWorkFolder(base.path() + QLatin1Char('/')), expected);
    QVERIFY(QFileInfo::exists(expected + QStringLiteral("/kept")));
}

void TestWorkFolder::untrustworthyFolderIsNotUsed_data()
{
    QTest::addColumn<QString>("planted");
    QTest::newRow("link to a folder") << "link";
    QTest::newRow("file") << "file";
    QTest::newRow("open to others") << "open";
    // Others could list the work files and read what is being converted.
    QTest::newRow("readable by others") << "readable";
    QTest::newRow("another owner") << "owner";
}

void TestWorkFolder::untrustworthyFolderIsNotUsed()
{
    QFETCH(QString, planted);
    QTemporaryDir base;
    QTemporaryDir elsewhere;
    const QString own = base.filePath(ownName());
    if (planted == QLatin1String("link")) {
        QVERIFY(QFile::link(elsewhere.path(), own));
    } else if (planted == QLatin1String("file")) {
        QVERIFY(writeFile(own, "x"));
    } else {
        QVERIFY(QDir().mkdir(own));
        if (planted != QLatin1String("owner")) {
            const mode_t mode = planted == QLatin1String("open") ? 0777 : 0755;
            QVERIFY(::chmod(QFile::encodeName(own).constData(), mode) == 0);
        } else {
            if (::geteuid() != 0)
                QSKIP("giving a folder to another user needs root");
            QVERIFY(::chown(QFile::encodeName(own).constData(), 65534, 65534) == 0);
            QVERIFY(::chmod(QFile::encodeName(own).constData(), 0700) == 0);
        }
    }
    const QString folder = privateWorkFolder(base.path());
    QVERIFY(!folder.isEmpty());
    QVERIFY(folder != own);
    QCOMPARE(QFileInfo(folder).absolutePath(), base.path());
    QVERIFY(QFileInfo(folder).fileName().startsWith(QStringLiteral("quenlide-")));
    QVERIFY(S_ISDIR(modeOf(folder)));
    QCOMPARE(modeOf(folder) & 0777, mode_t(0700));
    QVERIFY(QDir(elsewhere.path()).isEmpty());
    // Each such call gets a folder of its own.
    const QString again = privateWorkFolder(base.path());
    QVERIFY(!again.isEmpty());
    QVERIFY(again != folder);
}

void TestWorkFolder::missingBaseGivesNothing()
{
    QTemporaryDir base;
    QCOMPARE(privateWorkFolder(base.filePath(QStringLiteral("gone"))), QString());
}

void TestWorkFolder::leftoversOfEndedInstancesAreReclaimed()
{
    QTemporaryDir base;
    QTemporaryDir elsewhere;
    const QString own = privateWorkFolder(base.path());
    const QString precious = elsewhere.filePath(QStringLiteral("precious"));
    QVERIFY(writeFile(precious, "keep me"));
    QVERIFY(writeFile(elsewhere.filePath(QStringLiteral("lock")), ""));

    // A running instance: its lock is held (here by this process, through a lock file of its
    // own opening, as another process would hold it).
    auto live = std::make_unique<WorkArea>(base.path());
    const QString liveFolder = live->path();
    QCOMPARE(QFileInfo(liveFolder).absolutePath(), own);
    QVERIFY(QFileInfo(liveFolder).fileName().startsWith(QStringLiteral("run-%1-").arg(::getpid())));
    QCOMPARE(modeOf(liveFolder) & 0777, mode_t(0700));
    const QString liveFile = liveFolder + QStringLiteral("/tvorin11111111.mp4");
    QVERIFY(writeFile(liveFile, "live"));

    // An instance that ended without its clean-up: the lock file is there, nobody holds it.
    const QString dead = own + QStringLiteral("/run-1-dead");
    QVERIFY(writeFile(dead + QStringLiteral("/lock"), ""));
    QVERIFY(writeFile(dead + QStringLiteral("/tvorin22222222.mp4"), "partial"));
    QVERIFY(QFile::link(precious, dead + QStringLiteral("/tvorin33333333.mp4")));
    QVERIFY(QFile::link(elsewhere.path(), dead + QStringLiteral("/sub")));
    // A planted link that looks like an instance folder.
    QVERIFY(QFile::link(elsewhere.path(), own + QStringLiteral("/run-2-link")));

    auto second = std::make_unique<WorkArea>(base.path());
    QVERIFY(!second->path().isEmpty());
    QVERIFY(second->path() != liveFolder);
    QVERIFY(!QFileInfo::exists(dead + QStringLiteral("/tvorin22222222.mp4")));
    QVERIFY(!QFileInfo::exists(dead + QStringLiteral("/lock")));
    // Links were neither followed nor was anything reached through them removed.
    QVERIFY(QFileInfo(dead + QStringLiteral("/tvorin33333333.mp4")).isSymLink());
    QFile kept(precious);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("keep me"));
    QCOMPARE(QDir(elsewhere.path()).entryList(QDir::Files), QStringList({"lock", "precious"}));
    // The live instance's work is untouched, and stays so when the other instance ends.
    QVERIFY(QFileInfo::exists(liveFile));
    const QString secondFolder = second->path();
    QVERIFY(writeFile(secondFolder + QStringLiteral("/tvorin44444444.mp4"), "done"));
    second.reset();
    QVERIFY(!QFileInfo::exists(secondFolder));
    QVERIFY(QFileInfo::exists(liveFile));
    live.reset();
    QVERIFY(!QFileInfo::exists(liveFolder));

    // A fallback folder (the private one is a planted link) is removed when its owner ends.
    QTemporaryDir otherBase;
    QVERIFY(QFile::link(elsewhere.path(), otherBase.filePath(ownName())));
    auto fallback = std::make_unique<WorkArea>(otherBase.path());
    const QString fallbackFolder = fallback->path();
    QCOMPARE(QFileInfo(fallbackFolder).absolutePath(), otherBase.path());
    QVERIFY(writeFile(fallbackFolder + QStringLiteral("/tvorin55555555.mp4"), "done"));
    fallback.reset();
    QVERIFY(!QFileInfo::exists(fallbackFolder));
}

QTEST_GUILESS_MAIN(TestWorkFolder)
#include "tst_workfolder.moc"
