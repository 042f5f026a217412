#include "server/CoMergeRules.h"

#include "VelUtilities/Registration.h"

namespace MetaPatient {

HRESULT CoMergeRules::UpdateRegistry(bool registering)
{
    return CRegistration::UpdateRegistry(platform::com::ThisComModule(), 102, registering);
}

} // namespace MetaPatient
