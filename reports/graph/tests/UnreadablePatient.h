/*
 * Wraps a real patient and takes over a single interface: both read calls of IReportData fail with
 * E_OUTOFMEMORY without touching their arguments. A query for IReportData or IUnknown is answered
 * by the wrapper itself, and a query for anything else goes to the wrapped patient, which then
 * hands out its own pointers.
 */
#pragma once
// A patient whose store cannot read its records: the real patient in every
// other respect (its other interfaces are the patient's own).
#include "VelMetaPatient/VelMetaPatient.h"
#include "platform/com/ComPtr.h"

namespace graph_testing {

class UnreadablePatient : public VELMETAPATIENTLib::IReportData {
public:
    explicit UnreadablePatient(IUnknown* patient) : patient_(patient) {}
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object) return E_POINTER;
        if (iid == VELMETAPATIENTLib::IReportData::Iid || iid == IUnknown::Iid) {
            *object = static_cast<VELMETAPATIENTLib::IReportData*>(this);
            AddRef();
            return S_OK;
        }
        return patient_->QueryInterface(iid, object);
    }
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override
    {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }
    HRESULT GetLogbookData(VELORVIADATALib::_E_DATE_RANGE, DATE*, DATE*, VELMETAPATIENTLib::_S_REPORT_DATA**,
                           std::int32_t*) override
    {
        return E_OUTOFMEMORY;
    }
    HRESULT GetReportData(VELORVIADATALib::_E_DATE_RANGE, DATE*, DATE*, VELMETAPATIENTLib::_S_REPORT_DATA**,
                          std::int32_t*) override
    {
        return E_OUTOFMEMORY;
    }

private:
    // Private, so that the object cannot live on the stack and ends only through Release.
    virtual ~UnreadablePatient() = default;
    platform::com::ComPtr<IUnknown> patient_;
    // Starts at zero: whoever creates the object must take the first reference before anything
    // releases one.
    ULONG references_ = 0;
};

} // namespace graph_testing
