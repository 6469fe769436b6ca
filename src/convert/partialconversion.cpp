#include "convert/partialconversion.h"

#include "convert/converteroutput.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

ConversionCompleteness judgeConversion(const DeclaredSource &declared, qint64 actualBytes,
                                       double converterDuration, double reachedSeconds)
{
    // The header was written with the whole file; the converter's duration is read from the
    // bytes at hand, and shrinks with them.
    ConversionCompleteness judged;
    judged.declaredSeconds = declared.durationSeconds > 0 ? declared.durationSeconds
                             : converterDuration > 0      ? converterDuration
                                                          : -1;
    judged.convertedSeconds = reachedSeconds >= 0 ? reachedSeconds : -1;
    judged.endsEarly = declared.fileSize > 0 && actualBytes >= 0 && actualBytes < declared.fileSize;
    if (judged.declaredSeconds > 0 && judged.convertedSeconds >= 0) {
        const double shortfall = judged.declaredSeconds - judged.convertedSeconds;
        judged.fallsShort =
            shortfall > kShortfallSeconds && shortfall > kShortfallShare * judged.declaredSeconds;
    }
    judged.partial = judged.endsEarly || judged.fallsShort;
    return judged;
}

ConversionCompleteness judgeConversion(const DeclaredSource &declared, qint64 actualBytes,
                                       const ConverterOutput &output)
{
    return judgeConversion(declared, actualBytes, output.declaredDuration(),
                           output.reachedSeconds());
}

QString playTimeText(double seconds)
{
    // As players show a length: minutes unpadded below an hour.
    const qint64 whole = std::max<qint64>(0, std::llround(seconds));
    const qint64 hours = whole / 3600, minutes = whole / 60 % 60, rest = whole % 60;
    const QString secondsText = QStringLiteral("%1").arg(rest, 2, 10, QLatin1Char('0'));
    if (hours == 0)
        return QStringLiteral("%1:%2").arg(minutes).arg(secondsText);
    return QStringLiteral("%1:%2:%3")
        .arg(hours)
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(secondsText);
}

QString partialConversionText(const ConversionCompleteness &judged)
{
    // Whole sentences for the translators, not pieces put together.
    if (judged.fallsShort && judged.endsEarly)
        return QCoreApplication::translate("PartialConversion",
                                           "converted %1 of %2; the file ends early, as an "
                                           "interrupted download or a damaged file does")
            .arg(playTimeText(judged.convertedSeconds), playTimeText(judged.declaredSeconds));
    if (judged.fallsShort)
        return QCoreApplication::translate("PartialConversion", "converted %1 of %2")
            .arg(playTimeText(judged.convertedSeconds), playTimeText(judged.declaredSeconds));
    if (judged.endsEarly)
        return QCoreApplication::translate(
            "PartialConversion",
            "the file ends early, as an interrupted download or a damaged file does");
    return QString();
}
