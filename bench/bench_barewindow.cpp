// The baseline of bench/startup.sh: a bare Qt window of the main window's size, in a program that
// links every library the real one links (the same loading and relocation cost), and does
// nothing else before its window maps.
#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.resize(536, 304);
    window.show();
    return QApplication::exec();
}
