#pragma once

#include "platform/services.h"
#include "widgets/windowcontrols.h"

#include <QWidget>
#include <memory>

class AddQueue;
class BatchRun;
struct BatchProgress;
struct BatchReport;
struct RunRecord;
class DesktopWorkReporter;
class DesktopSession;
class ResultsWindow;
class InputList;
class InputListView;
class QPushButton;
class SplashWindow;
class TextProgressBar;
class TrappingHandler;
class OperationPointer;
struct AdderContext;

// The main window: the input list, the adding buttons, "Start Converting" and the progress bar.
class MainWindow : public QWidget {
    Q_OBJECT

public:
    // How the program comes to its end: the user's own closing discards the work files; an end
    // the user did not choose (the session ends, the system asks the program to go) keeps the
    // finished results for the next start to offer.
    enum class Ending { ChosenByTheUser, NotChosen };

    explicit MainWindow(const AppContext &context, QWidget *parent = nullptr);
    ~MainWindow() override;

    // The start-up sequence up to the splash; returns while the splash shows. When the splash is
    // over (at once when it shows nothing) the list's column is set up, the window shows itself
    // and the start-up files join the list.
    void Form_Load();
    // Files handed over on the command line: added once the window shows, as a drop would be.
    void setStartupFiles(const QStringList &paths) { m_startupFiles = paths; }
    // Where the desktop is told of runs and saves (progress, notifications, the sleep lock);
    // without one it is told nothing. Set before the first run; `desktop` must outlive this
    // window.
    void setDesktopSession(DesktopSession &desktop);

    const AppContext &context() const { return m_context; }
    InputList &inputList() const { return *m_inputList; }
    // The window's pointer value: the hourglass while a run or a folder walk is under way.
    int pointerValue() const;
    // The adds to the list under way or waiting (folder walks, drops).
    AddQueue &adds() const { return *m_adds; }
    SplashWindow *splash() const { return m_splash.get(); }
    // The results window: made and loaded the first time a run touches it.
    ResultsWindow *resultsWindow();
    BatchRun &batchRun() const { return *m_run; }
    // True once the program has begun to end.
    bool isEnding() const { return m_ending; }

    InputListView *ListView1 = nullptr;
    TextProgressBar *ProgressBar1 = nullptr;
    QPushButton *PushButton1 = nullptr; // "Add WMV File(s)"
    QPushButton *PushButton3 = nullptr; // "Add All WMV File(s) In Folder"
    QPushButton *PushButton6 = nullptr; // "Clear List"
    QPushButton *PushButton7 = nullptr; // "Load Sample/Example Files"
    QPushButton *PushButton2 = nullptr; // "Start Converting"

signals:
    // Closing this window ends the program, whatever other windows are loaded or hidden.
    void programEndRequested();

public slots:
    void PushButton1_Click();
    void PushButton2_Click();
    void PushButton3_Click();
    void PushButton6_Click();
    void PushButton7_Click();
    void ListView1_OLEDragDrop(const QStringList &paths, int leftOut = 0);
    void RemoveSelectedInputRow();
    // Ends every folder walk and drop at once: no further row is added.
    void cancelWalks();
    // The one way out, for closing either window and for the end signals: hides the windows,
    // ends a folder walk, stops the converter with everything it started and, once it is gone,
    // removes every work file of this program run (or keeps the finished ones) and asks for the
    // end. Returns at once; later calls do nothing.
    void endProgram(Ending ending = Ending::ChosenByTheUser);
    // For the end signals: SIGINT (Ctrl+C in a terminal) is the user's own end, any other one
    // (SIGTERM, SIGHUP: the session ends, the system asks the program to go) is not.
    void endOnSignal(int signalNumber);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void ApplySkin();
    // Reports a failing step of `handlerName` as "Form1.<handlerName>".
    TrappingHandler trappingHandler(const char *handlerName);
    // The list, the buttons and the progress bar, laid out.
    void makeControls();
    void connectControls();
    // The run tells; the windows show.
    void connectRun();
    // What the list adders need from this window.
    AdderContext adderWindow();
    void finishLoad();
    void layoutControls();
    // The run's last steps: when it converted something, the preview and the results in place
    // of this window, else "Failed to convert."; either way, what failed and why.
    void showRunOutcome(const BatchReport &report);
    // The end once the run has stopped and the results window has shut down.
    void finishEnding();
    // What an ended instance could not show: asked about once the window shows.
    void offerUnshownResults(const RunRecord &record);
    void showRecoveredRun(const BatchReport &report);

    AppContext m_context;
    InputList *m_inputList = nullptr;
    // Each holds the hourglass for its own work, so the one that ends first leaves the other's.
    OperationPointer *m_runPointer = nullptr;
    OperationPointer *m_walkPointer = nullptr;
    AddQueue *m_adds = nullptr;
    QStringList m_startupFiles;
    std::unique_ptr<SplashWindow> m_splash;
    std::unique_ptr<ResultsWindow> m_resultsWindow;
    std::unique_ptr<BatchRun> m_run;
    std::unique_ptr<DesktopWorkReporter> m_workReporter;
    bool m_ending = false;
    Ending m_endingKind = Ending::ChosenByTheUser;
    bool m_runStopped = false;
    bool m_resultsShutDown = false;
    ColumnRescaler m_columnRescaler;
};
