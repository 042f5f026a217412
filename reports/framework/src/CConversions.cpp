/*
 * Converts between inches and device units using the resolution of one device context. The
 * constructor reads the resolution first, because the spacings it then prepares are computed from
 * it.
 */
#include "VelReport/CConversions.h"

using platform::gdi::CDC;
using platform::gdi::CSize;

CConversions::CConversions(CDC* dc)
{
    // Without a device nothing is read; the conversions back to inches guard against a resolution
    // of zero.
    if (!dc) return;
    m_dotsPerInchX = dc->GetDeviceCaps(platform::gdi::LOGPIXELSX);
    m_dotsPerInchY = dc->GetDeviceCaps(platform::gdi::LOGPIXELSY);
    m_log8thX = InchToLogX(1.0 / 8);
    m_log8thY = InchToLogY(1.0 / 8);
    m_log16thX = InchToLogX(1.0 / 16);
    m_log16thY = InchToLogY(1.0 / 16);
    m_log32ndX = InchToLogX(kSmallSpacingInches);
    m_log32ndY = InchToLogY(kSmallSpacingInches);
    m_indent = InchToLogX(0.5);
}

// The fraction is cut off, not rounded: at 96 dots per inch, 1/8 inch gives 12 and 0.99 inch gives
// 95.
int CConversions::InchToLogX(double inches) const { return static_cast<int>(inches * m_dotsPerInchX); }

int CConversions::InchToLogY(double inches) const { return static_cast<int>(inches * m_dotsPerInchY); }

double CConversions::LogToInchX(int units) const { return m_dotsPerInchX > 0 ? units / m_dotsPerInchX : 0; }

double CConversions::LogToInchY(int units) const { return m_dotsPerInchY > 0 ? units / m_dotsPerInchY : 0; }

CSize CConversions::InchToLog(const CQSize<double>& inches) const
{
    return CSize(InchToLogX(inches.cx), InchToLogY(inches.cy));
}

// A point is 1/72 inch, so 10 points at 96 dots per inch give 13.33, cut to 13.
int CConversions::CalcLogicalFontHeight(CDC* dc, int points)
{
    if (!dc) return 0;
    return static_cast<int>(static_cast<double>(points) * dc->GetDeviceCaps(platform::gdi::LOGPIXELSY) / 72);
}
