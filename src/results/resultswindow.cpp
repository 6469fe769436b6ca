#include "results/resultswindow.h"

#include "results/playercontrols.h"
#include "results/playerwidget.h"
#include "results/resultsaver.h"
#include "results/resultsmodel.h"
#include "results/savejob.h"
#include "settings/errorreport.h"
#include "settings/settings.h"
#include "util/cleanuppool.h"
#include "util/fileutil.h"
#include "util/twips.h"
#include "widgets/accessaids.h"
#include "widgets/appicon.h"
#include "widgets/screenfit.h"
#include "widgets/windowcontrols.h"
#include "widgets/windowroutines.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QThreadPool>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>
#include <functional>

static const QString kOutputFolderKey = QStringLiteral("Output Folder");

namespace {
// The results list. Moving to another row with the keyboard chooses it, as a click does; a
// current row set any other way (focus, refill) plays nothing.
class ResultsListView : public FocusFramedTreeView {
public:
    using FocusFramedTreeView::FocusFramedTreeView;
    std::function<void(int)> onKeyboardChoice;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        const QModelIndex before = currentIndex();
        FocusFramedTreeView::keyPressEvent(event);
        if (currentIndex().isValid() && currentIndex() != before && onKeyboardChoice)
            onKeyboardChoice(currentIndex().row());
    }
};
} // namespace

ResultsWindow::ResultsWindow(const AppContext &context, QWidget *mainWindow, QWidget *parent)
    : QWidget(parent), m_context(context), m_mainWindow(mainWindow),
      m_results(new ResultsModel(this)), m_savePointer(new OperationPointer(this))
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(tr("Preview"));
    setFont(QFont(QStringLiteral("Arial"), 9, QFont::Bold));

    createList();
    WindowsMediaPlayer1 = new PlayerWidget(this);
    WindowsMediaPlayer1->setObjectName(QStringLiteral("WindowsMediaPlayer1"));
    Frame1 = new QGroupBox(tr("Save Result(s) To This Folder"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Text1 = new QLineEdit(Frame1);
    Text1->setObjectName(QStringLiteral("Text1"));
    createButtons();
    setUpAccessibility();

    layoutControls();
    // Fitted again when the window goes to another screen or its screen changes.
    new ScreenFit(this, [this] { layoutControls(); });
    connectControls();
}

void ResultsWindow::createList()
{
    auto *list = new ResultsListView(this);
    list->onKeyboardChoice = [this](int row) { ListView1_ItemClick(row); };
    ListView1 = list;
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setFont(QFont(QStringLiteral("Arial"), 9, QFont::Bold));
    ListView1->setModel(m_results);
    ListView1->setRootIsDecorated(false);
    ListView1->setItemsExpandable(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setAllColumnsShowFocus(true);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Saving uses the display names the run set, so they are not edited in place.
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The column keeps the width it is given, as the input list's does; the rest stays empty.
    ListView1->header()->setStretchLastSection(false);
}

void ResultsWindow::createButtons()
{
    PushButton7 = makeWindowButton(Frame1, "PushButton7", tr("..."));
    PushButton8 = makeWindowButton(this, "PushButton8", tr("< Back"));
    PushButton6 = makeWindowButton(this, "PushButton6", tr("Save Results"));
    QFont buttonFont(QStringLiteral("Arial"));
    buttonFont.setPointSizeF(11.25);
    buttonFont.setBold(true);
    for (QPushButton *button : {PushButton7, PushButton8, PushButton6})
        button->setFont(buttonFont);
}

void ResultsWindow::setUpAccessibility()
{
    // Names for assistive technology where the caption is punctuation or missing.
    ListView1->setAccessibleName(tr("Converted files"));
    Text1->setAccessibleName(tr("Output folder"));
    PushButton7->setAccessibleName(tr("Choose the output folder"));
    PushButton8->setAccessibleName(tr("Back"));

    // Tab order follows the screen: the list, the player's controls, then the lower part.
    PlayerControls *controls = WindowsMediaPlayer1->controls();
    setTabChain({ListView1, controls->playButton(), controls->stopButton(), controls->seekSlider(),
                 controls->volumeSlider(), Text1, PushButton7, PushButton8, PushButton6});
}

void ResultsWindow::connectControls()
{
    connect(PushButton6, &QPushButton::clicked, this, &ResultsWindow::PushButton6_Click);
    connect(PushButton7, &QPushButton::clicked, this, &ResultsWindow::PushButton7_Click);
    connect(PushButton8, &QPushButton::clicked, this, &ResultsWindow::PushButton8_Click);
    connect(Text1, &QLineEdit::textChanged, this, &ResultsWindow::Text1_Change);
    // A click plays the clicked row, even the one already playing.
    connect(ListView1, &QTreeView::clicked, this,
            [this](const QModelIndex &index) { ListView1_ItemClick(index.row()); });
}

ResultsWindow::~ResultsWindow()
{
    delete m_save;
}

void ResultsWindow::layoutControls()
{
    const double dpi = windowDpi(this);
    m_columnRescaler.rescale(ListView1->header(), dpi);
    // Where the window is taller than the screen allows, the picture gives up height first and
    // the list after it, down to what keeps them usable; every control stays on screen.
    const QRect list = twipsRect(120, 120, 7800, 1815, dpi);
    const QRect player = twipsRect(120, 2040, 7800, 5895, dpi);
    const int fullHeight = twipsToPixels(9465, dpi);
    const int excess = std::max(0, fullHeight - availableClientHeight(this));
    const int playerMinimum = WindowsMediaPlayer1->controls()->sizeHint().height() * 3;
    const int listMinimum = ListView1->fontMetrics().height() * 4;
    const int playerCut = heightToGiveUp(excess, player.height(), playerMinimum);
    const int listCut = heightToGiveUp(excess - playerCut, list.height(), listMinimum);
    const int belowPlayer = playerCut + listCut;

    setFixedSize(twipsToPixels(8040, dpi), fullHeight - belowPlayer);
    ListView1->setGeometry(list.adjusted(0, 0, 0, -listCut));
    WindowsMediaPlayer1->setGeometry(player.adjusted(0, -listCut, 0, -belowPlayer));
    Frame1->setGeometry(twipsRect(120, 8010, 7800, 810, dpi).translated(0, -belowPlayer));
    Text1->setGeometry(twipsRect(240, 300, 6540, 345, dpi));
    PushButton7->setGeometry(twipsRect(6840, 300, 720, 345, dpi));
    PushButton8->setGeometry(twipsRect(120, 8955, 3720, 405, dpi).translated(0, -belowPlayer));
    PushButton6->setGeometry(twipsRect(3960, 8955, 3960, 405, dpi).translated(0, -belowPlayer));
}

void ResultsWindow::Form_Load()
{
    ApplySystemColours(this);
    CentreForm(this);
    setWindowTitle(QStringLiteral("Quenlide"));
    setWindowIcon(applicationIcon());
    // The hand over the buttons; the list, the frame and the bare window keep the default.
    setHandPointer({PushButton6, PushButton7, PushButton8},
                   m_context.programFolder + QStringLiteral("/HAND-M.CUR"));
    // The default is looked up even when a stored value exists; setting the text stores it.
    const QString desktop = GetDesktopPath();
    Text1->setText(ReadSetting(kOutputFolderKey, desktop));
    m_results->setHeaderText(tr("Preview"));
    ListView1->header()->resizeSection(0, twipsToPixels(6500, windowDpi(this)));
}

void ResultsWindow::removeAbandonedSaveCopies()
{
    cleanUpPool().start([] {
        try {
            if (const QString folder = ReadSetting(kOutputFolderKey, GetDesktopPath());
                !folder.isEmpty())
                removeAbandonedPartialCopies(folder);
        } catch (const QuenlideError &) {
            // An unreadable store names no folder; the next save into one cleans it.
        }
    });
}

QStringList ResultsWindow::mColMP4Files() const
{
    return m_results->workPaths();
}

void ResultsWindow::ListView1_ItemClick(int row)
{
    if (m_results->count() == 0 || row < 0 || row >= m_results->count())
        return;
    OperationPointer busy;
    busy.setValue(PointerHourglass);
    WindowsMediaPlayer1->setURL(m_results->workPath(row));
}

void ResultsWindow::Text1_Change(const QString &text)
{
    // This handler has no error report. A store that cannot be written is told once, not on
    // every keystroke, and again only after it has worked in between.
    try {
        WriteSetting(kOutputFolderKey, text);
        m_settingStoreFailed = false;
    } catch (const QuenlideError &error) {
        if (!m_settingStoreFailed) {
            m_settingStoreFailed = true;
            showMessage(error.description(), MessageIcon::Warning);
        }
    }
}

void ResultsWindow::showMessage(const QString &text, MessageIcon icon)
{
    showPlainMessage(m_context.services.messages, this, text, icon);
}

void ResultsWindow::PushButton6_Click()
{
    if (m_save || m_shuttingDown)
        return;
    TrappingHandler handler = saveResultsHandler(m_context.services.messages, this);
    const QString folder = Text1->text();
    if (handler.test(106, [&] { return !outputFolderExists(folder); })) {
        handler.step(108,
                     [&] { showMessage(tr("Output folder not exists."), MessageIcon::Warning); });
        return;
    }
    int count = 0;
    handler.step(110, [&] { count = m_results->count(); });
    m_save = new SaveJob(*m_results, m_context.services.messages, this, folder, count, this);
    connect(m_save, &SaveJob::finished, this, &ResultsWindow::showSaveDone);
    connect(m_save, &SaveJob::stopped, this, [this] {
        endSave();
        finishShutDown();
    });
    m_savePointer->setValue(PointerHourglass);
    emit saveStarted();
    m_save->start();
}

void ResultsWindow::showSaveDone(int saved, int total, const QString &folder)
{
    endSave();
    // Told before the box, which waits for the user: the work is over already.
    emit saveFinished(saved, total, folder);
    saveResultsHandler(m_context.services.messages, this).step(132, [&] {
        showMessage(tr("Done."), MessageIcon::None);
    });
}

void ResultsWindow::PushButton7_Click()
{
    if (m_save)
        return;
    auto handler = std::make_shared<TrappingHandler>(
        m_context.services.messages, this,
        handlerLabel(QStringLiteral("Form2"), QStringLiteral("PushButton7_Click")));
    handler->step(100, [&] {
        m_context.services.folders.pickFolder(
            this, tr("Please select folder:"),
            [this, handler](const QString &answer) { takePickedFolder(*handler, answer); });
    });
}

void ResultsWindow::takePickedFolder(TrappingHandler &handler, const QString &answer)
{
    if (handler.test(102, [&] { return answer.isEmpty(); }))
        return;
    if (handler.test(104, [&] { return !answer.endsWith(QLatin1Char('/')); }))
        handler.step(106, [&] { Text1->setText(answer + QLatin1Char('/')); });
    else
        handler.step(108, [&] { Text1->setText(answer); });
}

void ResultsWindow::PushButton8_Click()
{
    if (m_save)
        return;
    TrappingHandler handler(
        m_context.services.messages, this,
        handlerLabel(QStringLiteral("Form2"), QStringLiteral("PushButton8_Click")));
    // Unloaded without holding the window up; the work files may go meanwhile.
    handler.step(100, [&] { WindowsMediaPlayer1->release(); });
    handler.step(102, [] {});
    int count = 0;
    handler.step(104, [&] { count = m_results->count(); });
    for (int i = 0; i < count; ++i) {
        const QString path = m_results->workPath(i);
        if (handler.test(106, [&] { return isOrdinaryFile(path); }))
            handler.step(108, [&] { DeleteFileQuietly(path); });
        handler.step(110, [] {});
    }
    handler.step(112, [&] {
        if (m_mainWindow)
            m_mainWindow->show();
    });
    handler.step(114, [&] { hide(); });
}

void ResultsWindow::endSave()
{
    // Called from the job's own signal: it goes once that is over.
    m_save->deleteLater();
    m_save = nullptr;
    m_savePointer->setValue(PointerDefault);
}

void ResultsWindow::shutDown(bool keepWorkFiles)
{
    if (m_shuttingDown)
        return;
    m_shuttingDown = true;
    m_keepWorkFiles = keepWorkFiles;
    // A copy that runs stops at its next chunk and finishes the shut-down when it is gone.
    if (m_save)
        m_save->stop();
    connect(
        WindowsMediaPlayer1, &PlayerWidget::released, this,
        [this] {
            m_playerReleased = true;
            finishShutDown();
        },
        Qt::SingleShotConnection);
    WindowsMediaPlayer1->release();
}

void ResultsWindow::finishShutDown()
{
    // A copy that runs must stop first.
    if (m_shutDownFinished || !m_playerReleased || (m_save && m_save->isCopying()))
        return;
    m_shutDownFinished = true;
    for (const QString &path : m_results->workPaths()) {
        if (!m_keepWorkFiles && isOrdinaryFile(path))
            DeleteFileQuietly(path);
    }
    emit shutDownFinished();
}

void ResultsWindow::closeEvent(QCloseEvent *event)
{
    // Closing is never refused. The window goes at once; the way out does the clean-up.
    event->accept();
    hide();
    emit programEndRequested();
}
