#pragma once

#include "platform/seams.h"

#include <QStringList>
#include <QWidget>

class PlayerWidget;
class ResultsModel;

// The results window: converted files, the player, the output folder, saving and going back.
class Form2 : public QWidget {
    Q_OBJECT

public:
    // `mainWindow` is shown again by "< Back".
    Form2(const AppContext &context, QWidget *mainWindow, QWidget *parent = nullptr);
    ~Form2() override;

    // The window's own start-up; run once, when a run first touches the window.
    void Form_Load();

    ResultsModel &results() const { return *m_results; }
    // Work path of result i, at the same position as row i of the results list.
    QStringList mColMP4Files;

    PlayerWidget *WindowsMediaPlayer1 = nullptr;

signals:
    // Closing this window ends the program after its clean-up.
    void programEndRequested();

private:
    AppContext m_context;
    QWidget *m_mainWindow;
    ResultsModel *m_results = nullptr;
};
