#include "convert/timeleft.h"

#include <algorithm>
#include <cmath>

void TimeLeftEstimate::begin(qint64 nowMs)
{
    m_startedAtMs = nowMs;
    m_measured = false;
}

void TimeLeftEstimate::waitingSized(qint64 bytes)
{
    --m_unsized;
    m_waitingBytes += bytes;
}

void TimeLeftEstimate::waitingLeft(qint64 bytes)
{
    if (bytes < 0)
        --m_unsized;
    else
        m_waitingBytes -= bytes;
}

void TimeLeftEstimate::fileBegins(qint64 bytes)
{
    waitingLeft(bytes);
    m_currentBytes = bytes;
}

void TimeLeftEstimate::fileEnds(bool converted)
{
    if (converted)
        m_doneBytes += std::max<qint64>(m_currentBytes, 0);
    m_currentBytes = 0;
}

qint64 TimeLeftEstimate::secondsLeft(double fraction, qint64 nowMs)
{
    if (fraction >= 0)
        m_measured = true;
    const double done = m_doneBytes + std::max(fraction, 0.0) * double(m_currentBytes);
    const double total = double(m_doneBytes + std::max<qint64>(m_currentBytes, 0) + m_waitingBytes);
    const qint64 elapsedMs = nowMs - m_startedAtMs;
    if (!m_measured || m_unsized != 0 || m_currentBytes < 0 || done <= 0 ||
        elapsedMs < kShortestEstimateMs || done < 0.01 * total)
        return -1;
    const double left = std::max(0.0, total - done);
    return qint64(std::llround(double(elapsedMs) * left / done / 1000.0));
}
