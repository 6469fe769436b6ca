// Times "Start Converting" on a long list: from the click to the hourglass, and the longest
// stretch the window's thread went without a turn until the first converter runs. Rounds
// alternate a list of the given length with a list of one row, the baseline.
//
// usage: bench_startlarge [rows (10000)] [rounds (5)]
// The sources are small files in a temporary folder; the converter is a script that waits, and
// each round is stopped once it has started.
#include "app/mainwindow.h"
#include "benchenv.h"
#include "convert/batchrun.h"
#include "inputlist/inputlist.h"
#include "platform/qtservices.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace {

class PrintedMessages final : public MessageBoxes {
public:
    void open(const MessageRequest &request, std::function<void(MessageAnswer)> answered) override
    {
        std::fprintf(stderr, "message: %s\n", qPrintable(request.text));
        if (answered)
            answered(MessageAnswer::Ok);
    }
};

struct Round {
    double hourglassMs = -1;
    double longestStallMs = 0;
};

// One start on `rows` rows of `sources`, stopped once its first converter runs.
Round startOnce(MainWindow &form, const QStringList &sources, int rows)
{
    InputList &list = form.inputList();
    list.clear();
    for (int i = 0; i < rows; ++i)
        list.AddInputFile(sources.at(i % sources.size()));

    Round round;
    QElapsedTimer sinceClick;
    qint64 lastTick = 0;
    QTimer meter;
    meter.setTimerType(Qt::PreciseTimer);
    meter.setInterval(1);
    QObject::connect(&meter, &QTimer::timeout, [&] {
        const qint64 now = sinceClick.nsecsElapsed();
        round.longestStallMs = std::max(round.longestStallMs, (now - lastTick) / 1e6);
        lastTick = now;
    });
    BatchRun &run = form.batchRun();
    QEventLoop untilRunning;
    const auto hourglass = QObject::connect(&run, &BatchRun::pointerChanged, [&](int value) {
        if (value == 11 && round.hourglassMs < 0)
            round.hourglassMs = sinceClick.nsecsElapsed() / 1e6;
    });
    // The first "Please wait.. " count: the converter has started.
    const auto started =
        QObject::connect(&run, &BatchRun::progressTextChanged, &untilRunning, &QEventLoop::quit);
    meter.start();
    sinceClick.start();
    form.PushButton2_Click();
    untilRunning.exec();
    const qint64 end = sinceClick.nsecsElapsed();
    round.longestStallMs = std::max(round.longestStallMs, (end - lastTick) / 1e6);
    meter.stop();
    QObject::disconnect(hourglass);
    QObject::disconnect(started);

    QEventLoop untilStopped;
    QObject::connect(&run, &BatchRun::stopped, &untilStopped, &QEventLoop::quit);
    run.stop();
    untilStopped.exec();
    return round;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace

int main(int argc, char *argv[])
{
    const BenchmarkEnvironment environment;
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const int rows = std::max(1, args.value(1, QStringLiteral("10000")).toInt());
    const int rounds = std::max(1, args.value(2, QStringLiteral("5")).toInt());

    QTemporaryDir program;
    QTemporaryDir files;
    QTemporaryDir temp;
    qputenv("temp", QFile::encodeName(temp.path()));
    const QString converter = program.filePath(QStringLiteral("ffmpeg"));
    QFile script(converter);
    if (!script.open(QIODevice::WriteOnly) || script.write("#!/bin/sh\nexec sleep 30\n") < 0)
        return 1;
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    // A thousand distinct files, listed over and over: the list's length is what counts.
    QStringList sources;
    for (int i = 0; i < std::min(rows, 1000); ++i) {
        sources.append(files.filePath(QStringLiteral("clip%1.wmv").arg(i)));
        QFile clip(sources.last());
        if (!clip.open(QIODevice::WriteOnly) ||
            clip.write(QByteArray("0&\xb2u\x8e\x66\xcf\x11\xa6\xd9", 10)) < 0)
            return 1;
    }

    PrintedMessages messages;
    QtTextPrompt prompt;
    QtFileDialog dialog;
    QtFolderPicker folders;
    QtDesktopOpener desktop;
    TimeSeededRandom random;
    SteadyClock clock;
    MainWindow form(AppContext{Services{messages, prompt, dialog, folders, desktop, random, clock},
                               program.path()});
    form.show();

    // The first start loads the results window and the icons; neither side should pay for it.
    startOnce(form, sources, 1);
    QList<double> hourglass[2], stall[2];
    for (int round = 0; round < rounds; ++round) {
        for (int side = 0; side < 2; ++side) {
            const Round measured = startOnce(form, sources, side == 0 ? rows : 1);
            std::printf("round=%d rows=%d hourglass_ms=%.2f longest_stall_ms=%.2f\n", round + 1,
                        side == 0 ? rows : 1, measured.hourglassMs, measured.longestStallMs);
            hourglass[side].append(measured.hourglassMs);
            stall[side].append(measured.longestStallMs);
        }
    }
    for (int side = 0; side < 2; ++side)
        std::printf("rows=%d median_hourglass_ms=%.2f median_longest_stall_ms=%.2f "
                    "worst_longest_stall_ms=%.2f\n",
                    side == 0 ? rows : 1, median(hourglass[side]), median(stall[side]),
                    *std::max_element(stall[side].begin(), stall[side].end()));
    return 0;
}
