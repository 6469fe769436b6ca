#include "app/desktoplink.h"

#include "app/mainwindow.h"
#include "convert/batchrun.h"
#include "platform/desktopsession.h"
#include "results/resultswindow.h"

#include <QApplication>
#include <QDir>
#include <algorithm>

namespace {

// "1 video", "12 videos".
QString counted(int count, const QString &thing)
{
    return QStringLiteral("%1 %2").arg(count).arg(count == 1 ? thing : thing + QLatin1Char('s'));
}

// One line each, the same rule whether some or all failed: the count says whether anything
// came out, and the main window's own message is there when nothing did.
QString runEndText(int converted, int total)
{
    if (converted == total)
        return counted(total, QStringLiteral("video")) + QStringLiteral(" converted");
    return QStringLiteral("%1 of %2 could not be converted").arg(total - converted).arg(total);
}

QString saveEndText(int saved, int total, const QString &folderText)
{
    const QString files = counted(total, QStringLiteral("file"));
    // The folder text normally ends in a separator; the sentence reads better without it.
    return (saved == total ? files : QStringLiteral("%1 of %2").arg(saved).arg(files)) +
           QStringLiteral(" saved to ") + QDir::toNativeSeparators(QDir::cleanPath(folderText));
}

} // namespace

DesktopLink::DesktopLink(DesktopSession &desktop, MainWindow &form)
    : m_desktop(desktop), m_form(form)
{
    BatchRun &run = form.batchRun();
    connect(&run, &BatchRun::rowStarted, this,
            [this] { m_desktop.inhibit(QStringLiteral("Converting videos")); });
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
    connect(&desktop, &DesktopSession::activated, this, &DesktopLink::bringBack);
}

void DesktopLink::watchResults(ResultsWindow &results)
{
    m_results = &results;
    connect(&results, &ResultsWindow::saveStarted, this,
            [this] { m_desktop.inhibit(QStringLiteral("Saving videos")); });
    connect(&results, &ResultsWindow::saveFinished, this,
            [this](int saved, int total, const QString &folder) {
                m_desktop.release();
                announce(saveEndText(saved, total, folder));
            });
}

void DesktopLink::programEnding()
{
    workOver();
}

void DesktopLink::workOver()
{
    m_desktop.release();
    m_desktop.hideProgress();
}

void DesktopLink::announce(const QString &text)
{
    // A window of the program in front tells the user itself.
    if (!QApplication::activeWindow())
        m_desktop.notify(text);
}

void DesktopLink::bringBack(const QString &activationToken)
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
