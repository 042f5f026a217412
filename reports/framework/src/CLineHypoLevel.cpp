/*
 * A solid horizontal line, three pixels wide, at a given level on the Y axis.
 */
#include "VelReport/CLineHypoLevel.h"

#include "VelUtilities/COrvScheme.h"

CLineHypoLevel::CLineHypoLevel(double level)
    : CLine(platform::chart::AxisIndex::Y, level, 3, LINE_SOLID, COrvScheme::GetRGBColor(COrvScheme::CLR_LINE_HYPO),
            VELGRIDREPORTSLib::LO_HYPO_LIMIT)
{
}
