/*
 * Ties the members of the logbook record to column names and value kinds, and turns grams of
 * carbohydrate into whole units. The map is built once, on the first call, and handed out by
 * reference. For a conversion, the flags first give a divisor, which then goes with the grams into
 * GramsToUnits.
 */
#include "LogbookTables.h"

#include "JXComObj/JXComObj.h"

namespace JXComObj {

using namespace JXCOMOBJLib;

const std::vector<FieldMap>& LogbookMap()
{
    using R = tagLOGBOOKENTRYX;
    static const std::vector<FieldMap> map = {
        JX_FIELD(R, m_lID, "ID", LongAlways),
        JX_FIELD(R, m_szDate, "Dat", Date),
        JX_FIELD(R, m_szTime, "Tim", Time),
        JX_FIELD(R, m_fBG, "BG", Float),
        JX_FIELD(R, m_sRange, "Range", Short),
        JX_FIELD(R, m_sControl, "Control", Short),
        JX_FIELD(R, m_sHypo, "Hypo", Short),
        JX_FIELD(R, m_fInsulin[0], "I1", Float),
        JX_FIELD(R, m_fInsulin[1], "I2", Float),
        JX_FIELD(R, m_fInsulin[2], "I3", Float),
        JX_FIELD(R, m_lInsType[0], "IType1", Long),
        JX_FIELD(R, m_lInsType[1], "IType2", Long),
        JX_FIELD(R, m_lInsType[2], "IType3", Long),
        JX_FIELD(R, m_sMT, "MT", Short),
        JX_FIELD(R, m_sBE, "BE", Short),
        JX_FIELD(R, m_lSportKind, "SportKind", Long),
        JX_FIELD(R, m_sSportIntensity, "SportIntensity", Short),
        JX_FIELD(R, m_sSportDuration, "SportDuration", Short),
        JX_FIELD(R, m_lEvent[0], "E1", Long),
        JX_FIELD(R, m_lEvent[1], "E2", Long),
        JX_FIELD(R, m_lEvent[2], "E3", Long),
        JX_FIELD(R, m_lEvent[3], "E4", Long),
        JX_FIELD(R, m_lFlags, "Flags", Long),
    };
    return map;
}

int CarbohydrateDivisor(long flags)
{
    const long low = flags & 0xFF;
    // The first match decides when several bits are set: BE together with CA gives 12, not 15.
    if (low & BE) return 12;
    if (low & (CE | BW)) return 10;
    if (low & CA) return 15;
    return 0;
}

short GramsToUnits(short grams, int divisor)
{
    if (divisor == 0) return grams;
    int units = grams / divisor;
    // The remainder as a whole percentage of the divisor: 18 g by 12 leaves 6, which is 50, so 1
    // becomes 2; 17 g leaves 5, which is 41, so it stays 1.
    if ((grams % divisor) * 100 / divisor >= 50) ++units;
    return static_cast<short>(units);
}

} // namespace JXComObj
