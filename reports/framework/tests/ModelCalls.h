#pragma once
// Small helpers of the report model tests: the records of one array call, and
// the HRESULT a call throws.
#include "VelReport/CReportCommon.h"
#include "platform/com/ComError.h"

#include <functional>
#include <vector>

namespace reporttest {

// The records of the model's report (or logbook) data for all dates, copied
// and the array freed.
inline std::vector<VELMETAPATIENTLib::_S_REPORT_DATA> ReadRecords(CReportCommon& model, bool report)
{
    VELMETAPATIENTLib::_S_REPORT_DATA* records = nullptr;
    std::int32_t count = 0;
    DATE start = 0, end = 0;
    if (report)
        model.GetReportData(VELORVIADATALib::DATERANGE_ALL, &start, &end, &records, &count);
    else
        model.GetLogbookData(VELORVIADATALib::DATERANGE_ALL, &start, &end, &records, &count);
    std::vector<VELMETAPATIENTLib::_S_REPORT_DATA> copy(records, records + count);
    CoTaskMemFree(records);
    return copy;
}

// The code of the ComError `call` throws; S_OK when it throws none.
inline HRESULT Thrown(const std::function<void()>& call)
{
    try {
        call();
    } catch (const platform::com::ComError& e) {
        return e.Code();
    }
    return S_OK;
}

} // namespace reporttest
