#include "convert/converteroutput.h"

#include "convert/convertercauses.h"

#include <algorithm>
#include <utility>

double converterTimeSeconds(QByteArrayView text)
{
    const QByteArray trimmed = text.toByteArray().trimmed();
    const bool negative = trimmed.startsWith('-');
    const QList<QByteArray> parts = trimmed.mid(negative ? 1 : 0).split(':');
    if (parts.size() != 3)
        return -1;
    bool hoursOk = false, minutesOk = false, secondsOk = false;
    const int hours = parts[0].toInt(&hoursOk);
    const int minutes = parts[1].toInt(&minutesOk);
    const double seconds = parts[2].toDouble(&secondsOk);
    if (!hoursOk || !minutesOk || !secondsOk || hours < 0 || minutes < 0 || minutes > 59 ||
        seconds < 0 || seconds >= 60)
        return -1;
    // A position a little before the start (audio priming) counts as the start.
    return negative ? 0 : hours * 3600.0 + minutes * 60.0 + seconds;
}

void ConverterOutput::clear()
{
    *this = ConverterOutput();
}

void ConverterOutput::append(QByteArrayView chunk)
{
    m_total += chunk.size();
    const qsizetype toHead = std::min(chunk.size(), kKeptBytes - m_head.size());
    m_head.append(chunk.first(toHead));
    m_tail.append(chunk.sliced(toHead));
    if (m_tail.size() > 2 * kKeptBytes)
        m_tail.remove(0, m_tail.size() - kKeptBytes);

    qsizetype start = 0;
    for (qsizetype i = 0; i < chunk.size(); ++i) {
        const char c = chunk[i];
        if (c != '\n' && c != '\r')
            continue;
        m_line.append(chunk.sliced(start, std::min(i - start, kLongestLine - m_line.size())));
        takeLine(m_line);
        m_line.clear();
        start = i + 1;
    }
    const qsizetype rest = chunk.size() - start;
    m_line.append(chunk.sliced(start, std::min(rest, kLongestLine - m_line.size())));
}

void ConverterOutput::takeLine(QByteArrayView line)
{
    const QByteArray text = line.toByteArray().trimmed();
    if (text.isEmpty())
        return;
    // Video progress begins with "frame=", audio-only progress with "size=".
    if (text.startsWith("frame=") || text.startsWith("size=")) {
        const qsizetype at = text.indexOf("time=");
        if (at >= 0) {
            const qsizetype end = text.indexOf(' ', at + 5);
            const double position =
                converterTimeSeconds(text.mid(at + 5, end < 0 ? -1 : end - at - 5));
            if (position >= 0)
                m_position = position;
        }
        return;
    }
    // The first input's header; an output has no duration line.
    if (text.startsWith("Duration:")) {
        if (!std::exchange(m_durationRead, true)) {
            const qsizetype end = text.indexOf(',');
            m_duration = converterTimeSeconds(text.mid(9, end < 0 ? -1 : end - 9));
        }
        return;
    }
    // The demuxer says so just before the input's header.
    if (!m_durationRead && text.contains("Estimating duration from bitrate"))
        m_durationEstimated = true;
    // Indented lines describe the inputs and outputs (streams, metadata, the build) and repeat
    // counts: none is a message.
    if (line.front() == ' ' || line.front() == '\t' || converterLineExplainsNothing(text))
        return;
    m_messages.append(text);
    if (m_messages.size() > kKeptMessages)
        m_messages.removeFirst();
}

double ConverterOutput::fraction() const
{
    if (m_duration <= 0 || m_position < 0)
        return -1;
    return std::clamp(m_position / m_duration, 0.0, 1.0);
}

QString ConverterOutput::failureCause(const QString &sourcePath) const
{
    return converterFailureCause(m_messages, sourcePath);
}

QByteArray ConverterOutput::text() const
{
    const QByteArray end = m_tail.right(kKeptBytes);
    const qint64 leftOut = m_total - m_head.size() - end.size();
    QByteArray whole = m_head;
    if (leftOut > 0)
        whole += "\n[... " + QByteArray::number(leftOut) + " bytes left out ...]\n";
    whole += end;
    whole.replace('\r', '\n');
    return whole;
}
