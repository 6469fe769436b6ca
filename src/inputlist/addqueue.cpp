#include "inputlist/addqueue.h"

#include "inputlist/folderroutines.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QMutex>
#include <QThread>
#include <atomic>

namespace {

// Rows are added for about this long per turn of the event loop; the rest waits for the next.
constexpr qint64 kTurnNs = 4'000'000;
// A walk's rows are taken at most this often: fewer, larger batches cost fewer repaints.
constexpr int kBatchMs = 10;

} // namespace

// A folder tree listed on a thread of its own: the thread hands over each folder's rows as soon
// as it has read the folder, and announces them; the window's thread takes them.
class FolderWalk {
public:
    struct FoundSoFar {
        QStringList rows;
        int leftOut = 0; // names the walk could not list
        bool done = false;
        QString failure; // why it broke off, once done
    };

    FolderWalk(const QString &entry, const QString &pattern, std::function<void()> announce)
        : m_announce(std::move(announce))
    {
        m_thread.reset(QThread::create([this, entry, pattern] { run(entry, pattern); }));
        m_thread->start();
    }

    // After cancel() the thread ends within one directory entry (or one folder's sort).
    ~FolderWalk()
    {
        cancel();
        m_thread->wait();
    }

    QThread *thread() const { return m_thread.get(); }
    void cancel() { m_cancelled.store(true, std::memory_order_relaxed); }

    // What the thread has handed over since the last call.
    FoundSoFar take()
    {
        QMutexLocker lock(&m_mutex);
        m_announced = false;
        return FoundSoFar{std::exchange(m_rows, {}), std::exchange(m_leftOut, 0), m_done,
                          m_failure};
    }

private:
    void run(const QString &entry, const QString &pattern)
    {
        const WalkStopped stopped = [this] { return m_cancelled.load(std::memory_order_relaxed); };
        const auto visit = [this](const QString &folder, const QStringList &files, int leftOut) {
            QStringList rows;
            for (const QString &name : files) {
                if (!name.startsWith(QLatin1Char('~')))
                    rows.append(folderRowPath(folder, name));
            }
            if (!rows.isEmpty() || leftOut > 0)
                handOver(std::move(rows), leftOut);
        };
        QString failure;
        try {
            walkFolderTree(entry, pattern, stopped, visit);
        } catch (const std::exception &error) {
            // The rows found so far stay; the adder reports the break.
            failure = QString::fromLocal8Bit(error.what());
        }
        handOver({}, 0, true, failure);
    }

    void handOver(QStringList rows, int leftOut, bool done = false, const QString &failure = {})
    {
        bool announce = false;
        {
            QMutexLocker lock(&m_mutex);
            m_rows.append(std::move(rows));
            m_leftOut += leftOut;
            m_done = done;
            m_failure = failure;
            // One announcement until the rows are taken: a fast walk does not flood the queue.
            announce = !std::exchange(m_announced, true);
        }
        if (announce)
            m_announce();
    }

    std::function<void()> m_announce;
    std::atomic<bool> m_cancelled{false};
    QMutex m_mutex;
    QStringList m_rows;
    int m_leftOut = 0;
    bool m_done = false;
    QString m_failure;
    bool m_announced = false;
    std::unique_ptr<QThread> m_thread;
};

AddQueue::AddQueue(QObject *parent) : QObject(parent)
{
    m_batchTimer.setSingleShot(true);
    m_batchTimer.setInterval(kBatchMs);
    connect(&m_batchTimer, &QTimer::timeout, this, &AddQueue::pump);
}

AddQueue::~AddQueue()
{
    // What the adds hold around their rows belongs to the window, which is going too.
    drop();
    m_ended.clear();
}

void AddQueue::add(AddRequest request)
{
    m_adds.push_back(Pending{std::move(request)});
    if (m_adds.size() == 1)
        pump();
}

void AddQueue::cancel()
{
    // The add under way takes back what it set up around its rows (the hourglass).
    std::function<void()> cancelled;
    if (!m_adds.empty() && m_adds.front().started)
        cancelled = std::move(m_adds.front().request.cancelled);
    drop();
    if (cancelled)
        cancelled();
}

void AddQueue::drop()
{
    m_adds.clear();
    m_rows.clear();
    m_nextRow = 0;
    if (m_walk) {
        // Not waited for: the thread ends by itself, and its end is reaped.
        m_walk->cancel();
        m_ended.push_back(std::move(m_walk));
    }
}

void AddQueue::scheduleTurn()
{
    QMetaObject::invokeMethod(this, &AddQueue::pump, Qt::QueuedConnection);
}

void AddQueue::pump()
{
    QElapsedTimer turn;
    turn.start();
    while (!m_adds.empty()) {
        beginFrontAdd();
        if (!addRowsInHand(turn))
            return;
        if (m_walk ? !takeWalkRows() : !advanceFrontAdd())
            return;
        if (turn.nsecsElapsed() >= kTurnNs) {
            scheduleTurn();
            return;
        }
    }
}

void AddQueue::beginFrontAdd()
{
    Pending &front = m_adds.front();
    if (std::exchange(front.started, true))
        return;
    if (front.request.started)
        front.request.started();
}

bool AddQueue::addRowsInHand(const QElapsedTimer &turn)
{
    const auto addRow = m_adds.front().request.addRow;
    while (m_nextRow < m_rows.size()) {
        addRow(m_rows.at(m_nextRow++));
        if (m_nextRow % 32 == 0 && turn.nsecsElapsed() >= kTurnNs) {
            scheduleTurn();
            return false;
        }
    }
    m_rows.clear();
    m_nextRow = 0;
    return true;
}

bool AddQueue::takeWalkRows()
{
    FolderWalk::FoundSoFar found = m_walk->take();
    m_adds.front().request.leftOut += found.leftOut;
    if (!found.rows.isEmpty()) {
        m_rows = std::move(found.rows);
        return true;
    }
    // Not done: the walk announces its next rows.
    if (!found.done)
        return false;
    m_ended.push_back(std::move(m_walk));
    reapEndedWalks();
    const auto walkFailed = m_adds.front().request.walkFailed;
    if (!found.failure.isEmpty() && walkFailed)
        walkFailed(found.failure);
    return true;
}

bool AddQueue::advanceFrontAdd()
{
    Pending &current = m_adds.front();
    if (current.nextItem < current.request.items.size()) {
        startItem(current.request.items.at(current.nextItem++));
        // A walk's rows come with its announcement, never within the call that started it.
        return !m_walk;
    }
    const auto finished = std::move(current.request.finished);
    const auto reportLeftOut = std::move(current.request.reportLeftOut);
    const int leftOut = current.request.leftOut;
    m_adds.pop_front();
    if (finished)
        finished();
    if (leftOut > 0 && reportLeftOut)
        reportLeftOut(leftOut);
    if (m_adds.empty()) {
        emit idle();
        return false;
    }
    return true;
}

void AddQueue::startItem(const AddItem &item)
{
    switch (item.kind) {
    case AddItem::Kind::Row:
        m_rows.append(item.path);
        return;
    case AddItem::Kind::Folder:
        startWalk(item.path, item.pattern);
        return;
    case AddItem::Kind::Dropped:
        break;
    }
    // File lists name folders without a trailing separator; some sources add one.
    QString path = item.path;
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const QFileInfo info(path);
    // Gone since the drag began (or a link to nothing): there is nothing to add.
    if (!info.exists())
        return;
    // A hidden folder is not found by the folder test and so counts as a file. A dropped link
    // to a folder is walked like the folder: the user chose it, and links inside are not
    // followed.
    if (info.isDir() && !info.fileName().startsWith(QLatin1Char('.')))
        startWalk(folderListEntry(path), QStringLiteral("*.*"));
    else
        m_rows.append(item.path);
}

void AddQueue::startWalk(const QString &entry, const QString &pattern)
{
    // Announced from the walk's thread; the batch timer belongs to this one.
    m_walk = std::make_unique<FolderWalk>(entry, pattern, [this] {
        QMetaObject::invokeMethod(
            this, [this] { m_batchTimer.start(); }, Qt::QueuedConnection);
    });
    connect(m_walk->thread(), &QThread::finished, this, &AddQueue::reapEndedWalks);
}

void AddQueue::reapEndedWalks()
{
    // A thread announces its end just before it stops; one not yet stopped is reaped with the
    // next, or when the queue goes.
    std::erase_if(m_ended, [](const std::unique_ptr<FolderWalk> &walk) {
        return walk->thread()->isFinished();
    });
}
