/*
 * Brings the event list of a connected meter and that of the patient into line, asking the user
 * which to keep when they differ. Run leads on the user-interface side: CheckMatch has the
 * connection's worker call Check, which fills meterEvents_, and ApplyMatch has it call Apply,
 * which sends texts_. These two members carry the lists between the threads, each filled before
 * the other side reads it.
 */
#include "app/meter/CMatchEvents.h"

#include "app/meter/CDlgMatchEvents.h"
#include "app/meter/CMeterConnection.h"
#include "app/meter/SystemNames.h"
#include "VelMeter/MeterErrors.h"
#include "platform/com/Activation.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComError.h"

#include <algorithm>

using namespace VELMETERLib;
using platform::com::CheckHr;

HRESULT CMatchEvents::Check(ISetup* meter)
{
    if (!meter) return S_MTR_NOT_SUPPORTED;
    _E_EVENT* ids = nullptr;
    std::int16_t count = 0;
    const HRESULT hr = meter->GetEvents(&ids, &count);
    // A null array or a negative count gives an empty list. Copy and free also run when GetEvents
    // failed, so the array is released either way.
    meterEvents_.assign(ids, ids ? ids + std::max<std::int16_t>(count, 0) : ids);
    CoTaskMemFree(ids);
    return hr;
}

HRESULT CMatchEvents::Apply(ISetup* meter)
{
    if (!meter) return S_MTR_NOT_SUPPORTED;
    std::vector<platform::com::Bstr> names;
    std::vector<_S_EVENT_TEXTS> records;
    // Each record holds only a raw pointer to its name, so the names are all built first and live
    // until PutEvents returns.
    for (const EventText& text : texts_) names.emplace_back(text.name);
    for (std::size_t i = 0; i < texts_.size(); ++i)
        records.push_back({static_cast<_E_EVENT>(texts_[i].event), names[i].Get(), nullptr, nullptr, nullptr});
    return meter->PutEvents(records.data(), static_cast<std::int16_t>(records.size()));
}

bool CMatchEvents::Run(IUnknown* patient, CMeterConnection* connection, QWidget* parent)
{
    return Guarded([&] {
        if (!connection->CheckMatch(this)) return true;
        platform::com::ComPtr<VELMETAPATIENTLib::IPatientEvents> events;
        CheckHr(patient->QueryInterface(VELMETAPATIENTLib::IPatientEvents::Iid, events.ReleaseAndGetVoidAddress()),
                "IPatientEvents");
        VELMETAPATIENTLib::_E_EVENT* stored = nullptr;
        std::int16_t count = 0;
        const HRESULT hr = events->GetEvents(&stored, &count);
        // Copied and freed before hr is checked, because CheckHr throws and would leak the array.
        std::vector<std::int32_t> patientEvents(stored, stored ? stored + std::max<std::int16_t>(count, 0) : stored);
        CoTaskMemFree(stored);
        CheckHr(hr, "GetEvents");
        if (patientEvents.size() > kMaxPatientEvents) patientEvents.resize(kMaxPatientEvents);
        std::vector<std::int32_t> meterEvents;
        // Zero entries are dropped and the order is kept: a meter list of 4, 0, 9 becomes 4, 9,
        // which equals a patient list of 4, 9 but not one of 9, 4.
        std::copy_if(meterEvents_.begin(), meterEvents_.end(), std::back_inserter(meterEvents),
                     [](std::int32_t id) { return id != 0; });
        if (meterEvents == patientEvents) return true;

        if (!connection->IsConnected()) return false;
        CDlgMatchEvents dialog(m_pAppContext, parent);
        dialog.SetLists(meterEvents, patientEvents);
        switch (dialog.DoModal()) {
        case CDlgMatchBase::KEEP_METER: {
            std::vector<VELMETAPATIENTLib::_E_EVENT> ids;
            for (std::int32_t id : meterEvents) ids.push_back(static_cast<VELMETAPATIENTLib::_E_EVENT>(id));
            CheckHr(events->PutEvents(ids.data(), static_cast<std::int16_t>(ids.size())), "PutEvents");
            SavePatient(patient);
            return true;
        }
        case CDlgMatchBase::USE_PATIENT: {
            const SystemNames names(m_pAppContext);
            texts_.clear();
            for (std::int32_t id : patientEvents) texts_.push_back({id, names.EventName(id)});
            connection->ApplyMatch(this);
            return true;
        }
        default:
            return false;
        }
    });
}
