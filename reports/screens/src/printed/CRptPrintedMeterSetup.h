#pragma once
// The printed meter set-up: time blocks, targets, insulins, events, meter
// settings, the pump (one block per basal profile while it is on), tips and
// the regimen of every time block, night first.
#include "reports/screens/src/printed/CRptPrintedBlockList.h"

class CRptPrintedMeterSetup : public CRptPrintedBlockList {
public:
    void CreatePrintedReport() override;
};
