/*
 * Compares the meter's blood glucose targets with the patient's and, where they differ, lets the
 * user decide which side is overwritten. Run hands this object to the connection, and Check and
 * Apply do the meter's side through high_, low_ and hypo_.
 */
#include "app/meter/CMatchBgTargets.h"

#include "app/meter/CDlgMatchBgTargets.h"
#include "app/meter/CMeterConnection.h"
#include "VelMeter/MeterErrors.h"
#include "platform/com/ComError.h"

#include <cmath>

using namespace VELMETERLib;
using platform::com::CheckHr;

namespace {
// Halves go up: 7.5 becomes 8, and 7.4 becomes 7.
double RoundHalfUp(double value) { return std::floor(value + 0.5); }
} // namespace

HRESULT CMatchBgTargets::Check(ISetup* meter)
{
    if (!meter) return S_MTR_NOT_SUPPORTED;
    const HRESULT hr = meter->GetBGTargets(&high_, &low_, &hypo_);
    // A meter that keeps no targets is matched as one with high and low 0.
    if (hr == S_MTR_NO_BG_TARGETS) {
        // hypo_ needs no value, as Run stops at high and low 0 before reading it.
        high_ = low_ = 0;
        return S_OK;
    }
    return hr;
}

HRESULT CMatchBgTargets::Apply(ISetup* meter)
{
    if (!meter) return S_MTR_NOT_SUPPORTED;
    return meter->PutBGTargets(high_, low_, hypo_);
}

bool CMatchBgTargets::Run(IUnknown* patient, CMeterConnection* connection, QWidget* parent)
{
    return Guarded([&] {
        if (!connection->CheckMatch(this)) return true;
        platform::com::ComPtr<VELMETAPATIENTLib::IPersonalGoals> goals;
        CheckHr(patient->QueryInterface(VELMETAPATIENTLib::IPersonalGoals::Iid, goals.ReleaseAndGetVoidAddress()),
                "IPersonalGoals");
        VELMETAPATIENTLib::_S_TARGET_INFO target{};
        // The parameter must be set before GetTarget, as it names the target wanted.
        target.eMeasParam = VELORVIADATALib::PARAM_BG;
        CheckHr(goals->GetTarget(&target), "GetTarget");
        if (high_ == 0 && low_ == 0) return true;
        // Only the patient's values are rounded, so 99.6 matches a meter's 100.
        if (high_ == RoundHalfUp(target.dHighLevel) && low_ == RoundHalfUp(target.dLowLevel) &&
            hypo_ == RoundHalfUp(target.dHypoLevel))
            return true;

        if (!connection->IsConnected()) return false;
        CDlgMatchBgTargets dialog(m_pAppContext, parent);
        dialog.SetValues(high_, low_, hypo_, target.dHighLevel, target.dLowLevel, target.dHypoLevel);
        switch (dialog.DoModal()) {
        case CDlgMatchBase::KEEP_METER:
            // The record read above is reused, so its other fields go back unchanged.
            target.dHighLevel = high_;
            target.dLowLevel = low_;
            target.dHypoLevel = hypo_;
            CheckHr(goals->PutTarget(&target), "PutTarget");
            SavePatient(patient);
            return true;
        case CDlgMatchBase::USE_PATIENT:
            // Apply writes these members, so they must be replaced before ApplyMatch.
            high_ = target.dHighLevel;
            low_ = target.dLowLevel;
            hypo_ = target.dHypoLevel;
            connection->ApplyMatch(this);
            return true;
        default:
            return false;
        }
    });
}
