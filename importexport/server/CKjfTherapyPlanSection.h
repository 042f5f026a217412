#pragma once
// The "Therapyplan" stream: the insulin regimen of the eight time blocks.
#include <vector>

#include "VelKjfFormat/StreamEntries.h"
#include "VelMetaPatient/VelMetaPatient.h"

namespace ImportExport {

class CKjfTherapyPlanSection {
public:
    // One entry dated today, also for an empty regimen. Throws FormatError
    // E_IMX_FORMAT or ComError E_OUTOFMEMORY for a failed read.
    static VelKjfFormat::TherapyPlanEntry Export(VELMETAPATIENTLib::IRegimen& regimen, const std::string& today);

    // Puts the entry's doses into the patient as its eight regimen entries;
    // failures throw ComError.
    static void Store(const VelKjfFormat::TherapyPlanEntry& entry, VELMETAPATIENTLib::IRegimen& regimen);
};

} // namespace ImportExport
