#include "results/resultsaver.h"
#include "settings/quenlideerror.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// When not 0, the next sync fails with this error number, as a failing disk would report it.
int g_syncFailure = 0;
// When set, the next sync writes a byte to g_syncReached and waits to be killed: a save held
// with its copy written but not yet in place.
bool g_holdNextSync = false;
int g_syncReached = -1;

// What is at the destination before the save: a copy of the user's file, or links to it.
enum class AtDestination { Nothing, UsersFile, Folder, Link, DanglingLink, HardLink };
// What keeps a save from succeeding.
enum Hindrance { SourceMissing = 1, ReadOnlyFile = 2, ReadOnlyFolder = 4, Stopped = 8 };
Q_DECLARE_FLAGS(Hindrances, Hindrance)
// How a full disk shows itself.
enum class DiskFault { FileSizeLimit, FullFileSystem, FailedFlush };

bool plant(AtDestination at, const QString &destination, const QString &usersFile)
{
    const QByteArray from = QFile::encodeName(usersFile);
    const QByteArray to = QFile::encodeName(destination);
    switch (at) {
    case AtDestination::Nothing:
        return true;
    case AtDestination::UsersFile:
        return QFile::copy(usersFile, destination) &&
               QFile::setPermissions(destination,
                                     QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    case AtDestination::Folder:
        return QDir().mkpath(destination + QStringLiteral("/inside"));
    case AtDestination::Link:
    case AtDestination::DanglingLink:
        return QFile::link(usersFile, destination);
    case AtDestination::HardLink:
        return ::link(from.constData(), to.constData()) == 0;
    }
    return false;
}

// What the save reports when it fails; nothing when it succeeds.
std::optional<QString> saveFailure(const QString &source, const QString &destination,
                                   const std::atomic<bool> *stop = nullptr)
{
    try {
        saveResultCopy(source, destination, stop);
    } catch (const QuenlideError &error) {
        return error.description();
    }
    return std::nullopt;
}

int permissions(const QString &path)
{
    struct stat entry {};
    return ::stat(QFile::encodeName(path).constData(), &entry) == 0 ? entry.st_mode & 0777 : -1;
}

int newFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}
} // namespace

Q_DECLARE_OPERATORS_FOR_FLAGS(Hindrances)
Q_DECLARE_METATYPE(AtDestination)
Q_DECLARE_METATYPE(Hindrances)
Q_DECLARE_METATYPE(DiskFault)

// Replaces the C library's fsync for the code linked into this test.
extern "C" int fsync(int fd)
{
    if (const int failure = std::exchange(g_syncFailure, 0)) {
        errno = failure;
        return -1;
    }
    if (g_holdNextSync && ::write(g_syncReached, "x", 1) == 1)
        ::pause();
    static const auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
    return real(fd);
}

class TestResultSaver : public QObject {
    Q_OBJECT

private slots:
    void folderTest_data();
    void folderTest();
    void copyOutcome_data();
    void copyOutcome();
    void fullDiskKeepsDestination_data();
    void fullDiskKeepsDestination();
    void partialCopiesOfEndedSaves_data();
    void partialCopiesOfEndedSaves();
    void sourceItselfIsNeverWritten_data();
    void sourceItselfIsNeverWritten();
};

void TestResultSaver::folderTest_data()
{
    QTest::addColumn<QString>("relative"); // "" for the empty text
    QTest::addColumn<bool>("exists");
    QTest::newRow("empty text") << "" << false;
    QTest::newRow("folder") << "out" << true;
    QTest::newRow("folder with /") << "out/" << true;
    QTest::newRow("folder with //") << "out//" << true;
    QTest::newRow("deleted folder") << "gone/" << false;
    QTest::newRow("file without /") << "file.txt" << true;
    QTest::newRow("file with /") << "file.txt/" << false;
    QTest::newRow("hidden file") << ".hidden" << false;
}

void TestResultSaver::folderTest()
{
    QFETCH(QString, relative);
    QFETCH(bool, exists);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("out")));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("file.txt")), "x"));
    QVERIFY(writeFile(dir.filePath(QStringLiteral(".hidden")), "x"));
    const QString text = relative.isEmpty() ? QString() : dir.path() + QLatin1Char('/') + relative;
    QCOMPARE(outputFolderExists(text), exists);
    QVERIFY(outputFolderExists(QStringLiteral("/")));
}

void TestResultSaver::copyOutcome_data()
{
    QTest::addColumn<AtDestination>("at");
    QTest::addColumn<QByteArray>("old"); // the user's file, at the destination or where links lead
    QTest::addColumn<Hindrances>("hindrances");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("saved");
    const auto saves = [](const char *name, AtDestination at, const QByteArray &old,
                          const QByteArray &data, Hindrances hindrances = {}) {
        QTest::newRow(name) << at << old << hindrances << data << true;
    };
    // Each failure is tried on the same result and, where there is one, the same user's file.
    const auto fails = [](const char *name, AtDestination at, Hindrances hindrances) {
        QTest::newRow(name) << at << QByteArray("the user's file") << hindrances
                            << QByteArray("new result") << false;
    };
    using enum AtDestination;
    saves("new file", Nothing, "", "result");
    saves("longer file replaced", UsersFile, QByteArray(5000, 'o'), "short");
    saves("several megabytes", UsersFile, "old", QByteArray(3 * 1024 * 1024 + 7, 'm'));
    saves("empty result", UsersFile, "old", "");
    saves("link to a file", Link, "the user's private file", "result");
    saves("dangling link", DanglingLink, "", "result");
    // No copy can be made beside it, so the file is written where it is.
    saves("writable file in a read-only folder", UsersFile, QByteArray(5000, 'o'), "short",
          ReadOnlyFolder);
    fails("destination is a folder", Folder, {});
    fails("source missing", UsersFile, SourceMissing);
    fails("read-only output folder", Nothing, ReadOnlyFolder);
    fails("read-only destination file", UsersFile, ReadOnlyFile);
    fails("stopped while copying", UsersFile, Stopped);
    // Where no copy can be made beside it, only a file that may be written in place is.
    fails("read-only file, read-only folder", UsersFile, ReadOnlyFile | ReadOnlyFolder);
    fails("link, read-only folder", Link, ReadOnlyFolder);
    fails("hard link, read-only folder", HardLink, ReadOnlyFolder);
    fails("stopped, read-only folder", UsersFile, Stopped | ReadOnlyFolder);
}

void TestResultSaver::copyOutcome()
{
    QFETCH(AtDestination, at);
    QFETCH(QByteArray, old);
    QFETCH(Hindrances, hindrances);
    QFETCH(QByteArray, data);
    QFETCH(bool, saved);
    // Root writes whatever the permissions say; a user of the program does not.
    asOrdinaryUser([&] {
        QTemporaryDir work;
        QTemporaryDir out;
        QTemporaryDir elsewhere;
        QString source = work.filePath(QStringLiteral("tvorin12345678.mp4"));
        QVERIFY(writeFile(source, data));
        // Copies that succeed go through a doubled separator, as the folder text "…/" plus "/"
        // plus the name gives it.
        const QString destination = out.path() + (saved ? "//" : "/") + QStringLiteral("clip.mp4");
        const QString usersFile = elsewhere.filePath(QStringLiteral(".profile"));
        if (at != AtDestination::DanglingLink)
            QVERIFY(writeFile(usersFile, old));
        QVERIFY(plant(at, destination, usersFile));
        if (hindrances & SourceMissing)
            source = work.filePath(QStringLiteral("gone.mp4"));
        if (hindrances & ReadOnlyFile)
            QVERIFY(QFile::setPermissions(destination, QFile::ReadOwner));
        if (hindrances & ReadOnlyFolder)
            QVERIFY(QFile::setPermissions(out.path(), QFile::ReadOwner | QFile::ExeOwner));

        // Once stopped, the copy goes no further than the chunk it is on.
        const std::atomic<bool> stop{hindrances.testFlag(Stopped)};
        const std::optional<QString> failure = saveFailure(source, destination, &stop);
        QFile::setPermissions(out.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (hindrances & ReadOnlyFile)
            QFile::setPermissions(destination, QFile::ReadOwner | QFile::WriteOwner);
        // What links led to is neither written nor created.
        if (at != AtDestination::DanglingLink)
            QCOMPARE(contents(usersFile), old);
        QCOMPARE(names(elsewhere.path()).size(), at == AtDestination::DanglingLink ? 0 : 1);
        QCOMPARE(names(out.path()), at == AtDestination::Nothing && !saved
                                        ? QStringList()
                                        : QStringList({"clip.mp4"}));
        if (!saved) {
            QVERIFY2(failure && !failure->isEmpty(), "the copy should have failed");
            if (at == AtDestination::Folder)
                QVERIFY(QFileInfo::exists(destination + QStringLiteral("/inside")));
            else if (at != AtDestination::Nothing)
                QCOMPARE(contents(destination), old);
            return;
        }
        QCOMPARE(failure.value_or(QStringLiteral("no failure")), QStringLiteral("no failure"));
        QCOMPARE(contents(destination), data);
        QCOMPARE(contents(source), data);
        QVERIFY(!QFileInfo(destination).isSymLink()); // the link itself is replaced
        // A replaced file keeps its permissions; anything else gets those of a new file.
        QCOMPARE(permissions(destination), at == AtDestination::UsersFile ? 0640 : newFileMode());
    });
}

void TestResultSaver::fullDiskKeepsDestination_data()
{
    QTest::addColumn<DiskFault>("fault");
    QTest::addColumn<QString>("cause"); // what the description must name
    QTest::addColumn<bool>("inPlace");  // the folder allows no new file
    // A file size limit makes writes fail the way a full disk does, for any user.
    QTest::newRow("file size limit") << DiskFault::FileSizeLimit << "File too large" << false;
    QTest::newRow("full file system") << DiskFault::FullFileSystem << "Disk full" << false;
    // Errors that show only when the data reaches the disk: network folders, a failing stick.
    QTest::newRow("final flush fails") << DiskFault::FailedFlush << "Device I/O error" << false;
    // Written in place, the file cannot be kept: the report says so.
    QTest::newRow("file size limit, written in place")
        << DiskFault::FileSizeLimit << "File too large" << true;
}

void TestResultSaver::fullDiskKeepsDestination()
{
    QFETCH(DiskFault, fault);
    QFETCH(QString, cause);
    QFETCH(bool, inPlace);
    const auto body = [&] {
        QTemporaryDir work;
        QTemporaryDir out;
        const QString source = work.filePath(QStringLiteral("tvorin22222222.mp4"));
        QVERIFY(writeFile(source, QByteArray(4 * 1024 * 1024, 'v')));
        const QString destination = out.filePath(QStringLiteral("clip.mp4"));
        const QByteArray mountPoint = QFile::encodeName(out.path());
        if (fault == DiskFault::FullFileSystem) {
            // A 64 KiB file system in a mount namespace of this process's own, gone when it ends.
            if (::unshare(CLONE_NEWNS) != 0 ||
                ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=64k") != 0)
                QSKIP("mounting a small file system needs root");
        }
        const auto unmount = qScopeGuard([&] {
            if (fault == DiskFault::FullFileSystem)
                ::umount2(mountPoint.constData(), MNT_DETACH);
        });
        QVERIFY(writeFile(destination, "the user's file"));
        if (inPlace)
            QVERIFY(QFile::setPermissions(out.path(), QFile::ReadOwner | QFile::ExeOwner));

        rlimit old{};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &old), 0);
        rlimit small = old;
        if (fault == DiskFault::FileSizeLimit)
            small.rlim_cur = 1024 * 1024;
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        if (fault == DiskFault::FailedFlush)
            g_syncFailure = EIO;
        const QString description = saveFailure(source, destination).value_or(QString());
        g_syncFailure = 0;
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        QFile::setPermissions(out.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        const QString expected = QStringLiteral("Cannot write %1: %2").arg(destination, cause);
        if (inPlace) {
            QVERIFY2(description.startsWith(expected) && description.contains("incomplete"),
                     qPrintable(description));
        } else {
            QCOMPARE(description, expected);
            QCOMPARE(contents(destination), QByteArray("the user's file"));
        }
        QCOMPARE(names(out.path()), QStringList({"clip.mp4"}));
    };
    // Root writes whatever the permissions say; a user of the program does not.
    if (inPlace)
        asOrdinaryUser(body);
    else
        body();
}

void TestResultSaver::partialCopiesOfEndedSaves_data()
{
    QTest::addColumn<bool>("killed"); // the writer, held before its copy is in place
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kept"); // of the name, in the partial copy's
    QTest::newRow("writer killed") << true << "first.mp4"
                                   << "first.mp4";
    QTest::newRow("writer still running") << false << "first.mp4"
                                          << "first.mp4";
    // 247 bytes; 150 of them would end inside the 37th face.
    const QString faces = QStringLiteral("a\u00e9") + QStringLiteral("\U0001F600").repeated(60);
    QTest::newRow("long name of many-byte characters")
        << true << faces + QStringLiteral(".mp4") << faces.left(2 + 2 * 36);
}

void TestResultSaver::partialCopiesOfEndedSaves()
{
    QFETCH(bool, killed);
    QFETCH(QString, name);
    QFETCH(QString, kept);
    QTemporaryDir work;
    QTemporaryDir out;
    const QString source = work.filePath(QStringLiteral("tvorin44444444.mp4"));
    QVERIFY(writeFile(source, "new result"));
    int reached[2];
    QCOMPARE(::pipe2(reached, O_CLOEXEC), 0);
    g_syncReached = reached[1];
    g_holdNextSync = true;
    pid_t child = ::fork();
    if (child == 0) {
        try {
            saveResultCopy(source, out.filePath(name));
        } catch (...) {
        }
        ::_exit(1);
    }
    g_holdNextSync = false;
    ::close(reached[1]);
    const auto end = [&] {
        ::kill(child, SIGKILL);
        ::waitpid(std::exchange(child, 0), nullptr, 0);
    };
    const auto cleanUp = qScopeGuard([&] {
        if (child > 0)
            end();
        ::close(reached[0]);
    });
    pollfd ready{reached[0], POLLIN, 0};
    char byte = 0;
    QVERIFY2(::poll(&ready, 1, 10000) == 1 && ::read(reached[0], &byte, 1) == 1,
             "the first save should have reached its sync");
    const QString partial = names(out.path()).value(0);
    QVERIFY2(partial.contains(QStringLiteral("-%1-").arg(child)), qPrintable(partial));
    QVERIFY2(partial.startsWith(u'.' + kept + QStringLiteral(".quenlide-")), qPrintable(partial));
    if (killed)
        end();
    // Everything else stays: names like it, such a copy of another machine, and a link and a
    // folder under names of the very same form.
    QString otherMachine = partial;
    otherMachine.replace(QRegularExpression("quenlide-.*-([0-9]+-)"), "quenlide-elsewhere-\\1");
    QString link = partial;
    link[link.size() - 6] = link.at(link.size() - 6) == u'a' ? u'b' : u'a';
    QString folder = link;
    folder[folder.size() - 7] = folder.at(folder.size() - 7) == u'a' ? u'b' : u'a';
    const QStringList files = {".profile", ".first.mp4.AbCdEfGh", partial.mid(1), partial + ".old",
                               otherMachine};
    for (const QString &name : files)
        QVERIFY(writeFile(out.filePath(name), "the user's"));
    QVERIFY(QFile::link(out.filePath(QStringLiteral(".profile")), out.filePath(link)));
    QVERIFY(QDir(out.path()).mkdir(folder));

    // What the next save into the folder does.
    removeAbandonedPartialCopies(out.path());
    saveResultCopy(source, out.filePath(QStringLiteral("second.mp4")));
    QStringList expected = files + QStringList({link, folder, "second.mp4"});
    if (!killed)
        expected << partial;
    expected.sort();
    QCOMPARE(names(out.path()), expected);
}

void TestResultSaver::sourceItselfIsNeverWritten_data()
{
    QTest::addColumn<QString>("name"); // of the destination, in the source's folder
    QTest::addColumn<AtDestination>("at");
    QTest::addColumn<bool>("refused");
    const QString sourceName = QStringLiteral("tvorin33333333.mp4");
    using enum AtDestination;
    QTest::newRow("same path") << sourceName << Nothing << true;
    QTest::newRow("same path, doubled separator") << u'/' + sourceName << Nothing << true;
    QTest::newRow("symbolic link to the source, replaced") << "clip.mp4" << Link << false;
    QTest::newRow("hard link to the source") << "clip.mp4" << HardLink << true;
    QTest::newRow("other file, same contents") << "clip.mp4" << UsersFile << false;
}

void TestResultSaver::sourceItselfIsNeverWritten()
{
    QFETCH(QString, name);
    QFETCH(AtDestination, at);
    QFETCH(bool, refused);
    QTemporaryDir work;
    const QString source = work.filePath(QStringLiteral("tvorin33333333.mp4"));
    QVERIFY(writeFile(source, "the only copy"));
    const QString destination = work.path() + u'/' + name;
    QVERIFY(plant(at, destination, source));

    const std::optional<QString> failure = saveFailure(source, destination);
    QCOMPARE(failure.has_value(), refused);
    QVERIFY(!failure || !failure->isEmpty());
    QCOMPARE(contents(source), QByteArray("the only copy"));
    QCOMPARE(contents(destination), QByteArray("the only copy"));
}

QTEST_GUILESS_MAIN(TestResultSaver)
#include "tst_resultsaver.moc"
