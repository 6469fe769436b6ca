/*
 * Builds the texts the main window shows of a run from its progress, its report and an ended
 * instance's record, each through MainWindow::tr so they are translated with the window's own
 * texts. The functions share no state; only the last reads the clock.
 */
#include "app/runtexts.h"

#include "app/mainwindow.h"
#include "convert/batchreport.h"
#include "convert/runrecord.h"

#include <QDir>
#include <QLocale>

// The main window shows these texts, and they are translated as its own.
QString progressDetail(const BatchProgress &progress)
{
    QString text = MainWindow::tr("File %1 of %2").arg(progress.file).arg(progress.files);
    // A fraction of -1 means the converter tells none, so the percent is left out; int()
    // truncates, so 0.999 shows as 99.
    if (progress.fraction >= 0)
        text = MainWindow::tr("%1, %2 %").arg(text).arg(int(progress.fraction * 100));
    if (progress.secondsLeft < 0)
        return text;
    // Coarse on purpose: an estimate read as a precise countdown would mislead. The counts
    // shown are 2 or more.
    const qint64 minutes = (progress.secondsLeft + 30) / 60;
    if (progress.secondsLeft < 60)
        return MainWindow::tr("%1, less than a minute left").arg(text);
    if (minutes < 2)
        return MainWindow::tr("%1, about a minute left").arg(text);
    if (minutes < 90)
        return MainWindow::tr("%1, about %n minutes left", nullptr, int(minutes)).arg(text);
    // Rounded to the nearest hour; from 90 minutes on, (90 + 30) / 60 = 2 hours at least.
    return MainWindow::tr("%1, about %n hours left", nullptr, int((minutes + 30) / 60)).arg(text);
}

QString failureDetails(const BatchReport &report)
{
    QStringList lines;
    for (const FileOutcome &file : report.files) {
        // A converted file's note is its shortfall, so whole results, having none, add no line.
        const QString what = file.converted() ? file.shortfall : file.cause;
        if (!what.isEmpty())
            lines.append(
                MainWindow::tr("%1: %2").arg(QDir::toNativeSeparators(file.sourcePath), what));
    }
    // An empty line sets the log's place apart from the failures.
    if (!report.logPath.isEmpty())
        lines << QString()
              << MainWindow::tr("What the converter said is in %1.").arg(report.logPath);
    return lines.join(QLatin1Char('\n'));
}

QString unshownResultsQuestion(const RunRecord &record)
{
    const QDateTime started = record.started.toLocalTime();
    const QString time = QLocale().toString(started.time(), QLocale::ShortFormat);
    // Counted from the start's day to today: 0 and 1 get their own words, and every other count, a
    // negative one included, gets the long date.
    const qint64 daysAgo = started.date().daysTo(QDate::currentDate());
    const QString when =
        daysAgo == 0   ? MainWindow::tr("today at %1").arg(time)
        : daysAgo == 1 ? MainWindow::tr("yesterday at %1").arg(time)
                       : MainWindow::tr("on %1 at %2")
                             .arg(QLocale().toString(started.date(), QLocale::LongFormat), time);
    return MainWindow::tr("Quenlide ended before it could show %n converted videos (of %1 files, "
                          "started %2). Show them now?",
                          nullptr, int(record.results()))
        .arg(record.files.size())
        .arg(when);
}
