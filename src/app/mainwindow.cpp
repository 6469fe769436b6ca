/*
 * Builds the main window's controls in fixed twip rectangles, wires the buttons and the list to
 * the list adders, and turns the batch run's signals into row states, progress-bar text and the
 * results window, which is made on first use. Start-up runs through Form_Load, then the splash,
 * then finishLoad. finishLoad shows the window, adds the command-line files and looks for results
 * an earlier instance left unshown. Ending starts in endProgram, which stops the run and shuts the
 * results window down side by side. finishEnding waits for both to report, then keeps or discards
 * the work files and asks for the end; m_ending lets all this happen only once.
 */
#include "app/mainwindow.h"

#include "app/desktopworkreporter.h"
#include "app/homepage.h"
#include "app/runtexts.h"
#include "convert/batchrun.h"
#include "inputlist/addqueue.h"
#include "inputlist/inputadders.h"
#include "inputlist/inputlist.h"
#include "inputlist/inputlistview.h"
#include "results/playerwidget.h"
#include "results/resultsmodel.h"
#include "results/resultswindow.h"
#include "settings/errorreport.h"
#include "splash/splashwindow.h"
#include "util/fileutil.h"
#include "util/twips.h"
#include "widgets/accessaids.h"
#include "widgets/appicon.h"
#include "widgets/screenfit.h"
#include "widgets/textprogressbar.h"
#include "widgets/windowcontrols.h"
#include "widgets/windowroutines.h"

#include <QCloseEvent>
#include <QDir>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <algorithm>
#include <csignal>
#include <utility>

// The members are made in the order the class declares them, so m_inputList already exists when
// the run is handed it; the run reports through the services rather than touching the controls
// itself.
MainWindow::MainWindow(const AppContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), m_inputList(new InputList(this)),
      m_runPointer(new OperationPointer(this)), m_walkPointer(new OperationPointer(this)),
      m_adds(new AddQueue(this)),
      m_run(std::make_unique<BatchRun>(m_inputList, context.services.messages,
                                       context.services.random, context.services.clock,
                                       context.programFolder, this))
{
    // The controls must exist before connectControls and connectRun, which connect to them.
    makeControls();
    connectControls();
    connectRun();
    // Beside the run's reclaim of dead instances' work folders, from the event loop as that is.
    QMetaObject::invokeMethod(
        this, [] { ResultsWindow::removeAbandonedSaveCopies(); }, Qt::QueuedConnection);
}

// Defined here, where the types held by the unique_ptr members are complete. Members go in reverse
// order of declaration: the reporter first, then the run, the results window and the splash.
MainWindow::~MainWindow() = default;

TrappingHandler MainWindow::trappingHandler(const char *handlerName)
{
    return TrappingHandler(m_context.services.messages, this,
                           handlerLabel(QStringLiteral("Form1"), QLatin1String(handlerName)));
}

void MainWindow::makeControls()
{
    setObjectName(QStringLiteral("Form1"));
    // Lets the white Window colour set below be painted behind the controls.
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    // Set on the window before the children are made; the controls inherit it unless they set
    // their own.
    setFont(QFont(QStringLiteral("Arial"), 9, QFont::Bold));

    ListView1 = new InputListView(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setModel(m_inputList);
    ListView1->setToolTip(tr("Drag and drop files here. Double-click item to remove it. "
                             "Move bar to right and out of window to reveal full names."));
    ListView1->setAccessibleName(tr("Files to convert"));
    // Screen readers get the same help text that the tooltip shows.
    ListView1->setAccessibleDescription(ListView1->toolTip());

    PushButton1 = makeWindowButton(this, "PushButton1", tr("Add WMV File(s)"));
    PushButton3 = makeWindowButton(this, "PushButton3", tr("Add All WMV File(s) In Folder"));
    PushButton6 = makeWindowButton(this, "PushButton6", tr("Clear List"));
    PushButton7 = makeWindowButton(this, "PushButton7", tr("Load Sample/Example Files"));
    PushButton2 = makeWindowButton(this, "PushButton2", tr("Start Converting"));

    ProgressBar1 = new TextProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // Shown until the run sends its own text through progressTextChanged.
    ProgressBar1->setText(tr("Progress Bar"));
    ProgressBar1->setAccessibleName(tr("Conversion progress"));

    // Tab order follows the layout, the list first.
    setTabChain({ListView1, PushButton1, PushButton3, PushButton6, PushButton7, PushButton2});

    // Needs every control made above, since it sets the geometry of each of them.
    layoutControls();
    // Fitted again when the window goes to another screen or its screen changes.
    new ScreenFit(this, [this] { layoutControls(); });
}

void MainWindow::connectControls()
{
    connect(PushButton1, &QPushButton::clicked, this, &MainWindow::PushButton1_Click);
    connect(PushButton2, &QPushButton::clicked, this, &MainWindow::PushButton2_Click);
    connect(PushButton3, &QPushButton::clicked, this, &MainWindow::PushButton3_Click);
    connect(PushButton6, &QPushButton::clicked, this, &MainWindow::PushButton6_Click);
    connect(PushButton7, &QPushButton::clicked, this, &MainWindow::PushButton7_Click);
    connect(ListView1, &InputListView::removeSelectedRequested, this,
            &MainWindow::RemoveSelectedInputRow);
    // Queued, so the file manager hears that the drop is done before a long folder walk starts.
    connect(ListView1, &InputListView::filesDropped, this, &MainWindow::ListView1_OLEDragDrop,
            Qt::QueuedConnection);
}

void MainWindow::connectRun()
{
    // The run tells; the windows show. Its first clearing loads the results window.
    connect(m_run.get(), &BatchRun::resultsCleared, this,
            [this] { resultsWindow()->results().clear(); });
    connect(m_run.get(), &BatchRun::resultAdded, this,
            [this](const QString &displayName, const QString &workPath, const QString &shortfall) {
                resultsWindow()->results().addResult(displayName, workPath, shortfall);
            });
    connect(m_run.get(), &BatchRun::fileStateChanged, this,
            [this](const QPersistentModelIndex &row, ConversionState state, int percent,
                   const QString &note) {
                // The persistent index goes invalid when the user removes the row or clears the
                // list during the run; that row's state is then dropped.
                if (row.isValid())
                    m_inputList->setRowState(row.row(), state, percent, note);
            });
    connect(m_run.get(), &BatchRun::progressValueChanged, ProgressBar1, &QProgressBar::setValue);
    connect(m_run.get(), &BatchRun::progressTextChanged, ProgressBar1, &TextProgressBar::setText);
    // The run's hourglass is kept apart from the folder walks' hourglass; pointerValue combines
    // the two.
    connect(m_run.get(), &BatchRun::pointerChanged, this,
            [this](int value) { m_runPointer->setValue(value); });
    connect(m_run.get(), &BatchRun::progressed, this, [this](const BatchProgress &progress) {
        ProgressBar1->setDetail(progressDetail(progress));
    });
    // Both ended and stopped clear the per-file detail, so a stale line does not stay after
    // either.
    connect(m_run.get(), &BatchRun::ended, this, [this] { ProgressBar1->setDetail(QString()); });
    connect(m_run.get(), &BatchRun::stopped, this, [this] { ProgressBar1->setDetail(QString()); });
    connect(m_run.get(), &BatchRun::nothingToConvert, this, [this] {
        // An empty start is reported under PushButton2_Click's label, since it comes from that
        // button.
        trappingHandler("PushButton2_Click").step(166, [&] {
            showPlainMessage(m_context.services.messages, this, tr("No files added."),
                             MessageIcon::None);
        });
    });
    connect(m_run.get(), &BatchRun::finished, this, &MainWindow::showRunOutcome);
    connect(m_run.get(), &BatchRun::unshownResultsFound, this, &MainWindow::offerUnshownResults);
    connect(m_run.get(), &BatchRun::unshownResultsShown, this, &MainWindow::showRecoveredRun);
}

// Replaces any earlier reporter. A results window made before this call is not handed to the new
// reporter, so its saves are not reported.
void MainWindow::setDesktopSession(DesktopSession &desktop)
{
    m_workReporter = std::make_unique<DesktopWorkReporter>(desktop, *this);
}

ResultsWindow *MainWindow::resultsWindow()
{
    if (!m_resultsWindow) {
        m_resultsWindow = std::make_unique<ResultsWindow>(m_context, this);
        // Closing the results window ends the program with the default, user-chosen ending, so the
        // work files are discarded.
        connect(m_resultsWindow.get(), &ResultsWindow::programEndRequested, this,
                [this] { endProgram(); });
        // Watched before Form_Load, so a save started from the loaded window is already seen.
        if (m_workReporter)
            m_workReporter->watchResults(*m_resultsWindow);
        m_resultsWindow->Form_Load();
    }
    return m_resultsWindow.get();
}

void MainWindow::endProgram(Ending ending)
{
    // Both windows' closing and the end signals lead here; only the first call counts.
    if (m_ending)
        return;
    m_ending = true;
    m_endingKind = ending;
    // Out of sight first: what follows may take a moment (a converter's grace, the player).
    hide();
    // The run and the save are given up from here on: the machine may sleep again.
    if (m_workReporter)
        m_workReporter->programEnding();
    if (m_splash)
        m_splash->cutShort();
    cancelWalks();
    // Connected before stop() so that a stopped signal sent during stop() itself still arrives;
    // single-shot so that a later stop cannot call finishEnding again.
    connect(
        m_run.get(), &BatchRun::stopped, this,
        [this] {
            m_runStopped = true;
            finishEnding();
        },
        Qt::SingleShotConnection);
    m_run->stop();
    // With no results window there is nothing to shut down; its flag is set at once, and
    // finishEnding goes on if the run has already stopped.
    if (!m_resultsWindow) {
        m_resultsShutDown = true;
        finishEnding();
        return;
    }
    m_resultsWindow->hide();
    connect(
        m_resultsWindow.get(), &ResultsWindow::shutDownFinished, this,
        [this] {
            m_resultsShutDown = true;
            finishEnding();
        },
        Qt::SingleShotConnection);
    // Whether the end was not chosen by the user is passed along to the results window's
    // shut-down.
    m_resultsWindow->shutDown(ending == Ending::NotChosen);
}

void MainWindow::endOnSignal(int signalNumber)
{
    endProgram(signalNumber == SIGINT ? Ending::ChosenByTheUser : Ending::NotChosen);
}

void MainWindow::finishEnding()
{
    // Called by each of the two completions; returns until both flags are set, so the steps below
    // run once, after the later of the two.
    if (!m_runStopped || !m_resultsShutDown)
        return;
    // The end is asked for only when the run reports its work files dealt with; main connects
    // programEndRequested to quit, so the loop ends after that.
    connect(m_run.get(), &BatchRun::workFilesDiscarded, this, &MainWindow::programEndRequested,
            Qt::SingleShotConnection);
    if (m_endingKind == Ending::NotChosen)
        m_run->keepFinishedResults();
    else
        m_run->discardWorkFiles();
}

void MainWindow::offerUnshownResults(const RunRecord &record)
{
    // Not over a run or results the user is already at: they stay for the next start.
    if (m_ending || m_run->isActive() || (m_resultsWindow && m_resultsWindow->isVisible())) {
        // Kept for the next start rather than offered now.
        m_run->keepFinishedResults();
        return;
    }
    MessageRequest question;
    question.parent = this;
    question.title = QStringLiteral("Quenlide");
    question.text = unshownResultsQuestion(record);
    question.buttons = MessageButtons::YesNo;
    question.icon = MessageIcon::Question;
    question.defaultButton = MessageAnswer::Yes;
    m_context.services.messages.open(question, [this](MessageAnswer answer) {
        // Yes brings the recovered run up in the windows; No discards its files.
        if (answer == MessageAnswer::Yes)
            m_run->showUnshownResults();
        else
            m_run->discardUnshownResults();
    });
}

void MainWindow::showRecoveredRun(const BatchReport &report)
{
    // The run's sources come back with what became of them.
    for (const FileOutcome &file : report.files) {
        // Each source is appended, so its row is the last one when its state is set.
        m_inputList->AddInputFile(file.sourcePath);
        m_inputList->setRowState(m_inputList->count() - 1, file.state(), -1, file.note());
    }
    // Shown as a finished run's outcome is: the preview on the first work file, the results window
    // in front, the main window hidden.
    resultsWindow()->WindowsMediaPlayer1->setURL(report.firstWorkPath());
    resultsWindow()->show();
    hide();
}

void MainWindow::showRunOutcome(const BatchReport &report)
{
    TrappingHandler handler = trappingHandler("PushButton2_Click");
    const int total = int(report.files.size());
    const int failed = report.failed();
    // When nothing converted, the main window stays and only the failure box shows, with the
    // details of each file.
    if (!handler.test(156, [&] { return report.converted() > 0; })) {
        handler.step(164, [&] {
            showPlainMessage(m_context.services.messages, this, tr("Failed to convert."),
                             MessageIcon::Warning, failureDetails(report));
        });
        return;
    }
    handler.step(158,
                 [&] { resultsWindow()->WindowsMediaPlayer1->setURL(report.firstWorkPath()); });
    handler.step(160, [&] { resultsWindow()->show(); });
    handler.step(162, [&] { hide(); });
    // The results alone would not say that some sources are missing from them, or that some
    // hold less than their sources declare.
    QStringList counts;
    // For example, 5 files with 2 failed and 1 converted in part give two lines: "2 of 5 files
    // could not be converted." and "1 of 5 files were converted only in part."
    if (failed > 0)
        counts << tr("%n of %1 files could not be converted.", nullptr, failed).arg(total);
    if (const int inPart = report.convertedInPart(); inPart > 0)
        counts << tr("%n of %1 files were converted only in part.", nullptr, inPart).arg(total);
    // Parented to the results window, because the main window is hidden by now.
    if (!counts.isEmpty())
        showPlainMessage(m_context.services.messages, resultsWindow(),
                         counts.join(QLatin1Char('\n')), MessageIcon::Warning,
                         failureDetails(report));
}

void MainWindow::layoutControls()
{
    const double dpi = windowDpi(this);
    // The list's columns follow the same dpi as the rectangles below.
    m_columnRescaler.rescale(ListView1->header(), dpi);
    // On a screen too short for the window, the list gives up height (down to a few rows), so
    // the buttons and the progress bar stay on screen.
    const QRect list = twipsRect(120, 120, 7800, 2295, dpi);
    // 4560 is the progress bar's bottom (4035 + 405) plus the 120 margin; 8040 is the same 120
    // margin on each side of the 7800-wide list and buttons.
    const int fullHeight = twipsToPixels(4560, dpi);
    // Zero when the screen has room, so the cut stays zero and the font is never read.
    const int excess = std::max(0, fullHeight - availableClientHeight(this));
    // The font is measured only when needed: reading the system's fonts can wait until the
    // window has mapped.
    const int cut =
        excess > 0 ? heightToGiveUp(excess, list.height(), ListView1->fontMetrics().height() * 4)
                   : 0;

    // The window is shortened by cut, and every control below the list moves up by the same
    // amount, keeping the 90-twip gap between the list's bottom (120 + 2295 = 2415) and the first
    // buttons at 2505.
    setFixedSize(twipsToPixels(8040, dpi), fullHeight - cut);
    ListView1->setGeometry(list.adjusted(0, 0, 0, -cut));
    PushButton1->setGeometry(twipsRect(120, 2505, 3840, 405, dpi).translated(0, -cut));
    // The right-hand column starts at 4080, which leaves 120 twips between it and the left
    // button's end (120 + 3840 = 3960).
    PushButton3->setGeometry(twipsRect(4080, 2505, 3840, 405, dpi).translated(0, -cut));
    PushButton6->setGeometry(twipsRect(120, 3000, 3840, 405, dpi).translated(0, -cut));
    PushButton7->setGeometry(twipsRect(4080, 3000, 3840, 405, dpi).translated(0, -cut));
    PushButton2->setGeometry(twipsRect(120, 3510, 7800, 405, dpi).translated(0, -cut));
    ProgressBar1->setGeometry(twipsRect(120, 4035, 7800, 405, dpi).translated(0, -cut));
}

void MainWindow::Form_Load()
{
    ApplySkin();
    CentreForm(this);
    setWindowTitle(QStringLiteral("Quenlide"));
    // Runs before the splash; the page goes to the desktop and is not waited for.
    MaybeOpenHomePage(m_context.services.random, m_context.services.desktop);
    m_splash = std::make_unique<SplashWindow>(m_context);
    // The rest of start-up waits for the splash to end.
    connect(m_splash.get(), &SplashWindow::finished, this, &MainWindow::finishLoad);
    m_splash->SplashShow();
}

void MainWindow::finishLoad()
{
    m_inputList->setHeaderText(tr(" WMV File(s)"));
    // 7000 of the list's 7800 twips go to the one column.
    ListView1->header()->resizeSection(0, twipsToPixels(7000, windowDpi(this)));
    show();
    // Once the window is on its way to the screen: neither is needed before it maps.
    setWindowIcon(applicationIcon());
    // The hand over the buttons; the list and the bare window keep the default pointer.
    setHandPointer({PushButton1, PushButton2, PushButton3, PushButton6, PushButton7},
                   m_context.programFolder + QStringLiteral("/HAND-M.CUR"));
    if (!m_startupFiles.isEmpty())
        ListView1_OLEDragDrop(std::exchange(m_startupFiles, {}));
    // After show(), so a question about unshown results has a visible window to sit over.
    m_run->lookForUnshownResults();
}

void MainWindow::ApplySkin()
{
    // No skin engine exists here; the skin file only switches the window to the button face.
    if (isOrdinaryFile(m_context.programFolder + QStringLiteral("/x/o.cjs")))
        ApplySystemColours(this);
}

void MainWindow::RemoveSelectedInputRow()
{
    m_inputList->removeInputRow(ListView1->selectedRow());
}

void MainWindow::PushButton6_Click()
{
    TrappingHandler handler = trappingHandler("PushButton6_Click");
    handler.step(100, [&] { m_inputList->clear(); });
}

void MainWindow::cancelWalks()
{
    m_adds->cancel();
}

AdderContext MainWindow::adderWindow()
{
    // The lambda holds the walk's pointer object rather than this; that object is a child of the
    // window, so it lasts as long as the window does.
    return AdderContext{*m_inputList, m_context, this,
                        [pointer = m_walkPointer](int value) { pointer->setValue(value); },
                        *m_adds};
}

int MainWindow::pointerValue() const
{
    // The hourglass stays while either the run or a folder walk still holds it.
    return std::max(m_runPointer->value(), m_walkPointer->value());
}

void MainWindow::PushButton1_Click()
{
    TrappingHandler handler = trappingHandler("PushButton1_Click");
    AddFilesByDialog(handler, adderWindow());
}

void MainWindow::PushButton3_Click()
{
    TrappingHandler handler = trappingHandler("PushButton3_Click");
    AddFolderByExtension(handler, adderWindow());
}

void MainWindow::PushButton7_Click()
{
    TrappingHandler handler = trappingHandler("PushButton7_Click");
    AddSampleFiles(handler, adderWindow());
}

void MainWindow::ListView1_OLEDragDrop(const QStringList &paths, int leftOut)
{
    // leftOut is zero for the start-up files, through the default.
    AddDroppedItems(adderWindow(), paths, leftOut);
}

void MainWindow::PushButton2_Click()
{
    // An empty list is handled by the run, which answers with nothingToConvert.
    m_run->start();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // The program ends with this window; a converter still running must not outlive it.
    event->accept();
    // Quitting on the last window's close is off, so the loop keeps going until endProgram's chain
    // emits programEndRequested.
    endProgram();
}
