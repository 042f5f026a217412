#pragma once
// The "Therapy" stream: the patient's insulins. On export one entry dated
// today (none when the store returns no insulin slot); on import the latest
// dated entry becomes a new patient's insulins.
#include <optional>
#include <vector>

#include "VelKjfFormat/StreamEntries.h"
#include "VelMetaPatient/VelMetaPatient.h"
#include "VelOrviaData/VelOrviaData.h"
#include "importexport/server/RefusedSetting.h"

namespace ImportExport {

class CKjfTherapySection {
public:
    // Throws FormatError E_IMX_FORMAT or ComError E_OUTOFMEMORY for a failed read.
    static std::vector<VelKjfFormat::TherapyEntry> Export(VELMETAPATIENTLib::IPatientInsulins& insulins,
                                                          const std::string& today);

    // The entry with the strictly latest date (of equal dates the first; an
    // entry without date never), the all-zero entry when none has a date,
    // nothing for an empty stream. A malformed date throws FormatError E_IMX_FORMAT.
    template <class Entry>
    static std::optional<Entry> Latest(const std::vector<Entry>& entries);

    // Puts the entry's three insulins, their abbreviations from `names`, into
    // the patient. Insulins the store refuses are passed over and added to
    // `refused`; other failures throw ComError.
    static void Store(const VelKjfFormat::TherapyEntry& entry, VELORVIADATALib::IInsulins& names,
                      VELMETAPATIENTLib::IPatientInsulins& insulins, std::vector<RefusedSetting>& refused);
};

} // namespace ImportExport
