#pragma once
// Report screens the user has defined (table REPORT): each with its group, a
// sequence number that identifies it, the class identifier of the report
// control that draws it, a name and the settings text the main program
// composes.
#include <cstdint>

#include "VelOrviaData/VelOrviaData.h"

namespace OrviaData {

class CReports {
public:
    HRESULT AddReport(VELORVIADATALib::_S_REPORT_INFO* pInfo);
    HRESULT DeleteAllReportsForGroup(VELORVIADATALib::_E_REPORT_GROUP eGroup);
    HRESULT DeleteReport(std::int16_t nSequence);
    HRESULT GetAllReportsForGroup(VELORVIADATALib::_E_REPORT_GROUP eGroup,
                                  VELORVIADATALib::_S_REPORT_INFO_MINI** ppReports, std::int16_t* pNumReports);
    HRESULT GetReportInfo(VELORVIADATALib::_S_REPORT_INFO* pInfo);
    HRESULT GetSettings(std::int16_t nSequence, BSTR* ppszSettings);
    HRESULT PutReportInfo(VELORVIADATALib::_S_REPORT_INFO* pInfo);
    HRESULT PutSettings(std::int16_t nSequence, BSTR pszSettings);
    HRESULT ValidateReportInfo(VELORVIADATALib::_S_REPORT_INFO* pInfo,
                               VELORVIADATALib::_S_REPORT_INFO_VALIDATION* pValid);
    HRESULT GetValidationCriteria(VELORVIADATALib::_S_REPORT_INFO_CRITERIA* pValidCrit);
};

} // namespace OrviaData
