#include "util/cleanuppool.h"

#include <QThreadPool>

QThreadPool &cleanUpPool()
{
    // Never deleted: QThreadPool's destructor waits for its threads without limit. A thread still
    // blocked as the program ends goes with the process.
    static QThreadPool *const pool = [] {
        auto *threads = new QThreadPool;
        // A blocked clean-up holds its thread; those of folders that still answer get others.
        threads->setMaxThreadCount(16);
        return threads;
    }();
    return *pool;
}
