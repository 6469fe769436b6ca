/*
 * Tests the work-folder code: how tempFolder picks a base from an environment, how privateFolder
 * makes or reuses an owner-only per-user folder in that base, how RunFolder gives each instance a
 * folder of its own that goes when the object is destroyed, and how reclaimLeftovers clears what
 * ended instances left. Several cases start the workareaholder program as a second instance. It
 * prints its RunFolder path and keeps the folder until its standard input closes, or it is killed
 * to leave the folder behind. Files and symlinks planted in a second temporary folder check that
 * links are never followed and nothing outside the base is removed.
 */
#include "convert/workfolder.h"
#include "testenv.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <ctime>
#include <fcntl.h>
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
    void leftoversOfEndedInstancesAreReclaimed_data();
    void leftoversOfEndedInstancesAreReclaimed();
    void leftoversBeyondRunFolders_data();
    void leftoversBeyondRunFolders();
};

namespace {

// Uses lstat rather than stat, so a symlink reports its own mode and S_ISDIR fails for a link to a
// folder. A missing path gives 0, which fails both the directory check and the permission check.
mode_t modeOf(const QString &path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode;
}

// Name the tests expect for the per-user private folder: the prefix followed by the effective uid.
// For example, uid 1000 gives "quenlide-1000".
QString ownName()
{
    return QStringLiteral("quenlide-") + QString::number(::geteuid());
}

} // namespace

void TestWorkFolder::base_data()
{
    // Each entry is split at its first '=' in base(), so a value may itself contain '='.
    QTest::addColumn<QStringList>("variables"); // name=value pairs
    QTest::addColumn<QString>("expected");
    const QString system = QDir::tempPath();
    // The PATH entry shows that unrelated variables are ignored while "temp" is picked up.
    QTest::newRow("temp") << QStringList{"temp=/work/t", "PATH=/bin"} << "/work/t";
    QTest::newRow("TEMP") << QStringList{"TEMP=/a b/c"} << "/a b/c";
    QTest::newRow("Temp") << QStringList{"Temp=/x"} << "/x";
    // An empty value counts as unset, so the result falls back to QDir::tempPath(), as it does
    // when only names such as TMP or TEMPDIR are set.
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
    QCOMPARE(tempFolder(environment), expected);
}

void TestWorkFolder::privateFolderIsMadeOwnerOnly()
{
    QTemporaryDir base;
    const QString expected = base.filePath(ownName());
    // privateFolder must return base/ownName() and leave a real directory there with permissions
    // 0700.
    QCOMPARE(privateFolder(base.path()), expected);
    QVERIFY(S_ISDIR(modeOf(expected)));
    // Masking with 0777 drops the file-type bits, so only the permission bits are compared.
    QCOMPARE(modeOf(expected) & 0777, mode_t(0700));
    // Made once, then reused; a trailing "/" on the base changes nothing.
    QVERIFY(writeFile(expected + QStringLiteral("/kept"), "x"));
    // A second call returns the same path without recreating or emptying the folder, which the
    // surviving "kept" file shows.
    QCOMPARE(privateFolder(base.path() + QLatin1Char('/')), expected);
    QVERIFY(QFileInfo::exists(expected + QStringLiteral("/kept")));
    // A base that is missing gives nothing.
    QCOMPARE(privateFolder(base.filePath(QStringLiteral("gone"))), QString());
    // RunFolder on a missing base ends up with an empty path rather than creating the base.
    QCOMPARE(RunFolder(base.filePath(QStringLiteral("gone"))).path(), QString());
}

void TestWorkFolder::untrustworthyFolderIsNotUsed_data()
{
    // Names what is placed at the private folder's name before privateFolder runs; every row must
    // make privateFolder refuse it.
    QTest::addColumn<QString>("planted");
    QTest::newRow("link to a folder") << "link";
    QTest::newRow("file") << "file";
    QTest::newRow("open to others") << "open";
    // Others could list the work files and read what is being converted.
    QTest::newRow("readable by others") << "readable";
    // Needs root to hand the folder to another user, so the test body skips this row otherwise.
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
            // 0777 lets others write into the folder and 0755 lets them list and read it; both
            // must be refused even though the folder is a real directory owned by this user.
            const mode_t mode = planted == QLatin1String("open") ? 0777 : 0755;
            QVERIFY(::chmod(QFile::encodeName(own).constData(), mode) == 0);
        } else {
            if (::geteuid() != 0)
                QSKIP("giving a folder to another user needs root");
            // Owner-only mode but another uid and gid, so only the ownership differs from a folder
            // privateFolder would accept.
            QVERIFY(::chown(QFile::encodeName(own).constData(), 65534, 65534) == 0);
            QVERIFY(::chmod(QFile::encodeName(own).constData(), 0700) == 0);
        }
    }
    // privateFolder returns empty rather than using or repairing what was planted.
    QCOMPARE(privateFolder(base.path()), QString());
    // A folder of the instance's own instead, in the same base.
    auto area = std::make_unique<RunFolder>(base.path());
    // With the private folder refused, RunFolder falls back to a "quenlide-" prefixed folder
    // directly in the base, distinct from the planted name and owner-only.
    const QString folder = area->path();
    QVERIFY(!folder.isEmpty());
    QVERIFY(folder != own);
    QCOMPARE(QFileInfo(folder).absolutePath(), base.path());
    QVERIFY(QFileInfo(folder).fileName().startsWith(QStringLiteral("quenlide-")));
    QVERIFY(S_ISDIR(modeOf(folder)));
    QCOMPARE(modeOf(folder) & 0777, mode_t(0700));
    QVERIFY(writeFile(folder + QStringLiteral("/tvorin55555555.mp4"), "done"));
    // The work file written into the fallback must not appear in the link's target, which shows
    // the link was not entered.
    QVERIFY(QDir(elsewhere.path()).isEmpty());
    // Each instance gets a folder of its own, removed when its owner ends.
    const RunFolder again(base.path());
    QVERIFY(!again.path().isEmpty());
    // Two RunFolders in the same process and base still get distinct paths.
    QVERIFY(again.path() != folder);
    // Destroying the RunFolder removes its folder together with the work file written into it.
    area.reset();
    QVERIFY(!QFileInfo::exists(folder));
}

void TestWorkFolder::leftoversOfEndedInstancesAreReclaimed_data()
{
    // Each row pairs what is left with whether reclaimLeftovers should delete it. Rows cover a
    // live or dead holder, an old lock, same-process folders, lock-less folders whose maker lives
    // or has ended, an empty lock and a planted link.
    QTest::addColumn<QString>("left"); // what the other instance left in the private folder
    QTest::addColumn<bool>("reclaimed");
    QTest::newRow("killed instance") << "killed" << true;
    QTest::newRow("running instance") << "running" << false;
    QTest::newRow("running instance, lock an hour old") << "running, old lock" << false;
    QTest::newRow("running instance in this process") << "running here" << false;
    QTest::newRow("no lock yet, maker runs") << "being made" << false;
    QTest::newRow("no lock, maker ended") << "no lock" << true;
    QTest::newRow("empty lock, maker ended") << "empty lock" << true;
    QTest::newRow("planted link") << "link" << false;
}

void TestWorkFolder::leftoversOfEndedInstancesAreReclaimed()
{
    QFETCH(QString, left);
    QFETCH(bool, reclaimed);
    QTemporaryDir base;
    QTemporaryDir elsewhere;
    // Creates the private folder first, so candidates can be made inside it.
    const QString own = privateFolder(base.path());
    const QString precious = elsewhere.filePath(QStringLiteral("precious"));
    QVERIFY(writeFile(precious, "keep me"));
    // A decoy lock: a planted link to this folder would appear to have a lock inside.
    QVERIFY(writeFile(elsewhere.filePath(QStringLiteral("lock")), ""));

    QProcess holder; // another instance, in a process of its own
    std::unique_ptr<RunFolder> here;
    QString candidate;
    if (left.startsWith(QLatin1String("killed")) || left.startsWith(QLatin1String("running,")) ||
        left == QLatin1String("running")) {
        // workareaholder prints its folder path on one line and then blocks reading stdin; the
        // wait allows up to 10 s for that line.
        holder.start(testBinaryDir() + QStringLiteral("/workareaholder"), {base.path()});
        QVERIFY(holder.waitForReadyRead(10000));
        candidate = QFile::decodeName(holder.readLine().trimmed());
        if (left == QLatin1String("killed")) {
            // Killing leaves the folder and its lock behind as a crash would, so this row expects
            // it reclaimed.
            holder.kill();
            QVERIFY(holder.waitForFinished());
        } else if (left.endsWith(QLatin1String("old lock"))) {
            QFile lock(candidate + QStringLiteral("/lock"));
            QVERIFY(lock.open(QIODevice::ReadWrite));
            // Backdating the lock by an hour checks that lock age alone does not make a live
            // instance's folder reclaimable.
            QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                     QFileDevice::FileModificationTime));
        }
    } else if (left == QLatin1String("running here")) {
        here = std::make_unique<RunFolder>(base.path());
        candidate = here->path();
    } else if (left == QLatin1String("link")) {
        candidate = own + QStringLiteral("/run-1-link");
        QVERIFY(QFile::link(elsewhere.path(), candidate));
    } else {
        // Made by hand, between the folder and its lock: by this process, or by one now gone.
        qint64 maker = QCoreApplication::applicationPid();
        if (left != QLatin1String("being made")) {
            QProcess ended;
            // Runs "true" to completion to get the pid of a process that has ended, which then
            // names the folder's maker.
            ended.start(QStringLiteral("true"));
            QVERIFY(ended.waitForStarted());
            maker = ended.processId();
            QVERIFY(ended.waitForFinished());
        }
        // Folder names follow run-<pid>-<suffix>; for example, pid 4321 gives "run-4321-abcdef".
        candidate = own + QStringLiteral("/run-%1-abcdef").arg(maker);
        QVERIFY(QDir().mkdir(candidate));
        if (left == QLatin1String("empty lock"))
            QVERIFY(writeFile(candidate + QStringLiteral("/lock"), ""));
    }
    QCOMPARE(QFileInfo(candidate).absolutePath(), own);
    const QString work = candidate + QStringLiteral("/tvorin22222222.mp4");
    if (left != QLatin1String("link")) {
        QVERIFY(writeFile(work, "work"));
        // Links to a file and a folder outside; reclaiming must remove the links themselves, never
        // their targets.
        QVERIFY(QFile::link(precious, candidate + QStringLiteral("/tvorin33333333.mp4")));
        QVERIFY(QFile::link(elsewhere.path(), candidate + QStringLiteral("/sub")));
    }

    // The next instance's folder, and the reclaim the run starts beside it.
    auto next = std::make_unique<RunFolder>(base.path());
    // Runs while `next` is alive, so the reclaim must also pass over the current process's fresh
    // folder.
    reclaimLeftovers(base.path());
    const QString nextFolder = next->path();
    QCOMPARE(QFileInfo(nextFolder).absolutePath(), own);
    QVERIFY(QFileInfo(nextFolder)
                .fileName()
                .startsWith(QStringLiteral("run-%1-").arg(QCoreApplication::applicationPid())));
    QCOMPARE(modeOf(nextFolder) & 0777, mode_t(0700));
    // exists() follows links and is false for a dangling one, so isSymLink also counts a link that
    // is still there.
    QCOMPARE(QFileInfo(candidate).exists() || QFileInfo(candidate).isSymLink(), !reclaimed);
    if (!reclaimed && left != QLatin1String("link"))
        QVERIFY(QFileInfo::exists(work));
    // Links were neither followed nor was anything reached through them removed.
    QCOMPARE(contents(precious), QByteArray("keep me"));
    // elsewhere must still hold exactly its two files, the decoy lock included.
    QCOMPARE(QDir(elsewhere.path()).entryList(QDir::Files), QStringList({"lock", "precious"}));

    // Each instance removes its own folder when it ends in order.
    QVERIFY(writeFile(nextFolder + QStringLiteral("/tvorin44444444.mp4"), "done"));
    next.reset();
    QVERIFY(!QFileInfo::exists(nextFolder));
    // Only the running rows still have a holder. Closing its stdin makes read() return 0, so it
    // exits normally and its RunFolder removes the candidate.
    if (holder.state() == QProcess::Running) {
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished());
        QVERIFY(!QFileInfo::exists(candidate));
    }
}

void TestWorkFolder::leftoversBeyondRunFolders_data()
{
    // Rows cover fallback folders beside a planted link, a folder whose pid went to a newer
    // process, and leftovers with no owner named. They also cover a name shaped like another
    // user's private folder.
    QTest::addColumn<QString>("left");
    QTest::addColumn<bool>("reclaimed");
    QTest::newRow("fallback folder of a killed instance") << "killed fallback" << true;
    QTest::newRow("fallback folder of a running instance") << "running fallback" << false;
    QTest::newRow("no lock, its number given to a later process") << "reused" << true;
    QTest::newRow("earlier versions' leftovers") << "earlier" << true;
    QTest::newRow("earlier versions' leftovers, an instance runs") << "earlier, running" << false;
    QTest::newRow("a private folder's name") << "private name" << false;
}

void TestWorkFolder::leftoversBeyondRunFolders()
{
    QFETCH(QString, left);
    QFETCH(bool, reclaimed);
    QTemporaryDir base;
    QTemporaryDir elsewhere;
    QTemporaryDir programs;
    // Instances are told by the name the system lists them under: one no other test shares.
    const QString program =
        QStringLiteral("qt%1").arg(QRandomGenerator::global()->bounded(100000000));
    const QString own = base.filePath(ownName());
    const QString precious = elsewhere.filePath(QStringLiteral("precious"));
    QVERIFY(writeFile(precious, "keep me"));
    QProcess other; // another instance, or a program that took a dead instance's number
    // Kills and reaps `other` on every way out of the test, including early returns from failed
    // checks.
    const auto noOrphan = qScopeGuard([&] {
        other.kill();
        other.waitForFinished();
    });
    const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
    QStringList candidates;
    if (left.endsWith(QLatin1String("fallback"))) {
        // With a link planted for the private folder, instances fall back to folders beside it;
        // what the link leads to is never entered, though it looks reclaimable.
        QVERIFY(QFile::link(elsewhere.path(), own));
        QVERIFY(writeFile(elsewhere.filePath(QStringLiteral("tvorin11111111.mp4")), "keep"));
        QVERIFY(QDir().mkdir(elsewhere.filePath(QStringLiteral("run-0-abcdef"))));
        other.start(testBinaryDir() + QStringLiteral("/workareaholder"), {base.path()});
        QVERIFY(other.waitForReadyRead(10000));
        candidates << QFile::decodeName(other.readLine().trimmed());
        QCOMPARE(QFileInfo(candidates[0]).absolutePath(), base.path());
        QVERIFY(QFileInfo(candidates[0]).fileName().startsWith(QStringLiteral("quenlide-run-")));
        if (left.startsWith(QLatin1String("killed"))) {
            other.kill();
            QVERIFY(other.waitForFinished());
        }
    } else if (left == QLatin1String("reused")) {
        // Made a minute ago by a process whose number went to one that started only now.
        other.start(sleep, {QStringLiteral("30")});
        QVERIFY(other.waitForStarted());
        candidates << privateFolder(base.path()) +
                          QStringLiteral("/run-%1-abcdef").arg(other.processId());
        QVERIFY(QDir().mkdir(candidates[0]));
    } else if (left.startsWith(QLatin1String("earlier"))) {
        // Work files loose in the private folder, a folder being made, a fallback folder with
        // no lock: nothing names their owner.
        const QString folder = privateFolder(base.path());
        // A loose work file, a "new-" folder and a lock-less fallback folder, none naming an owner
        // by pid.
        candidates << folder + QStringLiteral("/tvorin12345678.mp4")
                   << folder + QStringLiteral("/new-abcdef")
                   << base.filePath(QStringLiteral("quenlide-Ab12Cd"));
        QVERIFY(writeFile(candidates[0], "work"));
        QVERIFY(QDir().mkdir(candidates[1]));
        QVERIFY(QDir().mkdir(candidates[2]));
        if (left.endsWith(QLatin1String("running"))) {
            const QString named = programs.filePath(program);
            // Running sleep through a link named `program` makes the process appear under that
            // name, so reclaimLeftovers sees an instance running.
            QVERIFY(QFile::link(sleep, named));
            other.start(named, {QStringLiteral("30")});
            QVERIFY(other.waitForStarted());
        }
    } else {
        // A prefix followed by digits, shaped like another user's private folder.
        candidates << base.filePath(QStringLiteral("quenlide-424242"));
        QVERIFY(QDir().mkdir(candidates[0]));
    }
    for (const QString &candidate : std::as_const(candidates)) {
        // Only directory candidates get the work file and links; the loose work file stays a plain
        // file.
        if (QFileInfo(candidate).isDir()) {
            QVERIFY(writeFile(candidate + QStringLiteral("/tvorin22222222.mp4"), "work"));
            QVERIFY(QFile::link(precious, candidate + QStringLiteral("/tvorin33333333.mp4")));
            QVERIFY(QFile::link(elsewhere.path(), candidate + QStringLiteral("/sub")));
        }
    }
    if (left == QLatin1String("reused")) {
        // Runs after the loop above, because writing into the folder would reset its modification
        // time. A folder a minute older than the process now holding that pid is expected to be
        // treated as a dead maker's.
        const timespec aMinuteAgo{::time(nullptr) - 60, 0};
        const timespec times[2] = {aMinuteAgo, aMinuteAgo};
        QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(candidates[0]).constData(), times, 0) == 0);
    }
    const QStringList elsewhereBefore = names(elsewhere.path());

    reclaimLeftovers(base.path(), program);
    for (const QString &candidate : std::as_const(candidates))
        QVERIFY2(QFileInfo::exists(candidate) != reclaimed, qPrintable(candidate));
    QCOMPARE(names(elsewhere.path()), elsewhereBefore);
    QCOMPARE(contents(precious), QByteArray("keep me"));
}

QTEST_GUILESS_MAIN(TestWorkFolder)
#include "tst_workfolder.moc"
