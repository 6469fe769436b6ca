#include "convert/convertercauses.h"

#include <QCoreApplication>
#include <QFile>

namespace {

struct KnownCause {
    const char *pattern; // as ffmpeg 5.1 prints it, anywhere in the line
    const char *cause;
};

// The converter's well-known messages, newest ffmpeg texts alongside those of 5.1. Its plain
// "Invalid data found when processing input" follows a more telling line (the demuxer's "moov
// atom not found"), so that one is taken only when no other is known.
constexpr KnownCause kKnownCauses[] = {
    {"moov atom not found", QT_TRANSLATE_NOOP("ConverterCauses", "the file is damaged")},
    {"Cannot determine format of input stream",
     QT_TRANSLATE_NOOP("ConverterCauses", "the file holds no picture or sound")},
    {"does not contain any stream",
     QT_TRANSLATE_NOOP("ConverterCauses", "the file holds no picture or sound")},
    {"Decoder (codec ", QT_TRANSLATE_NOOP("ConverterCauses", "a codec the converter lacks")},
    {"No decoder for stream", QT_TRANSLATE_NOOP("ConverterCauses", "a codec the converter lacks")},
    {"Unknown decoder", QT_TRANSLATE_NOOP("ConverterCauses", "a codec the converter lacks")},
    {"Decoding requested, but no decoder found",
     QT_TRANSLATE_NOOP("ConverterCauses", "a codec the converter lacks")},
    {"Encoder (codec ", QT_TRANSLATE_NOOP("ConverterCauses", "a codec the converter lacks")},
    {"Unknown encoder", QT_TRANSLATE_NOOP("ConverterCauses", "a codec the converter lacks")},
    {"Encoder not found", QT_TRANSLATE_NOOP("ConverterCauses", "a codec the converter lacks")},
    {"Permission denied", QT_TRANSLATE_NOOP("ConverterCauses", "no permission to read it")},
    {"No space left on device", QT_TRANSLATE_NOOP("ConverterCauses", "the disk is full")},
    {"Disk quota exceeded", QT_TRANSLATE_NOOP("ConverterCauses", "the disk is full")},
    {"No such file or directory", QT_TRANSLATE_NOOP("ConverterCauses", "the file is not there")},
    {"Input/output error",
     QT_TRANSLATE_NOOP("ConverterCauses", "the file could not be read: a disk or network fault")},
    {"Cannot allocate memory",
     QT_TRANSLATE_NOOP("ConverterCauses", "the computer ran out of memory")},
};
constexpr KnownCause kUnreadable = {
    "Invalid data found when processing input",
    QT_TRANSLATE_NOOP("ConverterCauses", "not a video the converter can read")};

// Lines that never name a cause, however they go on: the report's headings and the notices
// every run of the program's fixed command line brings ("-b is ambiguous", and "Bitrate 600 is
// extremely low, maybe you mean 600k" from the encoders).
constexpr const char *kNeverCauses[] = {
    "ffmpeg version ",
    "Input #",
    "Output #",
    "Stream mapping:",
    "Press [q] to stop",
    "Please use -b:a or -b:v",
    "The bitrate parameter is set too low",
    "Guessed Channel Layout",
    "Estimating duration from bitrate",
    "Consider increasing the value for the 'analyzeduration'",
};
// The closing lines that follow the real message, unless they carry a known cause themselves
// ("Error closing file out.mp4: No space left on device").
constexpr const char *kClosers[] = {
    "Conversion failed!",
    "Error marking filters as finished",
    "Nothing was written into output file",
    "Error while filtering",
    "Error closing",
    "Error initializing output stream",
    "Error while processing the decoded data",
    "Error configuring filter graph",
    "Error reinitializing filters",
    "Output file is empty, nothing was encoded",
    "Qavg:", // the AAC encoder's closing statistics
};

QByteArrayView withoutTag(QByteArrayView line)
{
    if (line.startsWith('[')) {
        const qsizetype close = line.indexOf("] ");
        if (close >= 0 && line.first(close).contains(" @ "))
            return line.sliced(close + 2).trimmed();
    }
    return line;
}

bool startsWithAny(QByteArrayView text, const auto &prefixes)
{
    for (const char *prefix : prefixes) {
        if (text.startsWith(prefix))
            return true;
    }
    return false;
}

const KnownCause *knownCause(QByteArrayView line)
{
    for (const KnownCause &known : kKnownCauses) {
        if (line.contains(known.pattern))
            return &known;
    }
    return line.contains(kUnreadable.pattern) ? &kUnreadable : nullptr;
}

// The message without the "[demuxer @ 0x...] " tag it may begin with, nor a leading
// "<sourcePath>: " (the path is shown beside the cause anyway).
QByteArray messageText(QByteArrayView message, const QString &sourcePath)
{
    QByteArrayView text = withoutTag(message);
    const QByteArray prefix = QFile::encodeName(sourcePath) + ": ";
    if (!sourcePath.isEmpty() && text.startsWith(prefix) && text.size() > prefix.size())
        text = text.sliced(prefix.size());
    return text.toByteArray();
}

// The cause in words, and the converter's own words for support.
QString causeText(const KnownCause &known, const QByteArray &text)
{
    return QStringLiteral("%1 (%2)").arg(
        QCoreApplication::translate("ConverterCauses", known.cause), QString::fromUtf8(text));
}

} // namespace

bool converterLineExplainsNothing(QByteArrayView line)
{
    // A heading may name a file whose name reads like a cause; a closer may carry one.
    const QByteArrayView text = withoutTag(line);
    if (startsWithAny(text, kNeverCauses) || text.contains("is extremely low, maybe you mean"))
        return true;
    if (knownCause(text))
        return false;
    // "video:14kB audio:4kB subtitle:0kB ...": what was written, at the very end.
    return startsWithAny(text, kClosers) || (text.startsWith("video:") && text.contains(" audio:"));
}

QString converterFailureCause(const QList<QByteArray> &messages, const QString &sourcePath)
{
    // The newest known line wins, but the plain "Invalid data" only when nothing else is known.
    QByteArray newest;
    QByteArray unreadable;
    for (auto it = messages.crbegin(); it != messages.crend(); ++it) {
        if (converterLineExplainsNothing(*it))
            continue;
        const QByteArray text = messageText(*it, sourcePath);
        if (newest.isEmpty())
            newest = text;
        const KnownCause *known = knownCause(text);
        if (known == &kUnreadable && unreadable.isEmpty())
            unreadable = text;
        else if (known && known != &kUnreadable)
            return causeText(*known, text);
    }
    return !unreadable.isEmpty() ? causeText(kUnreadable, unreadable) : QString::fromUtf8(newest);
}
