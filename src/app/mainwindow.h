#pragma once

#include "platform/seams.h"

#include <QWidget>
#include <memory>

class BatchRun;
class ResultsWindow;
class InputList;
class InputListView;
class QPushButton;
class SplashWindow;
class TextProgressBar;
class WindowPointer;

// The main window: the input list, the adding buttons, "Start Converting" and the progress bar.
class MainWindow : public QWidget {
    Q_OBJECT

public:
    explicit MainWindow(const AppContext &context, QWidget *parent = nullptr);
    ~MainWindow() override;

    // The start-up sequence; the window is shown when it returns.
    void Form_Load();

    const AppContext &context() const { return m_context; }
    InputList &inputList() const { return *m_inputList; }
    WindowPointer &pointer() const { return *m_pointer; }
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
    void ListView1_OLEDragDrop(const QStringList &paths);
    void RemoveSelectedInputRow();
    // The one way out, for closing either window and for the end signals: hides the windows,
    // ends a folder walk, stops the converter with everything it started and, once it is gone,
    // removes every work file of this program run and asks for the end. Returns at once; later
    // calls do nothing.
    void endProgram();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void ApplySkin();
    void layoutControls();
    // The run's last steps when it converted something: preview, results in place of this.
    void showResults(const QString &firstWorkPath);
    // The end once the run has stopped and the results window has shut down.
    void finishEnding();

    AppContext m_context;
    InputList *m_inputList = nullptr;
    WindowPointer *m_pointer = nullptr;
    std::unique_ptr<SplashWindow> m_splash;
    std::unique_ptr<ResultsWindow> m_resultsWindow;
    std::unique_ptr<BatchRun> m_run;
    bool m_ending = false;
    bool m_runStopped = false;
    bool m_resultsShutDown = false;
};
