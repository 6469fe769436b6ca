// Stands in for ffmpeg in the tests. It behaves as the environment tells it:
//   FAKECONVERTER_LOG       append this call's argv (program first) to that file: a line with
//                           the count, then per entry its byte length, ":", the bytes and "\n"
// Like the real converter it fails (exit 1, nothing written) when the "-i" source is missing.
//   FAKECONVERTER_PIDFILE   write the process id to that file first
//   FAKECONVERTER_FAIL_FOR  exit 1 without writing when the source (after "-i") contains it
//   FAKECONVERTER_BYTES     bytes written to the last argument (default 1024; -1 writes nothing)
//   FAKECONVERTER_SLEEP_MS  sleep after writing, before exiting
//   FAKECONVERTER_SLEEP_FOR only sleep when the source (after "-i") contains it
//   FAKECONVERTER_CHILD_PIDFILE  start a child that sleeps 30 s, as a wrapper's converter
//                           would run; the child's process id goes to that file
//   FAKECONVERTER_NOISE     bytes written to standard output and to standard error each
//   FAKECONVERTER_READ_STDIN  read standard input to its end first
//   FAKECONVERTER_IGNORE_TERM ignore the terminate signal
//   FAKECONVERTER_CHILD_IGNORE_TERM  the child alone ignores it
//   FAKECONVERTER_CRASH     abort after writing (and after the sleep)
//   FAKECONVERTER_EXIT      exit code (default 0)
#include <QByteArray>
#include <QFile>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <cstdlib>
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

} // namespace

int main(int argc, char *argv[])
{
    if (!env("FAKECONVERTER_IGNORE_TERM").isEmpty())
        std::signal(SIGTERM, SIG_IGN);

    if (const QByteArray pidFile = env("FAKECONVERTER_PIDFILE"); !pidFile.isEmpty()) {
        QFile file(QFile::decodeName(pidFile));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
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
        if (child > 0 && file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(QByteArray::number(qint64(child)));
    }

    if (const QByteArray logFile = env("FAKECONVERTER_LOG"); !logFile.isEmpty()) {
        QByteArray record = QByteArray::number(argc) + '\n';
        for (int i = 0; i < argc; ++i) {
            const QByteArray arg(argv[i]);
            record += QByteArray::number(arg.size()) + ':' + arg + '\n';
        }
        QFile file(QFile::decodeName(logFile));
        if (file.open(QIODevice::WriteOnly | QIODevice::Append))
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

    QByteArray source;
    bool hasInput = false;
    for (int i = 1; i + 1 < argc; ++i) {
        if (QByteArray(argv[i]) == "-i") {
            source = argv[i + 1];
            hasInput = true;
            break;
        }
    }
    if (const QByteArray failFor = env("FAKECONVERTER_FAIL_FOR");
        !failFor.isEmpty() && source.contains(failFor))
        return 1;
    if (hasInput && !QFile::exists(QFile::decodeName(source)))
        return 1;

    const int bytes = envInt("FAKECONVERTER_BYTES", 1024);
    if (bytes >= 0 && argc > 1) {
        QFile out(QFile::decodeName(argv[argc - 1]));
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            out.write(QByteArray(bytes, 'm'));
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
