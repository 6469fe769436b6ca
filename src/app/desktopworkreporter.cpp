#include "app/desktopworkreporter.h"

#include "app/mainwindow.h"
#include "convert/batchrun.h"
#include "platform/desktopsession.h"
#include "results/resultswindow.h"

#include <QApplication>
#include <QDir>
#include <algorithm>

// One line each, the same rule whether some or all failed: the count says whether anything
// came out, and the main window's own message is there when nothing did. One thing has a text
// of its own, so that the plural forms are all that translations need to give.
QString DesktopWorkReporter::runEndText(int converted, int total)
{
    if (converted == total)
        return total == 1 ? tr("1 video converted") : tr("%n videos converted", nullptr, total);
    return tr("%n of %1 could not be converted", nullptr, total - converted).arg(total);
}

QString DesktopWorkReporter::saveEndText(int saved, int total, const QString &folderText)
{
    // The folder text normally ends in a separator; the sentence reads better without it.
    const QString folder = QDir::toNativeSeparators(QDir::cleanPath(folderText));
    if (saved != total)
        return tr("%n of %1 files saved to %2", nullptr, saved).arg(QString::number(total), folder);
    return total == 1 ? tr("1 file saved to %1").arg(folder)
                      : tr("%n files saved to %1", nullptr, total).arg(folder);
}

DesktopWorkReporter::DesktopWorkReporter(DesktopSession &desktop, MainWindow &form)
    : m_desktop(desktop), m_form(form)
{
    BatchRun &run = form.batchRun();
    connect(&run, &BatchRun::rowStarted, this,
            [this] { m_desktop.inhibit(tr("Converting videos")); });
    // Within a file too, where the converter tells how far it is.
    connect(&run, &BatchRun::progressed, this, [this](const BatchProgress &progress) {
        m_desktop.setProgress((progress.file - 1 + std::max(progress.fraction, 0.0)) /
                              progress.files);
    });
    // The lock goes before the results or the message show: a box may wait for the user for
    // hours, with nothing left to keep the machine awake for.
    connect(&run, &BatchRun::ended, this, [this](const BatchReport &report) {
        workOver();
        announce(runEndText(report.converted(), int(report.files.size())));
    });
    connect(&desktop, &DesktopSession::activated, this, &DesktopWorkReporter::bringBack);
}

void DesktopWorkReporter::watchResults(ResultsWindow &results)
{
    m_results = &results;
    connect(&results, &ResultsWindow::saveStarted, this,
            [this] { m_desktop.inhibit(tr("Saving videos")); });
    connect(&results, &ResultsWindow::saveFinished, this,
            [this](int saved, int total, const QString &folder) {
                m_desktop.release();
                announce(saveEndText(saved, total, folder));
            });
}

void DesktopWorkReporter::programEnding()
{
    workOver();
}

void DesktopWorkReporter::workOver()
{
    m_desktop.release();
    m_desktop.hideProgress();
}

void DesktopWorkReporter::announce(const QString &text)
{
    // A window of the program in front tells the user itself.
    if (!QApplication::activeWindow())
        m_desktop.notify(text);
}

void DesktopWorkReporter::bringBack(const QString &activationToken)
{
    QWidget *window = m_form.isVisible() ? static_cast<QWidget *>(&m_form) : m_results;
    if (!window)
        return;
    // A Wayland compositor gives the focus only to a request that carries the token of the
    // click; Qt hands it over from this variable when the window asks to be activated.
    if (!activationToken.isEmpty() &&
        QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        qputenv("XDG_ACTIVATION_TOKEN", activationToken.toUtf8());
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->raise();
    window->activateWindow();
}
