#pragma once

#include "platform/services.h"
#include "widgets/windowcontrols.h"

#include <QStringList>
#include <QWidget>
#include <memory>

class PlayerWidget;
class QGroupBox;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QTreeView;
class ResultsModel;
class TrappingHandler;
class SaveJob;
class OperationPointer;

// The results window: converted files, the player, the output folder, saving and going back.
class ResultsWindow : public QWidget {
    Q_OBJECT

public:
    // `mainWindow` is shown again by "< Back".
    ResultsWindow(const AppContext &context, QWidget *mainWindow, QWidget *parent = nullptr);
    // A copy still running is stopped and waited for: it takes one chunk at most.
    ~ResultsWindow() override;

    // The window's own start-up; run once, when a run first touches the window.
    void Form_Load();
    // Removes, on the clean-up pool, what saves that were killed half-way left in the stored
    // output folder. For the program's start, long before this window is made.
    static void removeAbandonedSaveCopies();

    ResultsModel &results() const { return *m_results; }
    // The work paths of the results, in the order of the results list's rows.
    QStringList mColMP4Files() const;

    // True from "Save Results" until its "Done."; Save, Back and "..." are ignored meanwhile.
    bool isSaving() const { return m_save != nullptr; }

    QTreeView *ListView1 = nullptr;
    PlayerWidget *WindowsMediaPlayer1 = nullptr;
    QGroupBox *Frame1 = nullptr;
    QLineEdit *Text1 = nullptr;         // output folder text
    QPushButton *PushButton7 = nullptr; // "..."
    QPushButton *PushButton8 = nullptr; // "< Back"
    QPushButton *PushButton6 = nullptr; // "Save Results"

signals:
    // Closing this window ends the program; the one way out then calls shutDown().
    void programEndRequested();
    // "Save Results" has begun copying.
    void saveStarted();
    // The last copy is over: how many results were copied, of how many, into which folder
    // text. "Done." shows next. A save cut short by the way out ends without it.
    void saveFinished(int saved, int total, const QString &folder);
    // The player is unloaded, a save in progress has stopped and the work files are gone.
    void shutDownFinished();

public slots:
    void PushButton6_Click();
    void PushButton7_Click();
    void PushButton8_Click();
    // Plays the result in `row` (0-based) of the results list.
    void ListView1_ItemClick(int row);
    void Text1_Change(const QString &text);
    // For the end of the program: stops and unloads the player, stops a save in progress
    // (the file being written is discarded; what is under the destination's name stays whole),
    // deletes the work files of the results (unless they are kept for the next start, after an
    // end the user did not choose), then emits shutDownFinished(), at once or once the
    // player and the copy have stopped. The lists stay. Later calls do nothing.
    void shutDown(bool keepWorkFiles = false);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void createList();
    void createButtons();
    void setUpAccessibility();
    void connectControls();
    void layoutControls();
    void takePickedFolder(TrappingHandler &handler, const QString &answer);
    void showMessage(const QString &text, MessageIcon icon);
    void showSaveDone(int saved, int total, const QString &folder);
    void endSave();
    void finishShutDown();

    AppContext m_context;
    QWidget *m_mainWindow;
    ResultsModel *m_results = nullptr;
    OperationPointer *m_savePointer = nullptr;
    SaveJob *m_save = nullptr;
    bool m_settingStoreFailed = false;
    bool m_shuttingDown = false;
    bool m_playerReleased = false;
    bool m_shutDownFinished = false;
    bool m_keepWorkFiles = false;
    ColumnRescaler m_columnRescaler;
};
