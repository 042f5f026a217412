/*
 * Lets a test make one chosen record set merge fail while the other merges do their real work.
 * While a FailingMergeRules exists, Create is registered for the merge rules class and wraps a
 * real IMerge in a Rules object. The four record set merges first ask FailsNow, which counts the
 * step in one static Fault shared by all Rules objects, and then either return the chosen code or
 * forward the call. Fail sets the step and restarts the count, so it is called after construction
 * and before the merges it should hit.
 */
#pragma once
// The patient store's merge rules with a fault: while in place, every merge
// rules object the store makes passes its merges on to a real one, except
// the merge step chosen by Fail(n) (counted over all objects from that call
// on: each store's merge of its record set is one step), which fails.
#include "VelMetaPatient/MergeInterfaces.h"
#include "VelMetaPatient/VelMetaPatient.h"
#include "platform/com/Activation.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

namespace MetaPatient::testing {

class FailingMergeRules {
public:
    FailingMergeRules()
    {
        // The state is static and outlives each instance, so a fault left by an earlier test has
        // to be cleared before new objects can be made.
        State() = {};
        platform::com::RegisterBuiltinClass(VELMETAPATIENTLib::CLSID_CoMergeRules, &Create);
    }
    // Registering a null creator withdraws Create. Rules objects still held elsewhere keep
    // working, as they use only static state and their own real object.
    ~FailingMergeRules() { platform::com::RegisterBuiltinClass(VELMETAPATIENTLib::CLSID_CoMergeRules, nullptr); }
    // A copy's destructor would withdraw the registration while the first instance is still in
    // use.
    FailingMergeRules(const FailingMergeRules&) = delete;
    FailingMergeRules& operator=(const FailingMergeRules&) = delete;

    // The `step`-th merge step from now fails with `code`.
    void Fail(int step, HRESULT code = E_FAIL) { State() = {step, 0, code}; }

private:
    struct Fault {
        int failing = 0; // 0: none
        int steps = 0;
        HRESULT code = E_FAIL;
    };
    // Create is registered as a plain function pointer and Rules objects know no FailingMergeRules
    // instance, so both need state that is reachable without one.
    static Fault& State()
    {
        static Fault fault;
        return fault;
    }
    // Asking counts as a step, so each merge may call this only once. After Fail(2) the first call
    // counts 1 and passes, the second counts 2 and fails, and the third counts 3 and passes again.
    // With failing at 0 the test stops early and nothing is counted.
    static bool FailsNow()
    {
        Fault& fault = State();
        return fault.failing > 0 && ++fault.steps == fault.failing;
    }

    class Rules : public platform::com::ComObjectRoot, public VELMETAPATIENTLib::IMerge {
    public:
        static const platform::com::InterfaceEntry* InterfaceMap()
        {
            return platform::com::InterfaceMapOf<Rules, VELMETAPATIENTLib::IMerge>();
        }
        HRESULT MergeDiaryDataRs(std::uint32_t id, IUnknown* a, MetaPatient::CDiaryDataRs* b,
                                 platform::db::RecordBinding* c, IUnknown* d, MetaPatient::CDiaryDataRs* e,
                                 platform::db::RecordBinding* f, VELMETAPATIENTLib::_E_MERGE g,
                                 std::int32_t* h) override
        {
            // A failing step returns without calling the real object, so no records are merged and
            // the output count is left untouched.
            return FailsNow() ? State().code : real->MergeDiaryDataRs(id, a, b, c, d, e, f, g, h);
        }
        HRESULT MergeImportedDiaryDataRs(std::uint32_t id, IUnknown* a, MetaPatient::CDiaryDataRs* b,
                                         platform::db::RecordBinding* c, IUnknown* d, MetaPatient::CDiaryDataRs* e,
                                         platform::db::RecordBinding* f, VELMETAPATIENTLib::_E_MERGE g,
                                         std::int32_t* h) override
        {
            return FailsNow() ? State().code : real->MergeImportedDiaryDataRs(id, a, b, c, d, e, f, g, h);
        }
        HRESULT MergeParamDataRs(std::uint32_t id, IUnknown* a, MetaPatient::CParameterDataRs* b,
                                 platform::db::RecordBinding* c, IUnknown* d, MetaPatient::CParameterDataRs* e,
                                 platform::db::RecordBinding* f, VELMETAPATIENTLib::_E_MERGE g,
                                 std::int32_t* h) override
        {
            return FailsNow() ? State().code : real->MergeParamDataRs(id, a, b, c, d, e, f, g, h);
        }
        HRESULT MergePumpDataRs(std::uint32_t id, IUnknown* a, MetaPatient::CPumpDataRs* b,
                                platform::db::RecordBinding* c, IUnknown* d, MetaPatient::CPumpDataRs* e,
                                platform::db::RecordBinding* f, VELMETAPATIENTLib::_E_MERGE g, std::int32_t* h) override
        {
            return FailsNow() ? State().code : real->MergePumpDataRs(id, a, b, c, d, e, f, g, h);
        }
        // Single measurement merges neither fail nor count, so adding single records does not
        // shift the step number given to Fail.
        HRESULT MergeSingleDiaryDataMeas(VELMETAPATIENTLib::_S_DIARY_DATA* a, IUnknown* b, MetaPatient::CDiaryDataRs* c,
                                         VELMETAPATIENTLib::_E_MERGE d, std::int32_t* e, std::int32_t* f) override
        {
            return real->MergeSingleDiaryDataMeas(a, b, c, d, e, f);
        }
        HRESULT MergeSingleParamDataMeas(VELMETAPATIENTLib::_S_PARAM_DATA* a, IUnknown* b,
                                         MetaPatient::CParameterDataRs* c, VELMETAPATIENTLib::_E_MERGE d,
                                         std::int32_t* e, std::int32_t* f) override
        {
            return real->MergeSingleParamDataMeas(a, b, c, d, e, f);
        }
        HRESULT MergeSinglePumpDataMeas(VELMETAPATIENTLib::_S_PUMP_DATA* a, IUnknown* b, MetaPatient::CPumpDataRs* c,
                                        VELMETAPATIENTLib::_E_MERGE d, std::int32_t* e, std::int32_t* f) override
        {
            return real->MergeSinglePumpDataMeas(a, b, c, d, e, f);
        }

        // Set by Create before the object is handed out, so the forwarding methods use it without
        // a null check.
        platform::com::ComPtr<VELMETAPATIENTLib::IMerge> real;
    };

    // A faulty rules object around a real one from the registered patient store.
    static HRESULT Create(IUnknown* outer, REFIID iid, void** object)
    {
        if (outer) return CLASS_E_NOAGGREGATION;
        platform::com::ComPtr<IClassFactory> factory;
        // This asks for the same class id that Create is registered under. The request has to
        // reach the real class and not come back here, or the wrapping would never end.
        HRESULT hr = CoGetClassObject(VELMETAPATIENTLib::CLSID_CoMergeRules, CLSCTX_INPROC_SERVER, nullptr,
                                      IID_IClassFactory, factory.ReleaseAndGetVoidAddress());
        platform::com::ComPtr<VELMETAPATIENTLib::IMerge> real;
        if (SUCCEEDED(hr))
            hr = factory->CreateInstance(nullptr, VELMETAPATIENTLib::IMerge::Iid, real.ReleaseAndGetVoidAddress());
        // Covers both a missing class object and a failed creation, before anything is allocated.
        if (FAILED(hr)) return hr;
        auto* rules = new platform::com::ComObject<Rules>();
        rules->real = real;
        // Holds the new object across QueryInterface. If the interface is refused, the Release
        // below drops the last reference and frees the object; otherwise the caller's reference
        // keeps it alive.
        rules->AddRef();
        hr = rules->QueryInterface(iid, object);
        rules->Release();
        return hr;
    }
};

} // namespace MetaPatient::testing
