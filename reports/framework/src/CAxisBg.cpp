/*
 * Sets up the vertical glucose axis, which starts at zero, has fixed limits and steps chosen by
 * display unit, and takes its title from a string resource.
 */
#include "VelReport/CAxisBg.h"

#include "VelReport/VelReport.h"
#include "VelUtilities/CPrintfFormat.h"

void CAxisBg::Initialize(const S_UNIT_PARAMS& params)
{
    int max = 0;
    int step = 0;
    if (params.eUnit == VELORVIADATALib::UNIT_MGDL) {
        max = MG_AXIS_MAX;
        step = MG_AXIS_MAJOR_STEP;
    } else if (params.eUnit == VELORVIADATALib::UNIT_MMOL) {
        max = MMOL_AXIS_MAX;
        step = MMOL_AXIS_MAJOR_STEP;
    } else {
        // With any other unit no limits can be chosen, and the axis stays as it was.
        return;
    }
    const std::string title =
        CPrintfFormat::Format(VelReport::LoadString(106), {params.strBgAxisTitle, params.strBgUnits});
    CAxisY::Initialize(title, false, 0, max, step, step, true, false, platform::chart::TickStyle::None,
                       platform::chart::TickStyle::Outside, params.nBgPrecision);
}
