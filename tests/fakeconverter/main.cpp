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
#include <QVariant>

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

int envInt(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

// Writes `bytes` to the file a variable names, when it names one: a path, or an inherited
// "fd:<n>".
void writeNamed(const char *variable, const QByteArray &bytes, bool replace)
{
    const QByteArray name = qgetenv(variable);
    QFile file(QFile::decodeName(name));
    if (name.startsWith("fd:")) {
        const int fd = name.mid(3).toInt();
        if ((replace && ::ftruncate(fd, 0) != 0) ||
            !file.open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::DontCloseHandle))
            return;
    } else if (name.isEmpty() || !file.open(QIODevice::WriteOnly |
                                            (replace ? QIODevice::Truncate : QIODevice::Append))) {
        return;
    }
    file.write(bytes);
}

// 0 when the call gave a descriptor (closed again), else its error number.
int outcome(long fd)
{
    if (fd < 0)
        return errno;
    ::close(int(fd));
    return 0;
}

// 0 when a socket of the address's family connects to it, else the error number.
template <typename Address> int tryConnect(const Address &address)
{
    const auto *named = reinterpret_cast<const sockaddr *>(&address);
    const int fd = ::socket(named->sa_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool failed = fd < 0 || ::connect(fd, named, sizeof address) != 0;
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
    if (!qgetenv("FAKECONVERTER_IGNORE_TERM").isEmpty())
        std::signal(SIGTERM, SIG_IGN);

    writeNamed("FAKECONVERTER_PIDFILE", QByteArray::number(qint64(::getpid())), true);

    if (!qgetenv("FAKECONVERTER_CHILD_PIDFILE").isEmpty()) {
        const pid_t child = ::fork();
        if (child == 0) {
            if (!qgetenv("FAKECONVERTER_CHILD_IGNORE_TERM").isEmpty())
                std::signal(SIGTERM, SIG_IGN);
            for (int i = 0; i < 300; ++i)
                ::usleep(100000);
            ::_exit(0);
        }
        if (child > 0)
            writeNamed("FAKECONVERTER_CHILD_PIDFILE", QByteArray::number(qint64(child)), true);
    }

    char **const last = argv + std::max(argc - 1, 1);
    char **const input =
        std::find_if(argv + 1, last, [](const char *arg) { return qstrcmp(arg, "-i") == 0; });
    const bool hasInput = input != last;
    const QByteArray source = hasInput ? QByteArray(input[1]) : QByteArray();
    // Read before the call is logged: a test that swaps the source once it sees the call swaps
    // it after this.
    struct stat sourceInfo {};
    const int sourceFd = hasInput ? ::open(source.constData(), O_RDONLY | O_CLOEXEC) : -1;
    const bool sourceRead = sourceFd >= 0 && ::fstat(sourceFd, &sourceInfo) == 0;
    if (sourceFd >= 0)
        ::close(sourceFd);

    QByteArray record = QByteArray::number(argc) + '\n';
    for (int i = 0; i < argc; ++i)
        record += QByteArray::number(qstrlen(argv[i])) + ':' + argv[i] + '\n';
    writeNamed("FAKECONVERTER_LOG", record, false);

    if (!qgetenv("FAKECONVERTER_READ_STDIN").isEmpty()) {
        char buffer[4096];
        while (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
        }
    }

    const QByteArray noise(std::max(envInt("FAKECONVERTER_NOISE", 0), 0), 'n');
    const QByteArray said = noise + qgetenv("FAKECONVERTER_STDERR").replace("%s", source);
    std::fwrite(noise.constData(), 1, size_t(noise.size()), stdout);
    std::fflush(stdout);
    std::fwrite(said.constData(), 1, size_t(said.size()), stderr);
    std::fflush(stderr);

    if (const QByteArray failFor = qgetenv("FAKECONVERTER_FAIL_FOR");
        !failFor.isEmpty() && source.contains(failFor))
        return 1;
    if (hasInput && !sourceRead)
        return 1;

    QByteArray report;
    // An error number, or a list.
    auto tell = [&report](const char *what, const QVariant &outcome) {
        report += QByteArray(what) + ' ' + outcome.toByteArray() + '\n';
    };
    if (const QByteArray path = qgetenv("FAKECONVERTER_TRY_READ"); !path.isEmpty())
        tell("read", outcome(::open(path.constData(), O_RDONLY | O_CLOEXEC)));
    if (const QByteArray path = qgetenv("FAKECONVERTER_TRY_WRITE"); !path.isEmpty())
        tell("write", outcome(::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600)));
    if (const int port = envInt("FAKECONVERTER_TRY_CONNECT", 0); port > 0) {
        const sockaddr_in address{AF_INET, htons(uint16_t(port)), {htonl(INADDR_LOOPBACK)}, {}};
        tell("connect", tryConnect(address));
    }
    if (const QByteArray path = qgetenv("FAKECONVERTER_TRY_CONNECT_UNIX"); !path.isEmpty()) {
        sockaddr_un address{AF_UNIX, {}};
        qstrncpy(address.sun_path, path.constData(), sizeof address.sun_path);
        tell("unix", tryConnect(address));
    }
    if (!qgetenv("FAKECONVERTER_TRY_IO_URING").isEmpty()) {
        unsigned char params[120] = {}; // struct io_uring_params, all defaults
        tell("io_uring", outcome(::syscall(SYS_io_uring_setup, 1, params)));
    }
    if (hasInput && !qgetenv("FAKECONVERTER_AWAIT_SWAP").isEmpty())
        tell("swapped", readSwappedSource(source, sourceInfo));
    if (!qgetenv("FAKECONVERTER_LIST_DESCRIPTORS").isEmpty())
        tell("descriptors", heldDescriptors());
    if (const QByteArray names = qgetenv("FAKECONVERTER_LIST_ENVIRONMENT"); !names.isEmpty())
        tell("environment", variablesHeld(names));
#ifdef FAKECONVERTER_WITH_CODEC
    if (!qgetenv("FAKECONVERTER_TRY_LIBRARY").isEmpty())
        tell("library", fakecodec_open());
#endif

    writeNamed("FAKECONVERTER_REPORT", report, false);
    // Closed before the sleep: the output is whole while the converter sleeps.
    if (const int bytes = envInt("FAKECONVERTER_BYTES", 1024); bytes >= 0 && argc > 1) {
        QFile out(QFile::decodeName(argv[argc - 1]));
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            out.write(report + QByteArray(bytes, 'm'));
    }

    const QByteArray sleepFor = qgetenv("FAKECONVERTER_SLEEP_FOR");
    if (const int sleepMs = envInt("FAKECONVERTER_SLEEP_MS", 0);
        sleepMs > 0 && (sleepFor.isEmpty() || source.contains(sleepFor)))
        QThread::msleep(static_cast<unsigned long>(sleepMs));

    if (!qgetenv("FAKECONVERTER_CRASH").isEmpty())
        std::abort();
    return envInt("FAKECONVERTER_EXIT", 0);
}
