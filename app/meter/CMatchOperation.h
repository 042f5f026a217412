#pragma once
// One step of the settings match chain: Check reads the meter's setting and
// Apply writes the one held to the meter, both on the connection's worker
// thread with the meter's ISetup (borrowed; null when the meter has none);
// Run compares on the user-interface thread, asks the user when the two
// differ and acts on the answer. False from Run stops the chain.
#include "app/shell/frame/AppContext.h"
#include "VelMeter/MeterInterfaces.h"
#include "platform/com/Unknown.h"

#include <functional>

class CMeterConnection;
class QWidget;

class CMatchOperation {
public:
    explicit CMatchOperation(S_APP_CONTEXT* context) : m_pAppContext(context) {}
    virtual ~CMatchOperation() = default;
    CMatchOperation(const CMatchOperation&) = delete;
    CMatchOperation& operator=(const CMatchOperation&) = delete;

    virtual HRESULT Check(VELMETERLib::ISetup* meter) = 0;
    virtual HRESULT Apply(VELMETERLib::ISetup* meter) = 0;
    // `patient` and `connection` are borrowed for the call; dialogs are
    // shown over `parent`. Store and meter failures leave as ExMatchMeter.
    virtual bool Run(IUnknown* patient, CMeterConnection* connection, QWidget* parent) = 0;

protected:
    // Runs a step's comparison: a COM error or store failure inside leaves as ExMatchMeter.
    static bool Guarded(const std::function<bool()>& step);
    // Saves the patient after a change.
    static void SavePatient(IUnknown* patient);

    S_APP_CONTEXT* m_pAppContext;
};
