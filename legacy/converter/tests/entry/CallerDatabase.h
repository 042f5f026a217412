/*
 * Plays the calling program's side of the converter's interfaces. A test fills the patients and
 * the gateway, and the converter then reaches both through QueryInterface: the list is this object
 * itself, the database interface is the gateway's.
 */
#pragma once
#include <stdexcept>
#include <utility>
#include <vector>

#include "VelKjfConv/LorantEntryPoints.h"
#include "platform/com/ComPtr.h"

namespace VelKjfConv::testing {

// The older program's database object for tests and benchmarks: the
// gateway, and the list of patients chosen for an export with their states.
class CallerDatabase : public ILorantPatientList {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (iid == ILorantPatientList::Iid || iid == IUnknown::Iid) {
            *object = static_cast<ILorantPatientList*>(this);
            return S_OK;
        }
        // Without a gateway the request falls through to E_NOINTERFACE, which a test can use on
        // purpose.
        if (iid == JXCOMOBJLib::IComLorantDB::Iid && gateway) return gateway->QueryInterface(iid, object);
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are constants: references do not control the lifetime, the owning test does.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }

    HRESULT GetPatientCount(LONG* plCount) override
    {
        *plCount = static_cast<LONG>(patients.size());
        return S_OK;
    }
    HRESULT GetPatientAt(LONG lIndex, JXCOMOBJLib::IPatient** ppPatient, LONG* plState) override
    {
        // The default of -1 matches no valid index.
        if (failAt == lIndex) throw std::runtime_error("the list broke");
        const auto& [patient, state] = patients.at(static_cast<std::size_t>(lIndex));
        *ppPatient = patient.Get();
        // The caller receives its own reference and has to release it.
        if (*ppPatient != nullptr) (*ppPatient)->AddRef();
        *plState = state;
        return S_OK;
    }

    platform::com::ComPtr<JXCOMOBJLib::IComLorantDB> gateway;
    std::vector<std::pair<platform::com::ComPtr<JXCOMOBJLib::IPatient>, LONG>> patients;
    LONG failAt = -1;
};

} // namespace VelKjfConv::testing
