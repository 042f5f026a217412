#pragma once
// The "Measurement" stream: the patient's ketone and HbA1c values for a date
// range on export; on import the blood-glucose, ketone and HbA1c entries.
#include <vector>

#include "VelKjfFormat/StreamEntries.h"
#include "VelMetaPatient/VelMetaPatient.h"

namespace ImportExport {

class CKjfMeasurementSection {
public:
    // Ketones as code 1002, HbA1c as 1003; other categories are left out.
    // Throws FormatError (E_IMX_FORMAT for a failed read or a 61st value of
    // one minute) or ComError.
    static std::vector<VelKjfFormat::MeasurementEntry>
    Export(VELMETAPATIENTLib::IExportData& data, VELORVIADATALib::_E_DATE_RANGE range, DATE* start, DATE* end);

    struct Imported {
        std::vector<VELMETAPATIENTLib::_S_DIARY_DATA> bloodGlucose; // code 1001
        std::vector<VELMETAPATIENTLib::_S_PARAM_DATA> parameters;   // ketones and HbA1c
    };
    // Entries with flag 0x80 and unknown codes are left out. A malformed date
    // or time, or a missing date, throws FormatError E_IMX_FORMAT.
    static Imported Read(const std::vector<VelKjfFormat::MeasurementEntry>& entries);
};

} // namespace ImportExport
