#pragma once
// The "Patient" stream's six records: read from a patient object for the
// export, and taken from a file into a new patient for the import.
#include <array>
#include <optional>
#include <vector>

#include "VelKjfFormat/StreamEntries.h"
#include "VelMetaPatient/VelMetaPatient.h"
#include "importexport/server/RefusedSetting.h"
#include "platform/com/Bstr.h"

namespace ImportExport {

class CKjfPatientSection {
public:
    // The six records of the patient. Any failure, a store call's or fewer
    // than eight time blocks, throws FormatError E_IMX_FORMAT.
    static VelKjfFormat::PatientRecords Export(IUnknown* patient);

    // What the records give a new patient, checked before anything is stored.
    struct Imported {
        platform::com::Bstr patientId, firstName, lastName, addr1, addr2, city, state, country, postal, phone;
        DATE dateOfBirth = 0.0;
        // The start of time block k + 1 (a time of day); none where the
        // file's From text is empty, which means not given.
        std::array<std::optional<DATE>, 8> timeBlockStarts;
        std::optional<VELMETAPATIENTLib::_S_TARGET_INFO> bgTarget;                 // none when all levels are 0
        std::optional<VELMETAPATIENTLib::_S_TARGET_INFO> hba1cTarget;
    };
    // A malformed date or time throws FormatError E_IMX_FORMAT.
    static Imported Read(const VelKjfFormat::PatientRecords& records);
    // Stores into the patient object: a refused patient record throws
    // FormatError E_IMX_PATIENT_RECORD; time blocks or a target the store
    // refuses are passed over and added to `refused`; other failures throw
    // ComError. A block
    // the file does not give keeps the patient's own start; without any
    // given block, or when the patient has no start for a block not given,
    // the patient's time blocks stay as they are.
    static void Store(const Imported& imported, IUnknown* patient, std::vector<RefusedSetting>& refused);
};

} // namespace ImportExport
