#include "convert/runqueue.h"

#include "util/whenfinished.h"

#include <QAbstractItemModel>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <memory>

RunQueue::RunQueue(TimeLeftEstimate &timeLeft, QObject *parent)
    : QObject(parent), m_timeLeft(timeLeft)
{
}

void RunQueue::clear()
{
    m_files.clear();
    m_current = -1;
}

QList<QPersistentModelIndex> RunQueue::take(const QAbstractItemModel &inputs, int first, int last)
{
    const qsizetype from = m_files.size();
    QList<QPersistentModelIndex> rows;
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = inputs.index(row, 0);
        m_files.append({QPersistentModelIndex(index), index.data(Qt::DisplayRole).toString(),
                        m_nextSerial++, -1});
        rows.append(m_files.last().row);
    }
    m_timeLeft.filesWaiting(m_files.size() - from);
    readSizesOffThread(from);
    return rows;
}

void RunQueue::readSizesOffThread(qsizetype from)
{
    if (from >= m_files.size())
        return;
    // On a network share a stat may take a while; thousands of them would freeze the window.
    auto paths = std::make_shared<QStringList>(pathsFrom(from));
    auto sizes = std::make_shared<QList<qint64>>();
    const qint64 firstSerial = m_files[from].serial;
    const QFuture<void> reading = QtConcurrent::run([paths, sizes] {
        for (const QString &path : std::as_const(*paths))
            sizes->append(std::max<qint64>(QFileInfo(path).size(), 0));
    });
    whenFinished(this, reading, [this, sizes, firstSerial] {
        for (qsizetype i = 0; i < sizes->size(); ++i) {
            // Serials only grow: a file of an earlier run, or one removed, is not found.
            const qint64 serial = firstSerial + i;
            const auto file = std::lower_bound(
                m_files.begin(), m_files.end(), serial,
                [](const QueuedFile &queued, qint64 wanted) { return queued.serial < wanted; });
            if (file == m_files.end() || file->serial != serial || file->bytes >= 0)
                continue;
            file->bytes = sizes->at(i);
            if (file - m_files.begin() > m_current)
                m_timeLeft.waitingSized(file->bytes);
        }
    });
}

void RunQueue::dropRemovedRows()
{
    const auto firstWaiting = m_files.begin() + (m_current + 1);
    const auto gone = std::remove_if(firstWaiting, m_files.end(), [this](const QueuedFile &file) {
        if (file.row.isValid())
            return false;
        m_timeLeft.waitingLeft(file.bytes);
        return true;
    });
    m_files.erase(gone, m_files.end());
}

bool RunQueue::advance()
{
    if (m_current + 1 >= m_files.size())
        return false;
    m_timeLeft.fileBegins(m_files[++m_current].bytes);
    return true;
}

void RunQueue::dropCurrent()
{
    m_files.removeAt(m_current--);
}

QStringList RunQueue::pathsFrom(qsizetype index) const
{
    QStringList paths;
    for (qsizetype i = index; i < m_files.size(); ++i)
        paths.append(m_files[i].path);
    return paths;
}
