/*
 * Supplies fixed coding and unit entries for private ketones and HbA1c, tied together by the same
 * MIDs and texts in both lists.
 */
#include "importexport/server/CKjfCodingSection.h"

#include "VelKjfFormat/CodeTables.h"

namespace ImportExport {

using namespace VelKjfFormat;

std::vector<tagCODINGENTRY> CKjfCodingSection::Coding()
{
    return {{kMidPrivateKetones, kCidMeasurementParameters, 1, 26, 4, "Private Ketones"},
            {kMidPrivateHbA1c, kCidMeasurementParameters, 1, 27, 4, "Private HBA1C"}};
}

std::vector<tagUNITRANGEENTRY> CKjfCodingSection::Units()
{
    tagUNITRANGEENTRY ketones;
    ketones.m_dwMID = kMidPrivateKetones;
    ketones.m_szMeasText = "Private Ketones";
    // The level table sets the loop's bound, so m_szQual needs at least as many elements.
    for (std::size_t i = 0; i < kPrivateKetoneLevels.size(); ++i) ketones.m_szQual[i] = kPrivateKetoneLevels[i];
    tagUNITRANGEENTRY hba1c;
    hba1c.m_dwMID = kMidPrivateHbA1c;
    hba1c.m_szMeasText = "Private HBA1C";
    // Only the first unit and format are filled; the others keep their defaults.
    hba1c.m_szUnit[0] = "%";
    hba1c.m_szFormat[0] = "99.9";
    return {ketones, hba1c};
}

} // namespace ImportExport
