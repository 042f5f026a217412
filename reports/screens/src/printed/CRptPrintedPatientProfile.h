#pragma once
// The printed patient profile: address, one block per assigned physician,
// targets, insulins, time blocks, workdays, events and meters.
#include "reports/screens/src/printed/CRptPrintedBlockList.h"

class CRptPrintedPatientProfile : public CRptPrintedBlockList {
public:
    void CreatePrintedReport() override;
};
