#pragma once
// The match step of the meal time blocks: the meter's blocks against the
// patient's, compared as time-block sets (to the minute).
#include "app/meter/CMatchOperation.h"

#include <vector>

class CMatchTimeBlocks : public CMatchOperation {
public:
    explicit CMatchTimeBlocks(S_APP_CONTEXT* context) : CMatchOperation(context) {}

    HRESULT Check(VELMETERLib::ISetup* meter) override;
    HRESULT Apply(VELMETERLib::ISetup* meter) override;
    bool Run(IUnknown* patient, CMeterConnection* connection, QWidget* parent) override;

private:
    std::vector<VELMETERLib::_S_TIME_BLOCK> blocks_; // the meter's; after a 4, the patient's
};
