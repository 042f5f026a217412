#pragma once
// The printed meter set-up report: what is set up in the patient's meter.
#include "reports/screens/src/printed/CPrintedBlockReport.h"

#include "VelOtherReports/VelOtherReports.h"

class CoMeterSetupReport : public CPrintedBlockReport {
public:
    static constexpr CLSID Clsid = VELOTHERREPORTSLib::CLSID_CoMeterSetupReport;
    static const platform::com::InterfaceEntry* InterfaceMap() { return PrintedInterfaceMap<CoMeterSetupReport>(); }
    static HRESULT UpdateRegistry(bool registering);

    CoMeterSetupReport();
};
