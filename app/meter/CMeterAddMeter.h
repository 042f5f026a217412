#pragma once
// The add-meter operation: the preparation dialog, then the connection
// dialog, whose identity check refuses a meter the patient already has and
// adds a new one under the name the user types. It has no steps of its own.
#include "app/meter/CMeterOperation.h"
#include "VelMetaPatient/ProfileInterfaces.h"
#include "platform/sys/WinTypes.h"

#include <string>

class CMeterAddMeter : public CMeterOperation {
public:
    explicit CMeterAddMeter(S_APP_CONTEXT* context);

    // TRUE when the connection ran to its end: a meter was added, or a meter
    // without a usable serial number was accepted as the patient's (nothing
    // added, the name stays empty). FALSE when the user stopped it or the
    // meter was refused. A connection that ended in an error raises a COM
    // error with its code.
    BOOL AddMeter(VELMETAPATIENTLib::IMetaPatient* patient);
    // The name the meter was added under; empty when none was added.
    std::string GetMeterName() const { return m_meterName; }

private:
    std::string m_meterName;
};
