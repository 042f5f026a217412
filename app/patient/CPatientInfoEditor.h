#pragma once
// Edits a patient's record: a stored patient in the patient information
// sheet, titled with the patient's name (string 61259, or 61260 with a
// middle initial), a new one in the new-patient wizard. The pages write
// into the patient object only when the user confirms; saving it is the
// caller's. UI thread only.
#include "app/shell/frame/AppContext.h"
#include "VelMetaPatient/ProfileInterfaces.h"
#include "platform/sys/WinTypes.h"

#include <cstdint>
#include <functional>
#include <string>

class CPatientInfoEditor {
public:
    // The patient's name in the sheet's title: first and last name, or
    // first name, middle initial and last name (message-style inserts).
    static constexpr std::uint32_t IDS_NAME = 61259;
    static constexpr std::uint32_t IDS_NAME_WITH_INITIAL = 61260;

    explicit CPatientInfoEditor(S_APP_CONTEXT* context);

    // TRUE when the user confirmed and every page stored its values. When a
    // page could not (it was told and logged), FALSE, and a stored patient's
    // object is opened again so that nothing half-applied remains. A null
    // patient raises a COM error with E_POINTER; a record that cannot be
    // read raises its COM error. With `store`, OK (Finish) stores the patient
    // through it; when it fails (it has told why and put the patient back
    // as stored) the sheet or wizard stays open with what was typed.
    BOOL Edit(VELMETAPATIENTLib::IMetaPatient* patient, IUnknown* systemData, BOOL existingPatient,
              const std::function<bool()>& store = {});

    // The sheet's caption for the record's name.
    std::string Caption(const VELMETAPATIENTLib::_S_PATIENT_INFO& record) const;

private:
    S_APP_CONTEXT* m_pAppContext;
};
