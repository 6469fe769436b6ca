#include "app/appicon.h"
#include "app/form1.h"
#include "platform/qtseams.h"
#include "util/fileutil.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quenlide"));
    QApplication::setOrganizationName(QStringLiteral("Tallowick"));
    QApplication::setWindowIcon(applicationIcon());
    // The program ends when the main window closes, or the results window after its clean-up,
    // even while other windows are hidden.
    QApplication::setQuitOnLastWindowClosed(false);

    QtSeams seams;
    Form1 form(AppContext{seams.seams(), programFolderPath()});
    QObject::connect(&form, &Form1::programEndRequested, &app, &QCoreApplication::quit);
    form.Form_Load();
    form.show();
    return QApplication::exec();
}
