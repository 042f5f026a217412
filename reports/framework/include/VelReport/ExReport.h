#pragma once
// The report library's own failures, thrown by value inside a report and
// turned into the HRESULT it carries at the report's interface. Reports may
// derive their own exceptions from it.
#include "VelUtilities/ExOrvia.h"

class ExReport : public ExOrvia {
public:
    // A value outside the offered list (a date range, a graph type).
    static constexpr HRESULT E_RPT_VALUE_NOT_OFFERED = MakeHResult(0xCFAF0001u);
    // A date range whose start lies after its end.
    static constexpr HRESULT E_RPT_START_AFTER_END = MakeHResult(0xCFAF0002u);

    explicit ExReport(HRESULT code) : ExOrvia(code) {}
    ~ExReport() override;
};
