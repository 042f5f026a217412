#pragma once
// A scheme colour as the pixel a grabbed image holds for it. For tests.
#include "VelUtilities/COrvScheme.h"

#include <QColor>

inline QRgb SchemeRgb(COrvScheme::E_COLOR color)
{
    const auto c = COrvScheme::GetRGBColor(color);
    return qRgb(platform::gdi::GetRValue(c), platform::gdi::GetGValue(c), platform::gdi::GetBValue(c));
}
