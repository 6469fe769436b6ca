// The program converting, in a process of its own, for tests that end it from outside.
// Usage: conversionrun <program folder> <source>...
// Converts the sources with the converter found beside the program folder, as "Start
// Converting" does, with scripted dialogs. Exits 0 when the run is over, 2 on bad usage.
#include "app/mainwindow.h"
#include "fakeseams.h"
#include "inputlist/inputlist.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() < 3)
        return 2;
    FakeSeams seams;
    MainWindow form(seams.context(arguments[1]));
    for (const QString &source : arguments.mid(2))
        form.inputList().AddInputFile(source);
    form.PushButton2_Click();
    return 0;
}
