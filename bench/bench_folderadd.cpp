// Times "Add All WMV File(s) In Folder" on a folder tree, through the real handler of the main
// window with the prompt and the folder picker scripted, from the click to the last row, and
// measures how long the event loop went without a turn meanwhile.
//
// usage: bench_folderadd <folder> [extension (wmv)] [runs (3)]
// Prints one line per run and a last line with the medians of the wall and processor times,
// the longest stall over all runs and the rows added.

#include "app/mainwindow.h"
#include "benchenv.h"
#include "inputlist/addqueue.h"
#include "inputlist/inputlist.h"
#include "inputlist/inputlistview.h"
#include "util/fileutil.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

class ReportingBoxes final : public MessageBoxes {
public:
    void open(const MessageRequest &request, std::function<void(MessageAnswer)> answered) override
    {
        ++shown;
        std::fprintf(stderr, "message box: %s\n", qPrintable(request.text));
        if (answered)
            answered(request.buttons == MessageButtons::YesNo ? MessageAnswer::No
                                                              : MessageAnswer::Ok);
    }
    int shown = 0;
};

class FixedPrompt final : public TextPrompt {
public:
    void ask(QWidget *, const QString &, const QString &, const QString &,
             std::function<void(const QString &)> answered) override
    {
        answered(answer);
    }
    QString answer;
};

class NoFiles final : public FileDialog {
public:
    void openFiles(QWidget *, const QString &, const QString &,
                   std::function<void(const QStringList &)>) override
    {
    }
};

class FixedFolder final : public FolderPicker {
public:
    void pickFolder(QWidget *, const QString &,
                    std::function<void(const QString &)> picked) override
    {
        picked(folder);
    }
    QString folder;
};

class NoDesktop final : public DesktopOpener {
public:
    void open(const QUrl &) override {}
};

class SameRandom final : public RandomSource {
public:
    void seedFromTimeOfDay() override {}
    double next() override { return 0.5; }
};

class SteadyClock final : public Clock {
public:
    qint64 monotonicMs() override { return m_timer.elapsed(); }
    SteadyClock() { m_timer.start(); }

private:
    QElapsedTimer m_timer;
};

// Processor time of the whole process, in seconds: unlike the wall time it does not grow when
// other programs share the machine.
double processorSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + now.tv_nsec / 1e9;
}

// Processor time of the calling thread, in nanoseconds: a gap measured on it leaves out the
// time other programs had the processor.
qint64 threadProcessorNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

} // namespace

int main(int argc, char *argv[])
{
    const BenchmarkEnvironment environment;

    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: %s <folder> [extension] [runs]\n", qPrintable(args.value(0)));
        return 2;
    }

    ReportingBoxes boxes;
    FixedPrompt prompt;
    prompt.answer = args.value(2, QStringLiteral("wmv"));
    NoFiles files;
    FixedFolder picker;
    picker.folder = args.at(1);
    NoDesktop desktop;
    SameRandom random;
    SteadyClock clock;
    const int runs = std::max(1, args.value(3, QStringLiteral("3")).toInt());

    MainWindow form(AppContext{Services{boxes, prompt, files, picker, desktop, random, clock},
                               programFolderPath()});
    form.show();
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();

    // A 1 ms timer: the gaps between its ticks are the times the event loop had no turn.
    QElapsedTimer sinceStart;
    sinceStart.start();
    qint64 lastTick = 0;
    qint64 longestGap = 0;
    qint64 lastTickCpu = 0;
    qint64 longestCpuGap = 0;
    QTimer meter;
    meter.setTimerType(Qt::PreciseTimer);
    meter.setInterval(1);
    QObject::connect(&meter, &QTimer::timeout, [&] {
        const qint64 now = sinceStart.nsecsElapsed();
        longestGap = std::max(longestGap, now - lastTick);
        lastTick = now;
        const qint64 nowCpu = threadProcessorNs();
        longestCpuGap = std::max(longestCpuGap, nowCpu - lastTickCpu);
        lastTickCpu = nowCpu;
    });
    meter.start();

    QList<double> seconds;
    QList<double> cpuSeconds;
    qint64 worstStall = 0;
    qint64 worstCpuStall = 0;
    int rows = 0;
    for (int run = 1; run <= runs; ++run) {
        form.inputList().clear();
        QCoreApplication::processEvents();
        longestGap = 0;
        longestCpuGap = 0;
        lastTickCpu = threadProcessorNs();
        lastTick = sinceStart.nsecsElapsed();
        const qint64 begin = lastTick;
        const double cpuBegin = processorSeconds();
        form.PushButton3_Click();
        // The walk goes on after the click; the event loop runs until its last row is in.
        if (form.adds().isBusy()) {
            QEventLoop untilAdded;
            QObject::connect(&form.adds(), &AddQueue::idle, &untilAdded, &QEventLoop::quit);
            untilAdded.exec();
        }
        const qint64 end = sinceStart.nsecsElapsed();
        const double runCpu = processorSeconds() - cpuBegin;
        longestGap = std::max(longestGap, end - lastTick);
        longestCpuGap = std::max(longestCpuGap, threadProcessorNs() - lastTickCpu);
        rows = form.inputList().count();

        // The rows must be there to look at: scroll to the last one and draw it.
        QElapsedTimer scroll;
        scroll.start();
        form.ListView1->scrollToBottom();
        form.ListView1->viewport()->repaint();
        const double scrollMs = scroll.nsecsElapsed() / 1e6;

        const double runSeconds = (end - begin) / 1e9;
        seconds.append(runSeconds);
        cpuSeconds.append(runCpu);
        worstStall = std::max(worstStall, longestGap);
        worstCpuStall = std::max(worstCpuStall, longestCpuGap);
        std::printf("run=%d rows=%d seconds=%.3f cpu_seconds=%.3f longest_stall_ms=%.1f "
                    "longest_stall_cpu_ms=%.1f scroll_and_draw_ms=%.1f\n",
                    run, rows, runSeconds, runCpu, longestGap / 1e6, longestCpuGap / 1e6, scrollMs);
    }
    std::sort(seconds.begin(), seconds.end());
    std::sort(cpuSeconds.begin(), cpuSeconds.end());
    std::printf("median_seconds=%.3f median_cpu_seconds=%.3f longest_stall_ms=%.1f "
                "longest_stall_cpu_ms=%.1f rows=%d message_boxes=%d\n",
                seconds.at(seconds.size() / 2), cpuSeconds.at(cpuSeconds.size() / 2),
                worstStall / 1e6, worstCpuStall / 1e6, rows, boxes.shown);
    return boxes.shown == 0 ? 0 : 1;
}
