#pragma once

#include "convert/batchreport.h"
#include "convert/workfolder.h"

#include <QObject>
#include <memory>
#include <optional>
#include <vector>

// The run folders this instance holds: one in each temp folder its runs used, and an ended
// instance's, taken over to show its finished results. When the program ends they go with their
// work files, or stay for the next start to offer.
class InstanceRunFolders : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~InstanceRunFolders() override;

    // This instance's run folder in `base`, made on first use and made anew when it was removed
    // from outside meanwhile (a temp cleaner); "" when none can be had, and `error` then holds
    // the system's error number (0 when it is not known).
    QString folderIn(const QString &base, int &error);
    // Whether removeAll() or keepAll() has been called: no folder is made after them.
    bool closed() const { return m_closed; }
    // Removes every run folder with its files, then, off this thread, what instances that no
    // longer run left beside them; allHandled() follows.
    void removeAll();
    // Leaves every run folder as it is, for the next start to offer; allHandled() follows.
    void keepAll();

    // Looks, off this thread, for an ended instance's run with finished results to show;
    // unshownRunFound() follows when there is one.
    void lookForUnshownRun();
    // What became of that run's files, its folder from now on held as this instance's own;
    // nothing when there is no such run.
    std::optional<BatchReport> takeUnshownRun();
    void discardUnshownRun();

signals:
    void allHandled();
    void unshownRunFound(const RunRecord &record);

private:
    std::vector<std::unique_ptr<RunFolder>> m_folders;
    UnshownRun m_unshown; // an ended instance's run, until it is shown or discarded
    bool m_closed = false;
};
