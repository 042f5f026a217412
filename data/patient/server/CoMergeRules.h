#pragma once
// The merge rules object: registered with the module, but its merges are
// not part of this store yet, so creating one answers
// CLASS_E_CLASSNOTAVAILABLE.
#include "VelMetaPatient/VelMetaPatient.h"
#include "platform/com/ComObject.h"

namespace MetaPatient {

class CoMergeRules : public platform::com::ComObjectRoot, public IUnknown {
public:
    static constexpr CLSID Clsid = VELMETAPATIENTLib::CLSID_CoMergeRules;
    static const platform::com::InterfaceEntry* InterfaceMap() { return platform::com::InterfaceMapOf<CoMergeRules>(); }
    static HRESULT UpdateRegistry(bool registering);

    HRESULT FinalConstruct() { return CLASS_E_CLASSNOTAVAILABLE; }
};

} // namespace MetaPatient
