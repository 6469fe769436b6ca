#pragma once

#include <QObject>

class DesktopSession;
class MainWindow;
class ResultsWindow;

// Tells the desktop about the program's long work: the task-bar progress follows a run (rows
// done out of rows), the machine is kept awake while a run or a save goes on, and the end of
// either is announced when no window of the program is the active one; a click on the
// announcement brings the program's window to the front. `desktop` outlives the main window.
class DesktopWorkReporter : public QObject {
    Q_OBJECT

public:
    DesktopWorkReporter(DesktopSession &desktop, MainWindow &form);

    // For the results window once it is made.
    void watchResults(ResultsWindow &results);
    // The program has begun to end: the run or the save under way is being given up. (The
    // way out is what stops a run, and a save is cut short only by it.)
    void programEnding();

private:
    static QString runEndText(int converted, int total);
    static QString saveEndText(int saved, int total, const QString &folderText);
    void workOver();
    void announce(const QString &text);
    void bringBack(const QString &activationToken);

    DesktopSession &m_desktop;
    MainWindow &m_form;
    ResultsWindow *m_results = nullptr;
};
