/*
 * Stores report definitions in the table REPORT and reads, changes and deletes them by sequence
 * number or by group. Adding and replacing a report validate the record first, then copy it into a
 * ReportRow whose bound fields the record set reads and writes. Work on a single report goes
 * through WithReport, which opens the row by its number, while the deletions run a statement
 * without opening a set. New numbers come from the highest one stored. Texts are BSTRs at the
 * interface and UTF-8 strings inside.
 */
#include "reports/CReports.h"

#include <algorithm>
#include <limits>
#include <string>

#include "data/common/FieldValidators.h"
#include "platform/com/Bstr.h"
#include "reports/CReportValidation.h"
#include "server/AreaMethods.h"
#include "server/ComHelpers.h"

namespace OrviaData {

using namespace VELORVIADATALib;

namespace {

// Settings texts are stored in a column of 254 characters.
constexpr std::size_t c_maxSettingsChars = 254;

// One row of REPORT. The version is kept as a number and always written as 0.
struct ReportRow {
    std::int16_t group = 0;
    std::int16_t sequence = 0;
    std::string rptGuid;
    std::string name;
    double version = 0;
    std::string settings;

    // The binding refers to this object's fields, so the row must stay alive while the set uses
    // it. The text widths 44, 40 and 254 match the lengths in CReportValidation's criteria and
    // have to change together with them.
    platform::db::RecordBinding Binding()
    {
        platform::db::RecordBinding binding;
        binding.bind(1, group).bind(2, sequence).bind(3, rptGuid, 44).bind(4, name, 40).bind(5, version);
        binding.bind(6, settings, c_maxSettingsChars);
        return binding;
    }

    // The row written from a record: a negative group is stored as 0, a
    // missing text as an empty one.
    void From(const _S_REPORT_INFO& record)
    {
        // Clamped before the narrowing cast, so -1 becomes 0.
        group = static_cast<std::int16_t>(std::max<std::int32_t>(record.eGroup, 0));
        sequence = record.nSequence;
        rptGuid = platform::com::BstrToUtf8(record.pszRptGUID);
        name = platform::com::BstrToUtf8(record.pszName);
        version = 0;
        settings = platform::com::BstrToUtf8(record.pszSettings);
    }
};

CReportValidation::Report ToValidate(const _S_REPORT_INFO& record)
{
    using platform::com::BstrToUtf8;
    return {record.eGroup,
            record.nSequence,
            BstrToUtf8(record.pszRptGUID),
            BstrToUtf8(record.pszName),
            BstrToUtf8(record.pszVersion),
            BstrToUtf8(record.pszSettings)};
}

// `out` is filled on failure as well, so ValidateReportInfo can hand the single verdicts to its
// caller together with the error.
HRESULT Validate(const _S_REPORT_INFO& record, _S_REPORT_INFO_VALIDATION& out)
{
    CReportValidation::Validation valid{};
    const HRESULT hr = CReportValidation::Validate(ToValidate(record), valid);
    out = {valid.group, valid.sequence, valid.rptGuid, valid.name, valid.version, valid.settings};
    return hr;
}

// The number for a new report: one above the highest stored (gaps left by
// deletions are not filled), 1 in an empty table.
HRESULT GetNextSequence(std::int16_t& next)
{
    return TableWork("Error retrieving all records in CReports::GetNextSequence()", [&] {
        OpenSet set(CSystemQueries::Reports(), false);
        std::int32_t highest = 0;
        if (!set.Empty()) {
            // Taking the last record as the highest number relies on the query returning the
            // reports in rising sequence order.
            set->moveLast();
            highest = set->value(1).toInt32();
        }
        // The sequence is a 16-bit number: past its end there is none to give.
        if (highest >= std::numeric_limits<std::int16_t>::max()) return E_ODT_INVALID_ARG;
        // With 1, 2 and 7 stored the next number is 8. The sum is made in 32 bits, and the check
        // above has already refused 32767, so the cast loses nothing.
        next = static_cast<std::int16_t>(highest + 1);
        return S_OK;
    });
}

// Opens the row of a report and runs `work(set, row)` on it (the row bound);
// E_ODT_RECORD_NOT_FOUND when there is none.
template <class Work>
HRESULT WithReport(std::int16_t sequence, bool writable, const char* context, Work&& work)
{
    return TableWork(context, [&] {
        OpenSet set(CSystemQueries::Report(sequence), writable);
        ReportRow row;
        platform::db::RecordBinding binding = row.Binding();
        // Binding loads the found record into `row`, so the work starts with the stored values and
        // can change just some of them.
        set->bind(binding);
        if (set.Empty()) return E_ODT_RECORD_NOT_FOUND;
        // The set, the row and the binding end with this call; the work has to copy out whatever
        // it wants to keep.
        return work(*set, row, binding);
    });
}

} // namespace

HRESULT CReports::ValidateReportInfo(_S_REPORT_INFO* pInfo, _S_REPORT_INFO_VALIDATION* pValid)
{
    // Null pointers are turned away before the shell starts, as the lambda dereferences both.
    if (!pInfo || !pValid) return E_POINTER;
    return MethodShell("CReports::ValidateReportInfo()", [&] { return Validate(*pInfo, *pValid); });
}

HRESULT CReports::GetValidationCriteria(_S_REPORT_INFO_CRITERIA* pValidCrit)
{
    if (!pValidCrit) return E_POINTER;
    const CReportValidation::Criteria& c = CReportValidation::c_criteria;
    *pValidCrit = {ToDescr(c.intGroup), ToDescr(c.intSequence), ToDescr(c.txtRptGUID),
                   ToDescr(c.txtName),  ToDescr(c.txtVersion),  ToDescr(c.txtSettings)};
    return S_OK;
}

HRESULT CReports::AddReport(_S_REPORT_INFO* pInfo)
{
    if (!pInfo) return E_POINTER;
    return MethodShell("CReports::AddReport()", [&] {
        _S_REPORT_INFO_VALIDATION valid;
        HRESULT hr = Validate(*pInfo, valid);
        if (FAILED(hr)) return hr;
        // A report cannot be added without a class identifier. SysStringLen gives 0 for a null
        // BSTR, so null and empty are refused alike.
        if (SysStringLen(pInfo->pszRptGUID) == 0) return E_ODT_VALIDATION_ERR;
        std::int16_t sequence = 0;
        hr = GetNextSequence(sequence);
        if (FAILED(hr)) return hr;
        // Has to come before the row is filled, since From takes the sequence from the record. It
        // replaces whatever number the caller had set and tells the caller the new one.
        pInfo->nSequence = sequence;
        return TableWork("Error adding new record in CReports::AddReport()", [&] {
            OpenSet set(CSystemQueries::Reports(), true);
            ReportRow row;
            platform::db::RecordBinding binding = row.Binding();
            set->bind(binding);
            row.From(*pInfo);
            set->addNew(binding);
            return S_OK;
        });
    });
}

HRESULT CReports::PutReportInfo(_S_REPORT_INFO* pInfo)
{
    if (!pInfo) return E_POINTER;
    return MethodShell("CReports::PutReportInfo()", [&] {
        _S_REPORT_INFO_VALIDATION valid;
        HRESULT hr = Validate(*pInfo, valid);
        if (FAILED(hr)) return hr;
        return WithReport(
            pInfo->nSequence, true, "Error updating record in CReports::PutReportInfo()",
            [&](platform::db::Recordset& set, ReportRow& row, const platform::db::RecordBinding& binding) {
                // The whole row is replaced from the record, so the caller must pass it complete:
                // a missing text is not taken over from the stored report. PutSettings is the way
                // to change the settings alone.
                row.From(*pInfo);
                set.update(binding);
                return S_OK;
            });
    });
}

HRESULT CReports::GetReportInfo(_S_REPORT_INFO* pInfo)
{
    if (!pInfo) return E_POINTER;
    return MethodShell("CReports::GetReportInfo()", [&] {
        // A copy that outlives the row inside WithReport; the texts are made from it after the
        // record set is closed.
        ReportRow stored;
        HRESULT hr = WithReport(pInfo->nSequence, false, "Error retrieving record in CReports::GetReportInfo()",
                                [&](platform::db::Recordset&, ReportRow& row, const platform::db::RecordBinding&) {
                                    stored = row;
                                    return S_OK;
                                });
        if (FAILED(hr)) return hr;
        // The caller's record changes only when every text could be made.
        _S_REPORT_INFO filled{
            static_cast<_E_REPORT_GROUP>(stored.group), stored.sequence, nullptr, nullptr, nullptr, nullptr};
        // The four pointers start as null, so if one allocation throws, the handler can free them
        // all: those already made are released, and SysFreeString ignores the null ones. On
        // success the strings pass to the caller.
        try {
            filled.pszRptGUID = NewBstr(stored.rptGuid);
            filled.pszName = NewBstr(stored.name);
            // Converted to a whole number first, because std::to_string on a double would give
            // "0.000000" instead of "0".
            filled.pszVersion = NewBstr(std::to_string(static_cast<long long>(stored.version)));
            filled.pszSettings = NewBstr(stored.settings);
        } catch (...) {
            for (BSTR text : {filled.pszRptGUID, filled.pszName, filled.pszVersion, filled.pszSettings})
                SysFreeString(text);
            throw;
        }
        *pInfo = filled;
        return S_OK;
    });
}

HRESULT CReports::GetSettings(std::int16_t nSequence, BSTR* ppszSettings)
{
    return TextMethod(ppszSettings, "CReports::GetSettings()", [&](std::string& settings) {
        return WithReport(nSequence, false, "Error retrieving record in CReports::GetSettings()",
                          [&](platform::db::Recordset&, ReportRow& row, const platform::db::RecordBinding&) {
                              // Copied to the outer string because the row is gone once WithReport
                              // returns.
                              settings = row.settings;
                              return S_OK;
                          });
    });
}

HRESULT CReports::PutSettings(std::int16_t nSequence, BSTR pszSettings)
{
    if (nSequence < 0) return E_ODT_INVALID_ARG;
    // Checked before the database is opened: 254 characters still pass, 255 are refused.
    if (validation::CharacterCount(pszSettings) > c_maxSettingsChars) return E_ODT_VALIDATION_ERR;
    return MethodShell("CReports::PutSettings()", [&] {
        const std::string settings = platform::com::BstrToUtf8(pszSettings);
        return WithReport(
            nSequence, true, "Error updating record in CReports::PutSettings()",
            [&](platform::db::Recordset& set, ReportRow& row, const platform::db::RecordBinding& binding) {
                // Only this field changes; the other bound fields still hold what was read, so the
                // update writes them back with their stored values.
                row.settings = settings;
                set.update(binding);
                return S_OK;
            });
    });
}

HRESULT CReports::GetAllReportsForGroup(_E_REPORT_GROUP eGroup, _S_REPORT_INFO_MINI** ppReports,
                                        std::int16_t* pNumReports)
{
    // Whole rows are read, but each list element takes only the number and the class identifier; a
    // caller wanting more asks GetReportInfo with that number.
    return ReadAllOut<ReportRow>(CSystemQueries::ReportsOfGroup(eGroup), "CReports::GetAllReportsForGroup()",
                                 "Error retrieving records in CReports::GetAllReportsForGroup()", ppReports,
                                 pNumReports, [](const ReportRow& row, _S_REPORT_INFO_MINI& mini) {
                                     mini.nSequence = row.sequence;
                                     mini.pszRptGUID = NewBstr(row.rptGuid);
                                 });
}

HRESULT CReports::DeleteReport(std::int16_t nSequence)
{
    return AreaWork("CReports::DeleteReport()", "Error deleting record in CReports::DeleteReport()", [&] {
        // The report is not looked up first, so there is no E_ODT_RECORD_NOT_FOUND step as in
        // WithReport. Deleting the highest number frees it for reuse: with 8 and 9 stored,
        // deleting 9 makes the next added report 9 again.
        RunStatement(CSystemQueries::DeleteReport(nSequence));
        return S_OK;
    });
}

HRESULT CReports::DeleteAllReportsForGroup(_E_REPORT_GROUP eGroup)
{
    return AreaWork("CReports::DeleteAllReportsForGroup()",
                    "Error deleting records in CReports::DeleteAllReportsForGroup()", [&] {
                        // One statement removes the group's reports together. If that empties the
                        // table, numbering starts again at 1.
                        RunStatement(CSystemQueries::DeleteReportsOfGroup(eGroup));
                        return S_OK;
                    });
}

} // namespace OrviaData
