#pragma once
// The printed patient profile: address, physicians, targets, insulins, time blocks, workdays, events, meters.
#include "reports/screens/src/printed/CPrintedBlockReport.h"

#include "VelOtherReports/VelOtherReports.h"

class CoPatientProfileReport : public CPrintedBlockReport {
public:
    static constexpr CLSID Clsid = VELOTHERREPORTSLib::CLSID_CoPatientProfileReport;
    static const platform::com::InterfaceEntry* InterfaceMap() { return PrintedInterfaceMap<CoPatientProfileReport>(); }
    static HRESULT UpdateRegistry(bool registering);

    CoPatientProfileReport();
};
