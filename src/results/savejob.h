#pragma once

#include <QObject>
#include <QString>
#include <QThreadPool>
#include <atomic>
#include <exception>

class MessageBoxes;
class QWidget;
class ResultsModel;
class TrappingHandler;

// The error report of "Save Results": the window's checks before a save and the save's own
// steps report under the one label.
TrappingHandler saveResultsHandler(MessageBoxes &messages, QWidget *window);

// One "Save Results": the results go one at a time into the folder, each copied on a thread of
// the save's own, so the window keeps drawing and answering while gigabytes are written. A copy
// that fails is reported over `window` before the next one begins.
class SaveJob : public QObject {
    Q_OBJECT

public:
    // Saves the first `total` rows of `results` into the folder text `folder`.
    SaveJob(const ResultsModel &results, MessageBoxes &messages, QWidget *window,
            const QString &folder, int total, QObject *parent = nullptr);
    // A copy still running is stopped and waited for: it takes one chunk at most.
    ~SaveJob() override;

    void start();
    // Stops the copy under way at its next chunk (its file is discarded; what is under the
    // destination's name stays whole) and starts no other. stopped() follows once no copy runs.
    void stop();
    // True while a copy runs on the save's thread.
    bool isCopying() const { return m_copying; }

signals:
    // Every copy is over: `saved` of `total` results were copied into the folder text `folder`.
    void finished(int saved, int total, const QString &folder);
    // After stop(), once the copy that ran has ended.
    void stopped();

private:
    void startNextCopy();
    void copyFinished();

    const ResultsModel &m_results;
    MessageBoxes &m_messages;
    QWidget *m_window;
    QString m_folder;
    int m_total = 0;
    int m_next = 0;
    int m_saved = 0;
    bool m_copying = false;
    bool m_stopping = false;
    std::exception_ptr m_failure; // written by the copier, read once it has finished
    std::atomic<bool> m_cancel{false};
    // The save's one thread. Declared last, so that it is destroyed first: it waits for the
    // copy under way, which writes into the members above.
    QThreadPool m_copier;
};
