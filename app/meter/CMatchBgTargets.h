#pragma once
// The match step of the blood-glucose targets: the meter's high, low and
// hypo targets against the patient's, rounded half up to whole numbers of
// the standard unit. A meter without targets (high and low 0) passes.
#include "app/meter/CMatchOperation.h"

class CMatchBgTargets : public CMatchOperation {
public:
    explicit CMatchBgTargets(S_APP_CONTEXT* context) : CMatchOperation(context) {}

    HRESULT Check(VELMETERLib::ISetup* meter) override;
    HRESULT Apply(VELMETERLib::ISetup* meter) override;
    bool Run(IUnknown* patient, CMeterConnection* connection, QWidget* parent) override;

private:
    double high_ = 0, low_ = 0, hypo_ = 0; // the meter's, in the standard unit; after a 4, the patient's
};
