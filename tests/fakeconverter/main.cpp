// Stands in for ffmpeg in the tests. It behaves as the environment tells it:
//   FAKECONVERTER_LOG       append this call's argv (program first) to that file: a line with
//                           the count, then per entry its byte length, ":", the bytes and "\n"
// Like the real converter it fails (exit 1, nothing written) when the "-i" source cannot be
// read. Files named by the environment may be "fd:<n>", a descriptor it inherits: a confined
// converter could not open them by name.
//   FAKECONVERTER_PIDFILE   write the process id to that file first
//   FAKECONVERTER_FAIL_FOR  exit 1 without writing when the source (after "-i") contains it
//   FAKECONVERTER_BYTES     bytes written to the last argument (default 1024; -1 writes nothing)
//   FAKECONVERTER_SLEEP_MS  sleep after writing, before exiting
//   FAKECONVERTER_SLEEP_FOR only sleep when the source (after "-i") contains it
//   FAKECONVERTER_CHILD_PIDFILE  start a child that sleeps 30 s, as a wrapper's converter
//                           would run; the child's process id goes to that file
//   FAKECONVERTER_NOISE     bytes written to standard output and to standard error each
//   FAKECONVERTER_STDERR    written to standard error in one piece, "%s" replaced by the source
//   FAKECONVERTER_READ_STDIN  read standard input to its end first
//   FAKECONVERTER_IGNORE_TERM ignore the terminate signal
//   FAKECONVERTER_CHILD_IGNORE_TERM  the child alone ignores it
//   FAKECONVERTER_CRASH     abort after writing (and after the sleep)
//   FAKECONVERTER_EXIT      exit code (default 0)
// What an attacker would make it try; each outcome goes into the output as "<what> <errno>\n"
// (0 when it succeeded), ahead of the bytes, and is appended to FAKECONVERTER_REPORT when set:
//   FAKECONVERTER_TRY_READ  open that file for reading ("read")
//   FAKECONVERTER_TRY_WRITE create that file ("write")
//   FAKECONVERTER_TRY_CONNECT  connect to that TCP port on 127.0.0.1 ("connect")
//   FAKECONVERTER_TRY_CONNECT_UNIX  connect to the unix socket at that path ("unix")
//   FAKECONVERTER_TRY_IO_URING  set up an io_uring, which could make sockets unseen ("io_uring")
//   FAKECONVERTER_AWAIT_SWAP  wait (up to 10 s) until another file is put in the source's
//                           place, then open that one for reading ("swapped")
// What it was handed, reported as "<what> <list>\n" in the same way:
//   FAKECONVERTER_LIST_DESCRIPTORS  the descriptors it holds, but for those its variables name
//                           as "fd:<n>" ("descriptors 0,1,2")
//   FAKECONVERTER_LIST_ENVIRONMENT  those of the variables named there ("A,B") that it has
//                           ("environment A", "environment -" for none)
// Built as fakeconverter_tree, it needs a library of its own (fakecodec), as a converter built
// into a folder tree of its own does:
//   FAKECONVERTER_TRY_LIBRARY  call into that library ("library 0")
#include <QByteArray>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

QByteArray env(const char *name)
{
    return qgetenv(name);
}

int envInt(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

// Opens the file a variable names for writing: a path, or an inherited "fd:<n>".
bool openNamed(QFile &file, const QByteArray &name, bool replace)
{
    if (name.startsWith("fd:")) {
        const int fd = name.mid(3).toInt();
        if (replace && ::ftruncate(fd, 0) != 0)
            return false;
        return file.open(fd, QIODevice::WriteOnly | QIODevice::Append,
                         QFileDevice::DontCloseHandle);
    }
    return file.open(QIODevice::WriteOnly | (replace ? QIODevice::Truncate : QIODevice::Append));
}

// 0 when the call gave a descriptor (closed again), else its error number.
int outcome(long fd)
{
    if (fd < 0)
        return errno;
    ::close(int(fd));
    return 0;
}

// 0 when a socket of `family` connects to `address`, else the error number.
int tryConnect(int family, const sockaddr *address, socklen_t length)
{
    const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool failed = fd < 0 || ::connect(fd, address, length) != 0;
    const int error = failed ? errno : 0;
    if (fd >= 0)
        ::close(fd);
    return error;
}

// Waits until the source's name leads to another file than `original`, then reads that one.
int readSwappedSource(const QByteArray &source, const struct stat &original)
{
    for (int i = 0; i < 1000; ++i) {
        struct stat now {};
        if (::stat(source.constData(), &now) == 0 &&
            (now.st_ino != original.st_ino || now.st_dev != original.st_dev))
            return outcome(::open(source.constData(), O_RDONLY | O_CLOEXEC));
        ::usleep(10000);
    }
    return ETIMEDOUT;
}

// The descriptors this process holds but for those its FAKECONVERTER_ variables hand it.
QByteArray heldDescriptors()
{
    QList<int> handed;
    for (char **entry = environ; *entry; ++entry) {
        const QByteArray variable(*entry);
        const qsizetype equals = variable.indexOf('=');
        if (variable.startsWith("FAKECONVERTER_") && variable.mid(equals + 1).startsWith("fd:"))
            handed.append(variable.mid(equals + 4).toInt());
    }
    DIR *folder = ::opendir("/proc/self/fd");
    if (!folder)
        return "unreadable";
    QList<int> held;
    while (const dirent *entry = ::readdir(folder)) {
        bool number = false;
        const int fd = QByteArray(entry->d_name).toInt(&number);
        if (number && fd != ::dirfd(folder) && !handed.contains(fd))
            held.append(fd);
    }
    ::closedir(folder);
    std::sort(held.begin(), held.end());
    QByteArrayList names;
    for (const int fd : held)
        names.append(QByteArray::number(fd));
    return names.join(',');
}

// Those of `names` ("A,B") that are set, in that order; "-" for none.
QByteArray variablesHeld(const QByteArray &names)
{
    QByteArrayList held;
    for (const QByteArray &name : names.split(',')) {
        if (qEnvironmentVariableIsSet(name.constData()))
            held.append(name);
    }
    return held.isEmpty() ? QByteArray("-") : held.join(',');
}

} // namespace

#ifdef FAKECONVERTER_WITH_CODEC
extern "C" int fakecodec_open();
#endif

int main(int argc, char *argv[])
{
    if (!env("FAKECONVERTER_IGNORE_TERM").isEmpty())
        std::signal(SIGTERM, SIG_IGN);

    if (const QByteArray pidFile = env("FAKECONVERTER_PIDFILE"); !pidFile.isEmpty()) {
        QFile file(QFile::decodeName(pidFile));
        if (openNamed(file, pidFile, true))
            file.write(QByteArray::number(qint64(::getpid())));
    }

    if (const QByteArray childFile = env("FAKECONVERTER_CHILD_PIDFILE"); !childFile.isEmpty()) {
        const pid_t child = ::fork();
        if (child == 0) {
            if (!env("FAKECONVERTER_CHILD_IGNORE_TERM").isEmpty())
                std::signal(SIGTERM, SIG_IGN);
            for (int i = 0; i < 300; ++i)
                ::usleep(100000);
            ::_exit(0);
        }
        QFile file(QFile::decodeName(childFile));
        if (child > 0 && openNamed(file, childFile, true))
            file.write(QByteArray::number(qint64(child)));
    }

    QByteArray source;
    bool hasInput = false;
    for (int i = 1; i + 1 < argc; ++i) {
        if (QByteArray(argv[i]) == "-i") {
            source = argv[i + 1];
            hasInput = true;
            break;
        }
    }
    // Read before the call is logged: a test that swaps the source once it sees the call swaps
    // it after this.
    struct stat sourceInfo {};
    bool sourceRead = false;
    if (hasInput) {
        const int fd = ::open(source.constData(), O_RDONLY | O_CLOEXEC);
        sourceRead = fd >= 0 && ::fstat(fd, &sourceInfo) == 0;
        if (fd >= 0)
            ::close(fd);
    }

    if (const QByteArray logFile = env("FAKECONVERTER_LOG"); !logFile.isEmpty()) {
        QByteArray record = QByteArray::number(argc) + '\n';
        for (int i = 0; i < argc; ++i) {
            const QByteArray arg(argv[i]);
            record += QByteArray::number(arg.size()) + ':' + arg + '\n';
        }
        QFile file(QFile::decodeName(logFile));
        if (openNamed(file, logFile, false))
            file.write(record);
    }

    if (!env("FAKECONVERTER_READ_STDIN").isEmpty()) {
        char buffer[4096];
        while (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
        }
    }

    if (const int noise = envInt("FAKECONVERTER_NOISE", 0); noise > 0) {
        const QByteArray text(noise, 'n');
        std::fwrite(text.constData(), 1, text.size(), stdout);
        std::fwrite(text.constData(), 1, text.size(), stderr);
        std::fflush(stdout);
        std::fflush(stderr);
    }

    if (QByteArray said = env("FAKECONVERTER_STDERR"); !said.isEmpty()) {
        said.replace("%s", source);
        std::fwrite(said.constData(), 1, size_t(said.size()), stderr);
        std::fflush(stderr);
    }

    if (const QByteArray failFor = env("FAKECONVERTER_FAIL_FOR");
        !failFor.isEmpty() && source.contains(failFor))
        return 1;
    if (hasInput && !sourceRead)
        return 1;

    QByteArray report;
    auto tell = [&report](const char *what, int error) {
        report += QByteArray(what) + ' ' + QByteArray::number(error) + '\n';
    };
    if (const QByteArray path = env("FAKECONVERTER_TRY_READ"); !path.isEmpty())
        tell("read", outcome(::open(path.constData(), O_RDONLY | O_CLOEXEC)));
    if (const QByteArray path = env("FAKECONVERTER_TRY_WRITE"); !path.isEmpty())
        tell("write", outcome(::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600)));
    if (const int port = envInt("FAKECONVERTER_TRY_CONNECT", 0); port > 0) {
        const sockaddr_in address{AF_INET, htons(uint16_t(port)), {htonl(INADDR_LOOPBACK)}, {}};
        tell("connect",
             tryConnect(AF_INET, reinterpret_cast<const sockaddr *>(&address), sizeof address));
    }
    if (const QByteArray path = env("FAKECONVERTER_TRY_CONNECT_UNIX"); !path.isEmpty()) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, path.constData(), sizeof address.sun_path);
        tell("unix",
             tryConnect(AF_UNIX, reinterpret_cast<const sockaddr *>(&address), sizeof address));
    }
    if (!env("FAKECONVERTER_TRY_IO_URING").isEmpty()) {
        unsigned char params[120] = {}; // struct io_uring_params, all defaults
        tell("io_uring", outcome(::syscall(SYS_io_uring_setup, 1, params)));
    }
    if (hasInput && !env("FAKECONVERTER_AWAIT_SWAP").isEmpty())
        tell("swapped", readSwappedSource(source, sourceInfo));
    auto list = [&report](const char *what, const QByteArray &items) {
        report += QByteArray(what) + ' ' + items + '\n';
    };
    if (!env("FAKECONVERTER_LIST_DESCRIPTORS").isEmpty())
        list("descriptors", heldDescriptors());
    if (const QByteArray names = env("FAKECONVERTER_LIST_ENVIRONMENT"); !names.isEmpty())
        list("environment", variablesHeld(names));
#ifdef FAKECONVERTER_WITH_CODEC
    if (!env("FAKECONVERTER_TRY_LIBRARY").isEmpty())
        tell("library", fakecodec_open());
#endif

    if (const QByteArray reportFile = env("FAKECONVERTER_REPORT"); !reportFile.isEmpty()) {
        QFile file(QFile::decodeName(reportFile));
        if (openNamed(file, reportFile, false))
            file.write(report);
    }

    const int bytes = envInt("FAKECONVERTER_BYTES", 1024);
    if (bytes >= 0 && argc > 1) {
        QFile out(QFile::decodeName(argv[argc - 1]));
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            out.write(report + QByteArray(bytes, 'm'));
            out.close();
        }
    }

    const QByteArray sleepFor = env("FAKECONVERTER_SLEEP_FOR");
    if (const int sleepMs = envInt("FAKECONVERTER_SLEEP_MS", 0);
        sleepMs > 0 && (sleepFor.isEmpty() || source.contains(sleepFor)))
        QThread::msleep(static_cast<unsigned long>(sleepMs));

    if (!env("FAKECONVERTER_CRASH").isEmpty())
        std::abort();
    return envInt("FAKECONVERTER_EXIT", 0);
}
