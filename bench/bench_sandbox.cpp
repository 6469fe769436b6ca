// What the converter's sandbox costs per file: the time to prepare it in this process (its rules,
// the converter's library folders read from its ELF file, its environment), and a paired
// comparison of starting ffmpeg (its loading of some hundred libraries included, each opened
// under the sandbox's rules, its descriptors closed, its environment without the desktop's) with
// and without it, in wall time and in the processor time the child used (less disturbed by other
// load on the machine). Used by sandbox.sh.
//
//   bench_sandbox [ROUNDS]
#include "convert/convertersandbox.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

double childCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    auto ms = [](const timeval &t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

struct Times {
    double wallMs = 0;
    double cpuMs = 0;
};

// Start to end of `ffmpeg -version`, confined by `inChild` and started with `environment` when
// given.
Times runOnce(const QString &ffmpeg, const std::function<void()> &inChild,
              const QProcessEnvironment &environment =
                  QProcessEnvironment(QProcessEnvironment::InheritFromParent))
{
    const double cpuBefore = childCpuMs();
    QProcess process;
    process.setProgram(ffmpeg);
    process.setArguments({QStringLiteral("-hide_banner"), QStringLiteral("-version")});
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.setProcessEnvironment(environment);
    process.setChildProcessModifier([&inChild] {
        if (inChild)
            inChild();
    });
    QElapsedTimer timer;
    timer.start();
    process.start();
    process.waitForFinished(30000);
    const Times times{double(timer.nsecsElapsed()) / 1e6, childCpuMs() - cpuBefore};
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        std::fprintf(stderr, "ffmpeg failed (exit %d)\n", process.exitCode());
    return times;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 100;
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty()) {
        std::fprintf(stderr, "ffmpeg is not on PATH\n");
        return 2;
    }
    QTemporaryDir folder;
    const QString sourcePath = folder.filePath(QStringLiteral("source.wmv"));
    QFile(sourcePath).open(QIODevice::WriteOnly);
    const int source = ::open(QFile::encodeName(sourcePath).constData(), O_RDONLY | O_CLOEXEC);
    ConverterSandbox sandbox(QCoreApplication::applicationDirPath());

    std::vector<double> prepareMs;
    std::vector<double> plainMs;
    std::vector<double> confinedMs;
    std::vector<double> addedWallMs;
    std::vector<double> addedCpuMs;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        const ConverterSandbox::Prepared prepared = sandbox.prepare(ffmpeg, source, folder.path());
        const double prepareTime = double(timer.nsecsElapsed()) / 1e6;
        const std::function<void()> apply = [&prepared] { prepared.apply(); };
        // Alternating the order cancels a drift in the machine's load.
        Times plain;
        Times confined;
        if (i % 2 == 0) {
            plain = runOnce(ffmpeg, {});
            confined = runOnce(ffmpeg, apply, prepared.environment());
        } else {
            confined = runOnce(ffmpeg, apply, prepared.environment());
            plain = runOnce(ffmpeg, {});
        }
        prepareMs.push_back(prepareTime);
        plainMs.push_back(plain.wallMs);
        confinedMs.push_back(confined.wallMs);
        addedWallMs.push_back(confined.wallMs + prepareTime - plain.wallMs);
        addedCpuMs.push_back(confined.cpuMs + prepareTime - plain.cpuMs);
    }
    ::close(source);
    std::printf("rounds=%d landlock=%d prepare_ms=%.3f start_plain_ms=%.2f start_confined_ms=%.2f "
                "added_wall_ms=%.2f added_cpu_ms=%.2f\n",
                rounds, ConverterSandbox::landlockVersion(), median(prepareMs), median(plainMs),
                median(confinedMs), median(addedWallMs), median(addedCpuMs));
    return 0;
}
