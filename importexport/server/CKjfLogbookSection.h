#pragma once
// The "Logbook" stream: the patient's diary records for a date range on
// export, and the entries to hand to the import staging on import.
#include <cstdint>
#include <vector>

#include "VelKjfFormat/Records.h"
#include "VelMetaPatient/VelMetaPatient.h"
#include "VelOrviaData/VelOrviaData.h"

namespace ImportExport {

class CKjfLogbookSection {
public:
    // A record whose event the file has no code for: the entry goes without it.
    struct LostEvent {
        DATE when;
        std::int32_t event;
    };

    // The diary records of the range as logbook entries, insulins passed
    // through `insulins`' ConvertOldInsulin; each event the file cannot hold
    // goes to `lost` when given. Throws FormatError (E_IMX_FORMAT for a
    // failed read or a 61st record of one minute) or ComError.
    static std::vector<VelKjfFormat::tagLOGBOOKENTRYX> Export(VELMETAPATIENTLib::IExportData& data,
                                                              VELORVIADATALib::_E_DATE_RANGE range, DATE* start,
                                                              DATE* end, VELORVIADATALib::IInsulins& insulins,
                                                              std::vector<LostEvent>* lost = nullptr);

    // The diary records of the entries that are imported (flag 0x80 skips an
    // entry). A malformed date or time, or a missing date, throws FormatError E_IMX_FORMAT.
    static std::vector<VELMETAPATIENTLib::_S_DIARY_DATA>
    Read(const std::vector<VelKjfFormat::tagLOGBOOKENTRYX>& entries);
};

} // namespace ImportExport
