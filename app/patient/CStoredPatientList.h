#pragma once
// Every stored patient as an import's target dialogs list them, read and
// sorted once for an import run rather than for each file patient the run
// asks about: a practice of thousands would otherwise pay a whole read and
// sort for every new patient of a file. The patients the run stores are put
// in as it stores them; the list is read again when the number of stored
// patients shows that another program added or removed one meanwhile. UI
// thread only.
#include "app/patient/CImportTargetList.h"
#include "VelMetaPatient/VelMetaPatient.h"
#include "platform/com/ComPtr.h"

#include <cstdint>

class CStoredPatientList {
public:
    // `lcid` the program's locale, as for CImportTargetList.
    explicit CStoredPatientList(unsigned long lcid);

    // The list; read first when not read yet or no longer counting the
    // patients stored. A failure to read raises ComError and leaves the list
    // to be read at the next call.
    const CImportTargetList& Current();
    // The run stored this patient (new, or data merged into her): her row as
    // stored now. A failure leaves the list to be read again; nothing raised.
    void Stored(std::uint32_t id) noexcept;

private:
    VELMETAPATIENTLib::IAllPatients& Patients();
    std::int16_t CountStored();
    void ReadAll();

    platform::com::ComPtr<VELMETAPATIENTLib::IAllPatients> all_;
    CImportTargetList list_;
    bool read_ = false;
    // The patients stored as far as this list knows: counted when read, one
    // more for each patient the run added.
    std::int16_t expected_ = 0;
};
