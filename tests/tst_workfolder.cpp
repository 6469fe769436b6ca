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
        if (planted == QLatin1String("open")) {
            QVERIFY(::chmod(QFile::encodeName(own).constData(), 0777) == 0);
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

QTEST_GUILESS_MAIN(TestWorkFolder)
#include "tst_workfolder.moc"
