#pragma once

#include <QFutureWatcher>
#include <QPromise>
#include <QThreadPool>
#include <functional>
#include <memory>

// Runs `work` on `pool` (the global one by default), then `done` on `context`'s thread from its
// event loop. Should `context` go first, `done` is dropped and `work` still runs to its end;
// `work` must therefore hold nothing of `context`. (QtConcurrent would do this too, but the
// conversion core links Qt Core alone.)
inline void runOffThread(QObject *context, std::function<void()> work, std::function<void()> done,
                         QThreadPool *pool = QThreadPool::globalInstance())
{
    auto promise = std::make_shared<QPromise<void>>();
    auto *watcher = new QFutureWatcher<void>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context,
                     [watcher, done = std::move(done)] {
                         watcher->deleteLater();
                         if (done)
                             done();
                     });
    watcher->setFuture(promise->future());
    pool->start([promise, work = std::move(work)] {
        promise->start();
        work();
        promise->finish();
    });
}
