#include "app/commandline.h"
#include "app/endsignals.h"
#include "app/mainwindow.h"
#include "app/startup.h"
#include "platform/desktopsession.h"
#include "platform/qtservices.h"
#include "util/fileutil.h"
#include "widgets/appicon.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDir>
#include <QFontDatabase>
#include <QThreadPool>
#include <QTimer>
#include <optional>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Reading the system's fonts takes longer than the rest of the start-up; it runs meanwhile,
    // and the window's first text waits only for what is left of it.
    QThreadPool::globalInstance()->start([] { QFontDatabase::families(); });
    QApplication::setApplicationName(QStringLiteral("Quenlide"));
    QApplication::setOrganizationName(QStringLiteral("Tallowick"));
    // Ties the windows to their menu entry (Wayland app id, X11 class) for docks and icons.
    QGuiApplication::setDesktopFileName(QStringLiteral("quenlide"));
    // The program ends when the main window closes, or the results window after its clean-up,
    // even while other windows are hidden.
    QApplication::setQuitOnLastWindowClosed(false);

    QtServices services;
    // Made once the window is on its way (connecting to the buses can wait: nothing needs them
    // before a run) and gone after the window, so the window may use it to its end.
    std::optional<DesktopSession> desktop;
    const std::unique_ptr<MainWindow> window =
        makeMainWindow({services.services(), programFolderPath()});
    MainWindow &form = *window;
    QObject::connect(&form, &MainWindow::programEndRequested, &app, &QCoreApplication::quit);
    // A kill or the end of the desktop session keep the finished results for the next start;
    // Ctrl+C is the user's own end, as closing the window is.
    EndSignals endSignals;
    QObject::connect(&endSignals, &EndSignals::received, &form, &MainWindow::endOnSignal);
    // Files handed over by the desktop ("Open With", the menu entry's %F) join the list, as if
    // they had been dropped on it, once the window shows.
    form.setStartupFiles(commandLinePaths(QApplication::arguments().mid(1), QDir::currentPath()));
    // Returns while the splash shows; the window shows itself when the splash is over.
    form.Form_Load();
    QTimer::singleShot(0, &app, [&desktop, &form] {
        desktop.emplace(DesktopSession::userSessionBus(), QDBusConnection::systemBus());
        form.setDesktopSession(*desktop);
        // For the boxes and dialogs; the windows draw their own.
        QApplication::setWindowIcon(applicationIcon());
    });
    // The way out has stopped the converter and the player and removed the work files before
    // the loop ends; the windows are taken down as main returns.
    return QApplication::exec();
}
