/*
 * Builds the results window with its results model and embedded player as child objects, so both
 * are deleted along with the window.
 */
#include "results/form2.h"

#include "results/playerwidget.h"
#include "results/resultsmodel.h"

Form2::Form2(const AppContext &context, QWidget *mainWindow, QWidget *parent)
    : QWidget(parent), m_context(context), m_mainWindow(mainWindow),
      m_results(new ResultsModel(this))
{
    WindowsMediaPlayer1 = new PlayerWidget(this);
}

Form2::~Form2() = default;

void Form2::Form_Load() {}
