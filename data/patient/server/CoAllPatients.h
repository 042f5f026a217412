#pragma once
// The patient list object: questions about all stored patients (the list,
// the count, matching an identity, deleting one), answered by its CPatients
// area. Creating one needs the access key set by a patient object before.
#include <cstdint>

#include "VelMetaPatient/VelMetaPatient.h"
#include "platform/com/ComObject.h"
#include "server/PatientMethod.h"
#include "server/PersonalArea.h"

namespace MetaPatient {

using namespace VELMETAPATIENTLib;

class CoAllPatients : public platform::com::ComObjectRoot, public IAllPatients {
public:
    static constexpr CLSID Clsid = CLSID_CoAllPatients;
    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        return platform::com::InterfaceMapOf<CoAllPatients, IAllPatients>();
    }
    static HRESULT UpdateRegistry(bool registering);

    // Borrows the server-side connection; without it the object is not created.
    HRESULT FinalConstruct();

    HRESULT DeletePatient(std::uint32_t id) override
    {
        return Checked(__func__, {}, [&] { return patients_.DeletePatient(id); });
    }
    HRESULT FindPatientMatch(_S_PATIENT_IDENT* ident, _S_PATIENT_INFO** pp, std::int16_t* n) override
    {
        return Checked(__func__, {ident, pp, n}, [&] { return patients_.FindPatientMatch(ident, pp, n); });
    }
    HRESULT GetAllPatientsInfo(_S_PATIENT_INFO** pp, std::int16_t* n) override
    {
        return Checked(__func__, {pp, n}, [&] { return patients_.GetAllPatientsInfo(pp, n); });
    }
    HRESULT GetNumPatients(std::int16_t* n) override
    {
        return Checked(__func__, {n}, [&] { return patients_.GetNumPatients(n); });
    }
    HRESULT GetPatientInfo(_S_PATIENT_INFO* p) override
    {
        return Checked(__func__, {p}, [&] { return patients_.GetPatientInfo(p); });
    }

private:
    CPatients patients_;
};

} // namespace MetaPatient
