#pragma once

#include <QRect>
#include <cmath>

// Layouts are given in twips (1/1440 inch); the screen's logical DPI turns them into pixels.
inline constexpr double kTwipsPerInch = 1440.0;

inline int twipsToPixels(double twips, double dpi)
{
    return static_cast<int>(std::lround(twips * dpi / kTwipsPerInch));
}

inline double pixelsToTwips(double pixels, double dpi)
{
    return pixels * kTwipsPerInch / dpi;
}

inline QRect twipsRect(double left, double top, double width, double height, double dpi)
{
    return QRect(twipsToPixels(left, dpi), twipsToPixels(top, dpi), twipsToPixels(width, dpi),
                 twipsToPixels(height, dpi));
}
