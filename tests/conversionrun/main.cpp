// The conversion core converting in a process of its own, for tests that end it from outside.
// Usage: conversionrun [--keep-on-term] [--pass-descriptor <n>]... <program folder> <source>...
// Converts the sources with the converter found for the program folder, as "Start Converting"
// does, and ends when the run is over (0), or at once on bad usage (2). Widgets play no part.
// Each descriptor passed (one this process inherited) is handed on to the converter. With
// --keep-on-term, SIGTERM stops the run and keeps its finished results, as the program does at
// the end of a session.
#include "convert/batchrun.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QStringListModel>
#include <QTimer>
#include <csignal>
#include <memory>
#include <random>
#include <sys/socket.h>
#include <unistd.h>

namespace {

class NoBoxes final : public MessageBoxes {
public:
    void open(const MessageRequest &, std::function<void(MessageAnswer)>) override {}
};

class Digits final : public RandomSource {
public:
    void seedFromTimeOfDay() override {}
    double next() override { return std::generate_canonical<double, 32>(m_engine); }

private:
    std::mt19937 m_engine{std::random_device{}()};
};

// Time stands still: nothing here shows the time left.
class Stillness final : public Clock {
public:
    qint64 monotonicMs() override { return 0; }
};

int s_wake[2] = {-1, -1};

extern "C" void onTerm(int)
{
    [[maybe_unused]] const ssize_t written = ::write(s_wake[0], "t", 1);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    const bool keepOnTerm = arguments.removeAll(QStringLiteral("--keep-on-term")) > 0;
    QList<int> passed;
    while (arguments.size() >= 2 && arguments.first() == QLatin1String("--pass-descriptor")) {
        passed.append(arguments[1].toInt());
        arguments.remove(0, 2);
    }
    if (arguments.size() < 2)
        return 2;
    QStringListModel sources(arguments.mid(1));
    NoBoxes boxes;
    Digits digits;
    Stillness clock;
    BatchRun run(&sources, boxes, digits, clock, arguments[0]);
    for (const int fd : passed)
        run.passDescriptorToConverter(fd);
    QObject::connect(&run, &BatchRun::finished, &app, &QCoreApplication::quit);
    std::unique_ptr<QSocketNotifier> term;
    if (keepOnTerm && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, s_wake) == 0) {
        term = std::make_unique<QSocketNotifier>(s_wake[1], QSocketNotifier::Read);
        QObject::connect(term.get(), &QSocketNotifier::activated, &run, [&run] {
            QObject::connect(&run, &BatchRun::stopped, &run, &BatchRun::keepFinishedResults);
            run.stop();
        });
        QObject::connect(&run, &BatchRun::workFilesDiscarded, &app, &QCoreApplication::quit);
        std::signal(SIGTERM, onTerm);
    }
    QTimer::singleShot(0, &run, &BatchRun::start);
    return QCoreApplication::exec();
}
