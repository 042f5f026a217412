#pragma once
// The clear-memory operation: the preparation dialog, the connection dialog,
// then, once the user confirmed, the meter's memory erased on the worker.
// A meter that cannot erase its memory from the program says so and the
// operation still counts as done. Failures leave as ExClearMeter.
#include "app/meter/CMeterOperation.h"
#include "VelMetaPatient/ProfileInterfaces.h"
#include "platform/sys/WinTypes.h"

class CMeterClear : public CMeterOperation {
public:
    explicit CMeterClear(S_APP_CONTEXT* context);

    // TRUE when the connection ran to its end; FALSE when the user stopped
    // it. A connection that ended in an error raises ExClearMeter with its code.
    BOOL Clear(VELMETAPATIENTLib::IMetaPatient* patient);

    // User-interface thread: asks before anything is erased; false on No.
    bool OnConnected(CMeterConnection* connection, IUnknown* patient) override;
    // Worker thread: erases the meter's memory; the meter's result.
    HRESULT DoOperation(VELMETERLib::IConnection* meter, std::int32_t step) override;
};
