#pragma once

#include "platform/seams.h"

#include <QStringList>
#include <QWidget>

class PlayerWidget;
class QGroupBox;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QTreeView;
class ResultsModel;
class WindowPointer;

// The results window: converted files, the player, the output folder, saving and going back.
class ResultsWindow : public QWidget {
    Q_OBJECT

public:
    // `mainWindow` is shown again by "< Back".
    ResultsWindow(const AppContext &context, QWidget *mainWindow, QWidget *parent = nullptr);
    ~ResultsWindow() override;

    // The window's own start-up; run once, when a run first touches the window.
    void Form_Load();

    ResultsModel &results() const { return *m_results; }
    // The work paths of the results, in the order of the results list's rows.
    QStringList mColMP4Files() const;

    WindowPointer &pointer() const { return *m_pointer; }

    QTreeView *ListView1 = nullptr;
    PlayerWidget *WindowsMediaPlayer1 = nullptr;
    QGroupBox *Frame1 = nullptr;
    QLineEdit *Text1 = nullptr;         // output folder text
    QPushButton *PushButton7 = nullptr; // "..."
    QPushButton *PushButton8 = nullptr; // "< Back"
    QPushButton *PushButton6 = nullptr; // "Save Results"

signals:
    // Closing this window ends the program after its clean-up.
    void programEndRequested();

public slots:
    void PushButton6_Click();
    void PushButton7_Click();
    void PushButton8_Click();
    // Plays the result in `row` (0-based) of the results list.
    void ListView1_ItemClick(int row);
    void Text1_Change(const QString &text);
    // For the end of the program: silences the player and deletes the work files of the
    // results; the lists stay.
    void discardWorkFiles();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void layoutControls();
    void showMessage(const QString &text, MessageIcon icon);

    AppContext m_context;
    QWidget *m_mainWindow;
    ResultsModel *m_results = nullptr;
    WindowPointer *m_pointer = nullptr;
    bool m_settingStoreFailed = false;
    bool m_closing = false;
};
