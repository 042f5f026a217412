#pragma once
// Inches to device units and back for one device context, with the small
// distances printed reports lay their pages out with. Built without a device
// context every value is 0.
#include "VelReport/CQSize.h"
#include "platform/gdi/CDC.h"

class CConversions {
public:
    explicit CConversions(platform::gdi::CDC* dc = nullptr);

    // Inches times the resolution, truncated.
    int InchToLogX(double inches) const;
    int InchToLogY(double inches) const;
    // Device units divided by the resolution; 0 without one.
    double LogToInchX(int units) const;
    double LogToInchY(int units) const;
    platform::gdi::CSize InchToLog(const CQSize<double>& inches) const;
    // A font's height in device units for `points`: points times the
    // device's vertical resolution over 72, truncated. Heights run down the
    // page, so a printer of 600 x 300 dpi gives half the horizontal figure.
    static int CalcLogicalFontHeight(platform::gdi::CDC* dc, int points);

    int Log8thX() const { return m_log8thX; }
    int Log8thY() const { return m_log8thY; }
    int Log16thX() const { return m_log16thX; }
    int Log16thY() const { return m_log16thY; }
    // The small spacing: 0.01325 inch (not a 32nd).
    int Log32ndX() const { return m_log32ndX; }
    int Log32ndY() const { return m_log32ndY; }
    // Half an inch across.
    int Indent() const { return m_indent; }

    static constexpr double kSmallSpacingInches = 0.01325;

private:
    double m_dotsPerInchX = 0;
    double m_dotsPerInchY = 0;
    int m_log8thX = 0;
    int m_log8thY = 0;
    int m_log16thX = 0;
    int m_log16thY = 0;
    int m_log32ndX = 0;
    int m_log32ndY = 0;
    int m_indent = 0;
};
