/*
 * Compares the meter's clock with the computer's and asks the user when they differ by more than
 * the tolerance. Check stores the meter's time for Run.
 */
#include "app/meter/CMatchDateTime.h"

#include "app/meter/CDlgMatchDateTime.h"
#include "app/meter/CMeterConnection.h"
#include "VelMeter/MeterErrors.h"

#include <cmath>

using namespace VELMETERLib;

HRESULT CMatchDateTime::Check(ISetup* meter)
{
    if (!meter) return S_MTR_NOT_SUPPORTED;
    DATE when = 0;
    const HRESULT hr = meter->GetDateTime(&when);
    // This is set even on failure, so hr decides whether it means anything.
    meterTime_ = COleDateTime(when);
    return hr;
}

HRESULT CMatchDateTime::Apply(ISetup* meter)
{
    if (!meter) return S_MTR_NOT_SUPPORTED;
    // The time is taken at the moment of writing, so a long wait in the dialog adds no error.
    return meter->PutDateTime(COleDateTime::GetCurrentTime());
}

bool CMatchDateTime::Run(IUnknown*, CMeterConnection* connection, QWidget* parent)
{
    return Guarded([&] {
        if (!connection->CheckMatch(this)) return true;
        // Fast and slow clocks count alike.
        const double offSeconds = std::fabs((COleDateTime::GetCurrentTime() - meterTime_).GetTotalSeconds());
        // Compared to the second: a DATE carries no finer time than that.
        if (std::round(offSeconds) <= kToleranceSeconds) return true;
        if (!connection->IsConnected()) return false;
        CDlgMatchDateTime dialog(m_pAppContext, parent);
        dialog.SetMeterTime(meterTime_);
        if (dialog.DoModal() == CDlgMatchBase::KEEP_METER) connection->ApplyMatch(this);
        return true;
    });
}
