/*
 * Checks the fields of a report definition against one constant set of criteria, giving a verdict
 * per field and one overall result. The same criteria are handed to callers by
 * CReports::GetValidationCriteria, so a change here alters both the check and what is announced.
 */
#include "reports/CReportValidation.h"

namespace OrviaData {

using namespace VELORVIADATALib;

const CReportValidation::Criteria CReportValidation::c_criteria{
    {true, 1, 9999, 1, 0, 1},  // group
    {false, 1, 9999, 0, 0, 1}, // sequence: given by the store
    {true, true, 44},          // control's class identifier
    {true, true, 40},          // name
    {false, false, 0},         // version
    {true, false, 254},        // settings
};

HRESULT CReportValidation::Validate(const Report& report, Validation& valid)
{
    const Criteria& c = c_criteria;
    valid = {ValidateNumber(report.group, c.intGroup),   ValidateNumber(report.sequence, c.intSequence),
             ValidateText(report.rptGuid, c.txtRptGUID), ValidateText(report.name, c.txtName),
             ValidateText(report.version, c.txtVersion), ValidateText(report.settings, c.txtSettings)};
    // Runs only after the verdicts are stored, so the caller can see each bad field and not just
    // the first.
    for (_E_VALIDATION v : {valid.group, valid.sequence, valid.rptGuid, valid.name, valid.version, valid.settings})
        if (v != DATA_VALID) return E_ODT_VALIDATION_ERR;
    return S_OK;
}

} // namespace OrviaData
