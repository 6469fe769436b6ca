// Times "Save Results" through the real results window with the files of a folder as its
// results, and measures how long the event loop went without a turn while it ran.
//
// usage: bench_save <results folder> <output folder> [runs (3)]
// Prints one line per run and a last line with the median time, the longest stall over all runs
// and the bytes saved per run.

#include "benchenv.h"
#include "results/resultsmodel.h"
#include "results/resultswindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace {

class ReportingBoxes final : public MessageBoxes {
public:
    void open(const MessageRequest &request, std::function<void(MessageAnswer)> answered) override
    {
        if (request.text != QLatin1String("Done."))
            ++failures;
        std::fprintf(stderr, "message box: %s\n", qPrintable(request.text));
        if (answered)
            answered(MessageAnswer::Ok);
    }
    int failures = 0;
};

// Nothing else is asked for while saving.
class Unused final : public TextPrompt,
                     public FileDialog,
                     public FolderPicker,
                     public DesktopOpener,
                     public RandomSource,
                     public Clock {
public:
    void ask(QWidget *, const QString &, const QString &, const QString &,
             std::function<void(const QString &)>) override
    {
    }
    void openFiles(QWidget *, const QString &, const QString &,
                   std::function<void(const QStringList &)>) override
    {
    }
    void pickFolder(QWidget *, const QString &, std::function<void(const QString &)>) override {}
    void open(const QUrl &) override {}
    void seedFromTimeOfDay() override {}
    double next() override { return 0.5; }
    qint64 monotonicMs() override { return 0; }
};

} // namespace

int main(int argc, char *argv[])
{
    const BenchmarkEnvironment environment;

    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: %s <results folder> <output folder> [runs]\n",
                     qPrintable(args.value(0)));
        return 2;
    }
    const int runs = std::max(1, args.value(3, QStringLiteral("3")).toInt());

    ReportingBoxes boxes;
    Unused unused;
    ResultsWindow form(
        AppContext{Services{boxes, unused, unused, unused, unused, unused, unused}, QString()},
        nullptr);
    form.Form_Load();
    qint64 bytes = 0;
    const QDir results(args.at(1));
    for (const QFileInfo &file : results.entryInfoList(QDir::Files, QDir::Name)) {
        form.results().addResult(file.fileName(), file.absoluteFilePath());
        bytes += file.size();
    }
    form.Text1->setText(args.at(2));
    form.show();

    // A 1 ms timer: the gaps between its ticks are the times the event loop had no turn.
    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = 0;
    qint64 longestGap = 0;
    QTimer meter;
    meter.setTimerType(Qt::PreciseTimer);
    meter.setInterval(1);
    QObject::connect(&meter, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longestGap = std::max(longestGap, now - lastTick);
        lastTick = now;
    });

    QList<double> seconds;
    qint64 worstStall = 0;
    qint64 begin = 0;
    const auto startRun = [&] {
        longestGap = 0;
        lastTick = begin = clock.nsecsElapsed();
        form.PushButton6->click();
    };
    QObject::connect(&form, &ResultsWindow::saveFinished, [&](int saved, int total) {
        const qint64 end = clock.nsecsElapsed();
        longestGap = std::max(longestGap, end - lastTick);
        worstStall = std::max(worstStall, longestGap);
        seconds.append((end - begin) / 1e9);
        std::printf("run=%d saved=%d/%d seconds=%.3f longest_stall_ms=%.1f\n", int(seconds.size()),
                    saved, total, seconds.last(), longestGap / 1e6);
        std::fflush(stdout);
        if (seconds.size() < runs)
            QTimer::singleShot(200, startRun);
        else
            QCoreApplication::quit();
    });
    meter.start();
    QTimer::singleShot(200, startRun);
    QApplication::exec();

    std::sort(seconds.begin(), seconds.end());
    std::printf("median_seconds=%.3f longest_stall_ms=%.1f bytes=%lld message_boxes=%d\n",
                seconds.at(seconds.size() / 2), worstStall / 1e6, static_cast<long long>(bytes),
                boxes.failures);
    return boxes.failures == 0 ? 0 : 1;
}
