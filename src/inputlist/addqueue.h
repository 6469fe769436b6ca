#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QElapsedTimer;

class FolderWalk;

// One thing an add puts into the list, taken in turn.
struct AddItem {
    enum class Kind {
        Row,     // `path` as it stands
        Folder,  // the files of the tree below `path` (a walk entry, ending in "/") that match
                 // `pattern`, leaving out names that begin with "~"
        Dropped, // a dropped file as it stands, or the whole tree of a dropped folder; a hidden
                 // folder counts as a file, and an item that no longer exists adds nothing
    };
    Kind kind = Kind::Row;
    QString path;
    QString pattern;
};

// One add: its items, in order, and what the adder does around them.
struct AddRequest {
    QList<AddItem> items;
    std::function<void(const QString &row)> addRow; // appends one row
    std::function<void()> started;                  // before the first row
    std::function<void()> finished;                 // after the last row
    std::function<void()> cancelled; // instead, when the add is cancelled once started
    std::function<void(const QString &description)> walkFailed; // a folder walk broke off
    // Files and folders the add cannot take, their names not being text in the file-name
    // encoding: those known when it is asked for, then those its walks find.
    int leftOut = 0;
    std::function<void(int count)> reportLeftOut; // after `finished`, when any were left out
};

// Puts the adds' rows into the list in the order the adds were asked for. A folder tree is
// listed on a thread of its own while its rows are added here, a few milliseconds' worth per
// turn of the event loop, so the window keeps responding. An add asked for while another is
// under way waits its turn, so the rows of each add stay together; removals and Clear take
// effect at once, and later rows go to the then-current end.
class AddQueue : public QObject {
    Q_OBJECT

public:
    explicit AddQueue(QObject *parent = nullptr);
    ~AddQueue() override;

    // With nothing else waiting the add starts at once; its rows go in over as many turns as
    // they need, and `finished` says when they are all in.
    void add(AddRequest request);
    // True while an add is under way or waiting.
    bool isBusy() const { return !m_adds.empty(); }
    // Ends every add at once: no further row is added, and of what they run only the add under
    // way's `cancelled`.
    void cancel();

signals:
    // The last add waiting has ended.
    void idle();

private:
    struct Pending {
        AddRequest request;
        qsizetype nextItem = 0;
        bool started = false;
    };

    // Adds rows until the queue must wait for a walk or the turn is used up.
    void pump();
    void beginFrontAdd();
    // The rows in hand go in; false when the turn ran out first (the next one is scheduled).
    bool addRowsInHand(const QElapsedTimer &turn);
    // The walk's rows found so far are in hand, or it has ended; false while it looks on.
    bool takeWalkRows();
    // The front add's next item starts, or the add ends; false when the queue must wait.
    bool advanceFrontAdd();
    void drop();
    void scheduleTurn();
    void startItem(const AddItem &item);
    void startWalk(const QString &entry, const QString &pattern);
    void reapEndedWalks();

    std::deque<Pending> m_adds;
    QStringList m_rows; // rows in hand for the current add
    qsizetype m_nextRow = 0;
    std::unique_ptr<FolderWalk> m_walk;               // the current add's walk
    std::vector<std::unique_ptr<FolderWalk>> m_ended; // walks whose threads may still run
    QTimer m_batchTimer;
};
