/*
 * Builds the main window only after the translations for the system's languages are installed.
 */
#include "app/startup.h"

#include "app/mainwindow.h"
#include "app/translations.h"

#include <QLocale>

std::unique_ptr<MainWindow> makeMainWindow(const AppContext &context)
{
    installTranslations(QLocale::system().uiLanguages(),
                        context.programFolder + QStringLiteral("/translations"));
    return std::make_unique<MainWindow>(context);
}
