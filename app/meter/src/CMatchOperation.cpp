/*
 * Shared helpers of the match steps: one runs a step and rethrows a ComError as an ExMatchMeter
 * with the same code, letting other exceptions pass, and the other saves the patient through
 * IMetaPatient, throwing if that fails.
 */
#include "app/meter/CMatchOperation.h"

#include "app/meter/ExMatchMeter.h"
#include "VelMetaPatient/ProfileInterfaces.h"
#include "platform/com/ComError.h"
#include "platform/com/ComPtr.h"

bool CMatchOperation::Guarded(const std::function<bool()>& step)
{
    try {
        return step();
    } catch (const platform::com::ComError& e) {
        throw ExMatchMeter(e.Code());
    }
}

void CMatchOperation::SavePatient(IUnknown* patient)
{
    platform::com::ComPtr<VELMETAPATIENTLib::IMetaPatient> meta;
    platform::com::CheckHr(patient->QueryInterface(VELMETAPATIENTLib::IMetaPatient::Iid,
                                                   meta.ReleaseAndGetVoidAddress()),
                           "IMetaPatient");
    platform::com::CheckHr(meta->Save(), "Save");
}
