/*
 * Reads a patient's diary or parameter rows for a date range into plain arrays. Both methods give
 * the shared template ReadRangeRows their row type, table and a lambda that turns one row into an
 * output record, and return its HRESULT unchanged. patientId_, set by Initialize, picks the
 * patient for the rows and the workdays alike.
 */
#include "CExportData.h"

#include "CDiaryDataRs.h"
#include "CParameterDataRs.h"
#include "CRangeRows.h"
#include "CWorkdays.h"

using namespace VELMETAPATIENTLib;

namespace MetaPatient {

namespace {

// The export is bound to the patient id alone: the workday filters use the
// patient's stored workdays, read when a filter asks for them.
class StoredWorkdays : public WorkdaysSource {
public:
    explicit StoredWorkdays(std::uint32_t patientId) : patientId_(patientId) {}
    HRESULT GetWorkdayFlags(WorkdayFlags& flags) override
    {
        CWorkdays workdays;
        const HRESULT hr = workdays.Load(patientId_);
        // A failed Load returns its own code and leaves flags untouched. Nothing is cached, so
        // each request loads the workdays again.
        return FAILED(hr) ? hr : workdays.GetWorkdayFlags(flags);
    }

private:
    std::uint32_t patientId_;
};

} // namespace

HRESULT CExportData::GetExportDiaryData(_E_DATE_RANGE eDateRange, DATE* pdtStartDate, DATE* pdtEndDate,
                                        _S_DIARY_DATA** ppDiaryData, std::int32_t* pNumMeas)
{
    // Lent by address from this stack frame, so the pointer must not be kept after the call.
    StoredWorkdays workdays(patientId_);
    return ReadRangeRows<CDiaryDataRs>("in CExportData::GetExportDiaryData().", CCommonDatabase::DIARY_DATA, patientId_,
                                       &workdays, eDateRange, pdtStartDate, pdtEndDate, nullptr, ppDiaryData, pNumMeas,
                                       [](const CDiaryDataRs& row) { return row.Record(); });
}

HRESULT CExportData::GetExportParamData(_E_DATE_RANGE eDateRange, DATE* pdtStartDate, DATE* pdtEndDate,
                                        _S_PARAM_DATA** ppParamData, std::int32_t* pNumMeas)
{
    StoredWorkdays workdays(patientId_);
    // The location text is typed by hand and has to follow a rename of this method.
    return ReadRangeRows<CParameterDataRs>("in CExportData::GetExportParamData().", CCommonDatabase::PARAMETER_DATA,
                                           patientId_, &workdays, eDateRange, pdtStartDate, pdtEndDate, nullptr,
                                           ppParamData, pNumMeas,
                                           [](const CParameterDataRs& row) { return row.Record(); });
}

} // namespace MetaPatient
