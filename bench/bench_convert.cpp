// Runs "Start Converting" over the files given on the command line, headless, and reports the
// wall time of the run and the CPU time this process itself used meanwhile (the converters'
// time is theirs and not counted). Used by convert.sh.
//
//   bench_convert [--program-folder DIR] FILE...
//
// The work folder follows the "temp" variable as in the program; the work files are deleted
// afterwards unless --keep is given, which moves them into the private work folder.
#include "app/mainwindow.h"
#include "convert/batchrun.h"
#include "inputlist/inputlist.h"
#include "platform/qtservices.h"
#include "results/resultswindow.h"
#include "util/fileutil.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>

namespace {

// Message boxes are answered at once and written to standard error instead.
class PrintedMessages final : public MessageBoxes {
public:
    void open(const MessageRequest &request, std::function<void(MessageAnswer)> answered) override
    {
        std::fprintf(stderr, "message: %s\n", qPrintable(request.text));
        ++shown;
        if (answered)
            answered(MessageAnswer::Ok);
    }
    int shown = 0;
};

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QStringList files;
    QString programFolder;
    bool keep = false;
    const QStringList arguments = app.arguments().mid(1);
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--program-folder") && i + 1 < arguments.size())
            programFolder = arguments[++i];
        else if (arguments[i] == QLatin1String("--keep"))
            keep = true;
        else
            files.append(arguments[i]);
    }
    if (files.isEmpty()) {
        std::fprintf(stderr, "usage: bench_convert [--program-folder DIR] [--keep] FILE...\n");
        return 2;
    }
    // Without a folder of its own the program has no ffmpeg beside it: the one on PATH is used.
    QTemporaryDir emptyFolder;
    if (programFolder.isEmpty())
        programFolder = emptyFolder.path();

    PrintedMessages messages;
    QtTextPrompt prompt;
    QtFileDialog dialog;
    QtFolderPicker folders;
    QtDesktopOpener desktop;
    TimeSeededRandom random;
    SteadyClock clock;
    MainWindow form(AppContext{Services{messages, prompt, dialog, folders, desktop, random, clock},
                               programFolder});
    form.show();
    for (const QString &file : files)
        form.inputList().AddInputFile(file);

    QElapsedTimer wall;
    const double cpuBefore = cpuSeconds();
    wall.start();
    qint64 wallMs = 0;
    QObject::connect(&form.batchRun(), &BatchRun::finished, &app, [&] {
        wallMs = wall.elapsed();
        QCoreApplication::quit();
    });
    form.PushButton2_Click();
    QApplication::exec();
    const double cpuMs = (cpuSeconds() - cpuBefore) * 1000.0;

    const QStringList results = form.resultsWindow()->mColMP4Files();
    std::printf("files=%lld results=%lld wall_ms=%lld cpu_ms=%.1f cpu_percent=%.3f\n",
                static_cast<long long>(files.size()), static_cast<long long>(results.size()),
                static_cast<long long>(wallMs), cpuMs, wallMs > 0 ? cpuMs / wallMs * 100.0 : 0.0);
    for (const QString &path : results) {
        // The program removes its own work folder when it ends; kept files move out of it,
        // into the private work folder it lives in.
        const QFileInfo info(path);
        if (keep)
            QFile::rename(path,
                          info.dir().absoluteFilePath(QStringLiteral("../") + info.fileName()));
        else
            DeleteFileQuietly(path);
    }
    return results.size() == files.size() && messages.shown == 0 ? 0 : 1;
}
