/*
 * Compares the time blocks of the meter with those of the patient and copies one side over the
 * other as the user decides. Check fills blocks_ from the meter on the connection's worker; Run
 * turns both lists into a TimeBlockSet, compares them and asks. blocks_ also serves as the
 * outgoing buffer, so Run replaces its contents with the patient's blocks before ApplyMatch has
 * the worker call Apply.
 */
#include "app/meter/CMatchTimeBlocks.h"

#include "app/meter/CDlgMatchTimeBlocks.h"
#include "app/meter/CMeterConnection.h"
#include "app/meter/TimeBlockSet.h"
#include "VelMeter/MeterErrors.h"
#include "platform/com/Activation.h"
#include "platform/com/ComError.h"

#include <algorithm>

using namespace VELMETERLib;
using platform::com::CheckHr;

HRESULT CMatchTimeBlocks::Check(ISetup* meter)
{
    if (!meter) return S_MTR_NOT_SUPPORTED;
    _S_TIME_BLOCK* blocks = nullptr;
    std::int16_t count = 0;
    const HRESULT hr = meter->GetTimeBlocks(&blocks, &count);
    // Null or a negative count leaves blocks_ empty. The array is freed whatever hr says, since
    // this copy is what the later steps use.
    blocks_.assign(blocks, blocks ? blocks + std::max<std::int16_t>(count, 0) : blocks);
    CoTaskMemFree(blocks);
    // A meter that holds no blocks has nothing to match (the Solenne answers so).
    if (hr == S_OK && blocks_.empty()) return S_MTR_NOT_SUPPORTED;
    return hr;
}

HRESULT CMatchTimeBlocks::Apply(ISetup* meter)
{
    if (!meter) return S_MTR_NOT_SUPPORTED;
    return meter->PutTimeBlocks(blocks_.data(), static_cast<std::int16_t>(blocks_.size()));
}

bool CMatchTimeBlocks::Run(IUnknown* patient, CMeterConnection* connection, QWidget* parent)
{
    return Guarded([&] {
        // False here means that the meter has no such setting or that the connection is gone;
        // either way there is nothing to compare, and the step counts as done.
        if (!connection->CheckMatch(this)) return true;
        platform::com::ComPtr<VELMETAPATIENTLib::ITimeBlocks> store;
        CheckHr(patient->QueryInterface(VELMETAPATIENTLib::ITimeBlocks::Iid, store.ReleaseAndGetVoidAddress()),
                "ITimeBlocks");
        VELMETAPATIENTLib::_S_TIME_BLOCK* records = nullptr;
        std::int16_t count = 0;
        const HRESULT hr = store->GetTimeBlocks(&records, &count);
        std::vector<VELMETAPATIENTLib::_S_TIME_BLOCK> patientBlocks(
            records, records ? records + std::max<std::int16_t>(count, 0) : records);
        // Freed before CheckHr, which may throw.
        CoTaskMemFree(records);
        CheckHr(hr, "GetTimeBlocks");

        const TimeBlockSet meterSet =
            TimeBlockSet::FromRecords(blocks_.data(), static_cast<std::int16_t>(blocks_.size()));
        const TimeBlockSet patientSet =
            TimeBlockSet::FromRecords(patientBlocks.data(), static_cast<std::int16_t>(patientBlocks.size()));
        if (!meterSet.Differs(patientSet)) return true;

        // The connection may have ended since the check, and a question whose answer could not be
        // sent is not asked.
        if (!connection->IsConnected()) return false;
        CDlgMatchTimeBlocks dialog(m_pAppContext, parent);
        dialog.SetSets(meterSet, patientSet);
        switch (dialog.DoModal()) {
        case CDlgMatchBase::KEEP_METER: {
            // The meter and patient libraries each declare their own block type, so the fields are
            // carried over one by one with the enum cast.
            std::vector<VELMETAPATIENTLib::_S_TIME_BLOCK> kept;
            for (const _S_TIME_BLOCK& block : blocks_)
                kept.push_back({static_cast<VELMETAPATIENTLib::_E_TIME_BLOCK>(block.eTimeBlk), block.dtStartTime});
            CheckHr(store->PutTimeBlocks(kept.data(), static_cast<std::int16_t>(kept.size())), "PutTimeBlocks");
            SavePatient(patient);
            return true;
        }
        case CDlgMatchBase::USE_PATIENT:
            blocks_.clear();
            for (const auto& block : patientBlocks)
                blocks_.push_back({static_cast<_E_TIME_BLOCK>(block.eTimeBlk), block.dtStartTime});
            connection->ApplyMatch(this);
            return true;
        default:
            return false;
        }
    });
}
