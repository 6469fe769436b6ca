#pragma once

#include "convert/sourcedeclaration.h"

#include <QString>
#include <QtGlobal>

class ConverterOutput;

// Whether a conversion that succeeded took in all of its source. The converter reads a source
// cut short (an interrupted download) to its end and reports success; only what the source
// declares of itself tells that something is missing.
struct ConversionCompleteness {
    bool partial = false;         // the user is to be told: endsEarly or fallsShort
    bool endsEarly = false;       // the file is shorter than its header says
    bool fallsShort = false;      // less was converted than the source declares
    double convertedSeconds = -1; // how much was converted; -1: the converter did not say
    double declaredSeconds = -1;  // how long the source says it is; -1: it does not say
};

// A second and 2 % is the most a complete conversion may fall short of the declared duration:
// the last frame's length, audio priming, a header rounded to the millisecond.
inline constexpr double kShortfallSeconds = 1.0;
inline constexpr double kShortfallShare = 0.02;

// Judges the conversion of a source of `actualBytes` (from its descriptor's fstat), whose header
// declared `declared`, and whose converter read a duration of `converterDuration` seconds from
// it and reached `reachedSeconds` (both -1 when unknown). The ASF header's duration wins over the
// converter's. Partial when the file is shorter than its header says, or when what was converted
// falls short of the declared duration by more than both limits; where nothing is declared,
// nothing is claimed.
ConversionCompleteness judgeConversion(const DeclaredSource &declared, qint64 actualBytes,
                                       double converterDuration, double reachedSeconds);
// The same with the durations the converter's output holds.
ConversionCompleteness judgeConversion(const DeclaredSource &declared, qint64 actualBytes,
                                       const ConverterOutput &output);

// "m:ss", or "h:mm:ss" from an hour on, rounded to the second.
QString playTimeText(double seconds);
// What the user is told of a partial conversion, without the path: "converted 0:43 of 1:51",
// followed by "; the file ends early, as an interrupted download or a damaged file does" when it
// does; only the latter when the converter did not fall short (it did not say how far it came,
// or came all the way: the file lacks only its index). "" when the conversion is not partial.
QString partialConversionText(const ConversionCompleteness &judged);
