#include "results/savejob.h"

#include "results/resultsaver.h"
#include "results/resultsmodel.h"
#include "settings/errorreport.h"
#include "util/whenfinished.h"

#include <QtConcurrent/QtConcurrentRun>
#include <utility>

TrappingHandler saveResultsHandler(MessageBoxes &messages, QWidget *window)
{
    return TrappingHandler(
        messages, window,
        handlerLabel(QStringLiteral("Form2"), QStringLiteral("PushButton6_Click")));
}

SaveJob::SaveJob(const ResultsModel &results, MessageBoxes &messages, QWidget *window,
                 const QString &folder, int total, QObject *parent)
    : QObject(parent), m_results(results), m_messages(messages), m_window(window), m_folder(folder),
      m_total(total)
{
    m_copier.setMaxThreadCount(1);
}

SaveJob::~SaveJob()
{
    m_cancel = true;
    m_copier.waitForDone();
}

void SaveJob::start()
{
    startNextCopy();
}

void SaveJob::stop()
{
    m_stopping = true;
    m_cancel = true;
}

void SaveJob::startNextCopy()
{
    // A stop may have come while the copy ran.
    if (m_stopping) {
        emit stopped();
        return;
    }
    if (m_next >= m_total) {
        emit finished(m_saved, m_total, m_folder);
        return;
    }
    TrappingHandler handler = saveResultsHandler(m_messages, m_window);
    QString destination;
    handler.step(127, [&] {
        // A folder text ending in "/" doubles the separator; the file system reads it as one.
        destination = m_folder + QLatin1Char('/') + m_results.displayName(m_next);
    });
    const QString source = m_results.workPath(m_next);
    const bool first = m_next == 0;
    m_copying = true;
    const QFuture<void> copying =
        QtConcurrent::run(&m_copier, [this, folder = m_folder, source, destination, first] {
            try {
                // A save killed half-way left its temporary file; this program's own to remove.
                if (first)
                    removeAbandonedPartialCopies(folder);
                saveResultCopy(source, destination, &m_cancel);
            } catch (...) {
                m_failure = std::current_exception();
            }
        });
    whenFinished(this, copying, [this] { copyFinished(); });
}

void SaveJob::copyFinished()
{
    m_copying = false;
    const std::exception_ptr failure = std::exchange(m_failure, nullptr);
    if (!m_stopping) {
        TrappingHandler handler = saveResultsHandler(m_messages, m_window);
        if (handler.step(128, [&] {
                if (failure)
                    std::rethrow_exception(failure);
            }))
            ++m_saved;
        handler.step(130, [] {});
    }
    ++m_next;
    startNextCopy();
}
