#include "CReportData.h"

#include "CDiaryDataRs.h"
#include "CRangeRows.h"

using namespace VELMETAPATIENTLib;

namespace MetaPatient {

namespace {

_S_REPORT_DATA ReportRecord(const CDiaryDataRs& row)
{
    const _S_DIARY_DATA diary = row.Record();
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

HRESULT CReportData::Load(std::uint32_t patientId, CTimeBlocks* /*timeBlocks*/, CWorkdays* workdays)
{
    patientId_ = patientId;
    workdays_ = workdays;
    return S_OK;
}

HRESULT CReportData::GetLogbookData(_E_DATE_RANGE eDateRange, DATE* pdtStartDate, DATE* pdtEndDate,
                                    _S_REPORT_DATA** ppRptData, std::int32_t* pNumMeas)
{
    return ReadRangeRows<CDiaryDataRs>("Error in CReportData::GetLogbookData().", CCommonDatabase::DIARY_DATA,
                                       patientId_, workdays_, eDateRange, pdtStartDate, pdtEndDate,
                                       &CPatientQueries::AppendValidRecordFilter, ppRptData, pNumMeas, ReportRecord);
}

HRESULT CReportData::GetReportData(_E_DATE_RANGE eDateRange, DATE* pdtStartDate, DATE* pdtEndDate,
                                   _S_REPORT_DATA** ppRptData, std::int32_t* pNumMeas)
{
    return ReadRangeRows<CDiaryDataRs>("Error in CReportData::GetReportData().", CCommonDatabase::DIARY_DATA,
                                       patientId_, workdays_, eDateRange, pdtStartDate, pdtEndDate,
                                       &CPatientQueries::AppendValidBgFilter, ppRptData, pNumMeas, ReportRecord);
}

} // namespace MetaPatient
