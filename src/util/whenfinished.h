#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <utility>

// Calls `done` on `context`'s thread from its event loop once `future` has finished, also when
// it has finished already; should `context` go first, `done` is dropped. QFuture::then(context,
// ...) of Qt 6.4 does neither: it calls a finished future's continuation at once, inside then(),
// and asserts on a context that has gone.
template <typename T, typename Done>
void whenFinished(QObject *context, const QFuture<T> &future, Done done)
{
    auto *watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context,
                     [watcher, done = std::move(done)]() mutable {
                         watcher->deleteLater();
                         done();
                     });
    watcher->setFuture(future);
}
