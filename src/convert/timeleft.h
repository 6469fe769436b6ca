#pragma once

#include <QtGlobal>

// The time a run has left, by its sources' sizes: the bytes done so far against the time they
// took. The run tells it of every file it takes, begins and ends. Until the converter has told
// how far it is within a file, and every size is known, nothing can be estimated.
class TimeLeftEstimate {
public:
    // The time left is estimated only once the run has gone on this long: the first seconds of
    // a converter say little about its speed.
    static constexpr qint64 kShortestEstimateMs = 5000;

    // The run began at `nowMs`.
    void begin(qint64 nowMs);
    // `count` files join the run's waiting ones, their sizes not yet known.
    void filesWaiting(qsizetype count) { m_unsized += count; }
    // A waiting file's size, read meanwhile.
    void waitingSized(qint64 bytes);
    // A waiting file leaves the waiting ones; `bytes` is -1 while its size is not known.
    void waitingLeft(qint64 bytes);
    // The next waiting file begins; `bytes` as for waitingLeft().
    void fileBegins(qint64 bytes);
    // The size of the file under way, as its check found it.
    void currentSized(qint64 bytes) { m_currentBytes = qMax<qint64>(bytes, 0); }
    // The file under way has ended; a failed one's bytes need no more time.
    void fileEnds(bool converted);
    // The seconds left when `fraction` of the file under way is done (-1 while the converter has
    // not told it); -1 when they cannot be estimated yet. A fraction once told is remembered:
    // the converter measures its speed, whatever file comes next.
    qint64 secondsLeft(double fraction, qint64 nowMs);

private:
    qint64 m_doneBytes = 0;    // of the files converted
    qint64 m_currentBytes = 0; // of the one under way; -1 while not known
    qint64 m_waitingBytes = 0; // of the waiting ones whose size is known
    qsizetype m_unsized = 0;   // waiting ones whose size is not known
    qint64 m_startedAtMs = 0;
    bool m_measured = false;
};
