#pragma once
// The match step of the meter's clock: a clock more than ten minutes off the
// computer's is shown, and the user may set it to the computer's time. This
// step never stops the chain by itself.
#include "app/meter/CMatchOperation.h"
#include "platform/sys/COleDateTime.h"

class CMatchDateTime : public CMatchOperation {
public:
    // A clock off by at most this much passes.
    static constexpr double kToleranceSeconds = 600;

    explicit CMatchDateTime(S_APP_CONTEXT* context) : CMatchOperation(context) {}

    HRESULT Check(VELMETERLib::ISetup* meter) override;
    // Sets the meter's clock to the computer's time as the call runs.
    HRESULT Apply(VELMETERLib::ISetup* meter) override;
    bool Run(IUnknown* patient, CMeterConnection* connection, QWidget* parent) override;

private:
    COleDateTime meterTime_;
};
