/*
 * Defines CMeterAddMeter's constructor and AddMeter on top of a script shared with the test
 * through AddMeterRuns. The script is static, so leftover meters and the run count carry over
 * until a test resets them.
 */
#include "AddMeterDouble.h"

#include "app/meter/CMeterAddMeter.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComError.h"
#include "platform/com/ComPtr.h"

namespace patient_testing {

AddMeterScript& AddMeterRuns()
{
    static AddMeterScript script;
    return script;
}

} // namespace patient_testing

CMeterAddMeter::CMeterAddMeter(S_APP_CONTEXT* context) : CMeterOperation(context) {}

BOOL CMeterAddMeter::AddMeter(VELMETAPATIENTLib::IMetaPatient* patient)
{
    auto& script = patient_testing::AddMeterRuns();
    // Counted before the empty check, so a stopped run counts too.
    ++script.runs;
    if (script.meters.empty()) return FALSE;
    // Copied because pop_front destroys the queue's element.
    const patient_testing::ScriptedMeter meter = script.meters.front();
    script.meters.pop_front();
    platform::com::ComPtr<VELMETAPATIENTLib::IPatientMeters> meters;
    platform::com::CheckHr(patient->QueryInterface(VELMETAPATIENTLib::IPatientMeters::Iid,
                                                   meters.ReleaseAndGetVoidAddress()));
    // The record only points into these strings, so they must outlive the AddMeter call.
    platform::com::Bstr name(meter.name), model(meter.model), serial(meter.serial);
    VELMETAPATIENTLib::_S_METER_INFO record{name.Get(), model.Get(), serial.Get()};
    platform::com::CheckHr(meters->AddMeter(&record));
    platform::com::CheckHr(patient->Save());
    m_meterName = meter.name;
    return TRUE;
}
