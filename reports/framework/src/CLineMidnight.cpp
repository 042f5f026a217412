/*
 * A dotted vertical line, one pixel wide, at a given X position.
 */
#include "VelReport/CLineMidnight.h"

#include "VelUtilities/COrvScheme.h"

CLineMidnight::CLineMidnight(double x)
    : CLine(platform::chart::AxisIndex::X, x, 1, LINE_DOTTED,
            COrvScheme::GetPalRGBColor(COrvScheme::CLR_LINE_MIDNIGHT), VELGRIDREPORTSLib::LO_MIDNIGHT_MARKER)
{
}
