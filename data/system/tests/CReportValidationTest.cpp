// Checks of a report definition's fields.
#include <gtest/gtest.h>

#include "reports/CReportValidation.h"

using namespace OrviaData;
using namespace VELORVIADATALib;

namespace {

TEST(ReportValidation, FieldByField)
{
    // Passes every check, with empty settings as a permitted value. Each case changes one field of
    // it, so an error can come only from that field.
    const CReportValidation::Report good{RPTGRP_CUSTOM, 3,     "{EE6D1210-001C-11D4-A1B8-00E0291C5B71}",
                                         "Trends",      "1.0", ""};
    const struct {
        const char* name;
        // A plain function pointer: the lambdas in the table convert to it only as long as they
        // capture nothing.
        void (*change)(CReportValidation::Report&);
        // Selects the member of the result that belongs to the changed field, so a single loop can
        // check different fields.
        _E_VALIDATION CReportValidation::Validation::*field;
        _E_VALIDATION expected;
    } cases[] = {
        {"group 0", [](auto& r) { r.group = 0; }, &CReportValidation::Validation::group, DATA_BELOW_LIMIT},
        {"group 10000", [](auto& r) { r.group = 10000; }, &CReportValidation::Validation::group, DATA_ABOVE_LIMIT},
        {"group default", [](auto& r) { r.group = 1; }, &CReportValidation::Validation::group, DATA_VALID},
        {"any sequence", [](auto& r) { r.sequence = -5; }, &CReportValidation::Validation::sequence, DATA_VALID},
        {"no control", [](auto& r) { r.rptGuid.clear(); }, &CReportValidation::Validation::rptGuid,
         DATA_REQUIRED_DATA_MISSING},
        {"control id of 45", [](auto& r) { r.rptGuid.assign(45, 'x'); }, &CReportValidation::Validation::rptGuid,
         DATA_TEXT_EXCEEDS_MAX_LEN},
        {"empty name", [](auto& r) { r.name.clear(); }, &CReportValidation::Validation::name,
         DATA_REQUIRED_DATA_MISSING},
        {"name of 41", [](auto& r) { r.name.assign(41, 'n'); }, &CReportValidation::Validation::name,
         DATA_TEXT_EXCEEDS_MAX_LEN},
        {"any version", [](auto& r) { r.version.assign(500, 'v'); }, &CReportValidation::Validation::version,
         DATA_VALID},
        {"settings of 254", [](auto& r) { r.settings.assign(254, 's'); }, &CReportValidation::Validation::settings,
         DATA_VALID},
        {"settings of 255", [](auto& r) { r.settings.assign(255, 's'); }, &CReportValidation::Validation::settings,
         DATA_TEXT_EXCEEDS_MAX_LEN},
    };
    for (const auto& c : cases) {
        // A new copy for each case, so that changes do not add up.
        CReportValidation::Report report = good;
        c.change(report);
        CReportValidation::Validation valid{};
        const HRESULT hr = CReportValidation::Validate(report, valid);
        // The pairs of neighbouring values fix the settings limit: 254 characters pass and 255 do
        // not. The sequence and the version are accepted whatever they hold, even -5 or 500
        // characters.
        EXPECT_EQ(valid.*c.field, c.expected) << c.name;
        // The result code sums up all fields. S_OK in the valid cases therefore also shows that
        // the untouched fields passed, and one bad field is enough for the error.
        EXPECT_EQ(hr, c.expected == DATA_VALID ? S_OK : E_ODT_VALIDATION_ERR) << c.name;
    }
}

} // namespace
