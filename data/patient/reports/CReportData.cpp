/*
 * Answers the logbook and the report queries from the stored diary. Both go through ReadRangeRows
 * with the same row type and the same conversion, and differ only in their filter and error
 * context. Load has to come first, because the patient id and workdays it keeps go into the query.
 * ReportDiaryRow names its columns, so a long range can be read in parts, and ReportRecord turns
 * each bound row into the record handed out.
 */
#include "CReportData.h"

#include "CDiaryDataRs.h"
#include "CRangeRows.h"

using namespace VELMETAPATIENTLib;

namespace MetaPatient {

namespace {

// The diary columns a report record is made of, and only those: the key,
// patient, weekday, exercise and meter flags are never read into a report.
struct ReportDiaryRow : CDiaryDataRs {
    // The order matters: Binding() binds by place in this list, not by name, so a column added,
    // dropped or moved here needs the numbers there changed with it.
    static constexpr const char* c_columns =
        "DateTime, BgValue, Insulin1, Dose1, Insulin2, Dose2, Insulin3, Dose3, Insulin4, Dose4, CarbValue, MealTag, "
        "EventA, EventB, EventC, EventD, Control, MeterRange";

    platform::db::RecordBinding Binding()
    {
        platform::db::RecordBinding binding;
        binding.bind(1, DateTime).bind(2, BgValue);
        // Insulin and dose alternate from place 3 on: i = 0 binds 3 and 4, i = 3 binds 9 and 10,
        // and CarbValue follows at 11.
        for (int i = 0; i < c_doses; ++i) binding.bind(3 + 2 * i, Insulin[i]).bind(4 + 2 * i, Dose[i]);
        binding.bind(11, CarbValue).bind(12, MealTag);
        for (int i = 0; i < c_events; ++i) binding.bind(13 + i, Event[i]);
        binding.bind(17, Control).bind(18, MeterRange);
        return binding;
    }
};

_S_REPORT_DATA ReportRecord(const CDiaryDataRs& row)
{
    const _S_DIARY_DATA diary = row.Record();
    // Zeroed first, so a field not copied below is never left undefined in the caller's array.
    _S_REPORT_DATA record{};
    record.dtDateTime = diary.dtDateTime;
    record.dValue = diary.bGValue;
    record.eMealTag = diary.eMealTag;
    record.eMeterRange = diary.eMeterRange;
    record.dCarb = diary.dCarbValue;
    for (int i = 0; i < CDiaryDataRs::c_doses; ++i) record.insDoses[i] = diary.insDoses[i];
    for (int i = 0; i < CDiaryDataRs::c_events; ++i) record.eEvents[i] = diary.eEvents[i];
    record.eControl = diary.eControl;
    return record;
}

} // namespace

// Keeps the workdays pointer, not a copy: the object must outlive the queries made through this
// reader.
HRESULT CReportData::Load(std::uint32_t patientId, CTimeBlocks* /*timeBlocks*/, CWorkdays* workdays)
{
    patientId_ = patientId;
    workdays_ = workdays;
    return S_OK;
}

HRESULT CReportData::GetLogbookData(_E_DATE_RANGE eDateRange, DATE* pdtStartDate, DATE* pdtEndDate,
                                    _S_REPORT_DATA** ppRptData, std::int32_t* pNumMeas)
{
    return ReadRangeRows<ReportDiaryRow>("Error in CReportData::GetLogbookData().", CCommonDatabase::DIARY_DATA,
                                       patientId_, workdays_, eDateRange, pdtStartDate, pdtEndDate,
                                       &CPatientQueries::AppendValidRecordFilter, ppRptData, pNumMeas, ReportRecord);
}

HRESULT CReportData::GetReportData(_E_DATE_RANGE eDateRange, DATE* pdtStartDate, DATE* pdtEndDate,
                                   _S_REPORT_DATA** ppRptData, std::int32_t* pNumMeas)
{
    return ReadRangeRows<ReportDiaryRow>("Error in CReportData::GetReportData().", CCommonDatabase::DIARY_DATA,
                                       patientId_, workdays_, eDateRange, pdtStartDate, pdtEndDate,
                                       &CPatientQueries::AppendValidBgFilter, ppRptData, pNumMeas, ReportRecord);
}

} // namespace MetaPatient
