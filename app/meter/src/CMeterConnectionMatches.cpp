// The settings match chain over a connected meter.
#include "app/meter/CMeterConnection.h"

#include "app/meter/MatchSteps.h"

bool CMeterConnection::RunMatches(IUnknown* patient)
{
    for (const std::unique_ptr<CMatchOperation>& step : MakeMatchSteps(m_pAppContext)) {
        if (!IsConnected()) return false;
        if (!step->Run(patient, this, DialogParent())) return false;
    }
    return IsConnected();
}
