#pragma once
// The base of every operation run over a meter connection (download,
// set-up, add meter, clear memory, the patient's meters page). The
// connection dialog calls OnConnected on the user-interface thread once the
// meter is identified and the settings match; the operation's steps run on
// the connection's worker thread through DoOperation.
#include "app/shell/frame/AppContext.h"
#include "VelMeter/MeterInterfaces.h"
#include "platform/com/Unknown.h"

#include <cstdint>

class CMeterConnection;

class CMeterOperation {
public:
    explicit CMeterOperation(S_APP_CONTEXT* context) : m_pAppContext(context) {}
    virtual ~CMeterOperation() = default;
    CMeterOperation(const CMeterOperation&) = delete;
    CMeterOperation& operator=(const CMeterOperation&) = delete;

    // User-interface thread: the operation's work with the connected meter
    // and the open patient (both borrowed for the call); true when it
    // completed. The base does nothing and answers true.
    virtual bool OnConnected(CMeterConnection* connection, IUnknown* patient);
    // Worker thread: step `step` of the operation with the meter object
    // (borrowed for the call; it may be null when no meter is held). The
    // base does nothing and answers S_OK.
    virtual HRESULT DoOperation(VELMETERLib::IConnection* meter, std::int32_t step);

    S_APP_CONTEXT* GetAppContext() const { return m_pAppContext; }

protected:
    S_APP_CONTEXT* m_pAppContext;
};
