#pragma once

#include "convert/timeleft.h"

#include <QList>
#include <QObject>
#include <QPersistentModelIndex>
#include <QStringList>

class QAbstractItemModel;

// The rows a run has taken, in their order: those done, the one under way and those waiting.
// Rows removed before their turn leave it; rows added while the run works join its end. The
// sources' sizes are read off the window's thread and told to the estimate of the time left.
class RunQueue : public QObject {
    Q_OBJECT

public:
    explicit RunQueue(TimeLeftEstimate &timeLeft, QObject *parent = nullptr);

    void clear();
    // Takes rows `first` to `last` of column 0 of `inputs` as waiting files; returns their rows.
    QList<QPersistentModelIndex> take(const QAbstractItemModel &inputs, int first, int last);
    // The waiting files whose rows were removed leave. What is done, and the file under way,
    // stay the run's: their results are kept.
    void dropRemovedRows();
    // Moves on to the next file waiting; false when none is left.
    bool advance();
    // The file under way leaves (its row was removed); the next one takes its turn.
    void dropCurrent();

    int count() const { return int(m_files.size()); }
    // The file under way, or the last one done, counted from 0; -1 before the first.
    qsizetype current() const { return m_current; }
    QPersistentModelIndex currentRow() const { return m_files[m_current].row; }
    // The paths of the files from `index` on, in their order.
    QStringList pathsFrom(qsizetype index) const;

private:
    void readSizesOffThread(qsizetype from);

    struct QueuedFile {
        QPersistentModelIndex row;
        QString path;      // its text when it was taken: a row's text never changes
        qint64 serial = 0; // in the order taken, to find the file again when its size comes
        qint64 bytes = -1; // the source's size, once read off the window's thread
    };
    TimeLeftEstimate &m_timeLeft;
    QList<QueuedFile> m_files;
    qsizetype m_current = -1;
    qint64 m_nextSerial = 0;
};
