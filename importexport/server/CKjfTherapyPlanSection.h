#pragma once
// The "Therapyplan" stream: the insulin regimen of the eight time blocks.
#include <vector>

#include "VelKjfFormat/StreamEntries.h"
#include "VelMetaPatient/VelMetaPatient.h"
#include "importexport/server/RefusedSetting.h"

namespace ImportExport {

class CKjfTherapyPlanSection {
public:
    // One entry dated today, also for an empty regimen. Throws FormatError
    // E_IMX_FORMAT or ComError E_OUTOFMEMORY for a failed read.
    static VelKjfFormat::TherapyPlanEntry Export(VELMETAPATIENTLib::IRegimen& regimen, const std::string& today);

    // Puts the entry's doses into the patient as its eight regimen entries.
    // A regimen the store refuses is passed over and added to `refused`;
    // other failures throw ComError.
    static void Store(const VelKjfFormat::TherapyPlanEntry& entry, VELMETAPATIENTLib::IRegimen& regimen,
                      std::vector<RefusedSetting>& refused);
};

} // namespace ImportExport
