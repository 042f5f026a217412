#pragma once
// The rules a report definition's fields are checked against before it is
// stored, and the check itself.
#include <cstdint>
#include <string>

#include "VelOrviaData/VelOrviaDataTypes.h"
#include "store/FieldValidation.h"

namespace OrviaData {

class CReportValidation {
public:
    struct Report {
        std::int32_t group;
        std::int32_t sequence;
        std::string rptGuid;
        std::string name;
        std::string version;
        std::string settings;
    };
    struct Validation {
        VELORVIADATALib::_E_VALIDATION group, sequence, rptGuid, name, version, settings;
    };
    struct Criteria {
        NumericCriteria intGroup, intSequence;
        TextCriteria txtRptGUID, txtName, txtVersion, txtSettings;
    };
    static const Criteria c_criteria;

    // Every field is checked; E_ODT_VALIDATION_ERR when any fails.
    static HRESULT Validate(const Report& report, Validation& valid);
};

} // namespace OrviaData
