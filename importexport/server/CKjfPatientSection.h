#pragma once
// The "Patient" stream's six records: read from a patient object for the
// export, and taken from a file into a new patient for the import.
#include <array>
#include <optional>

#include "VelKjfFormat/StreamEntries.h"
#include "VelMetaPatient/VelMetaPatient.h"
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
        std::optional<std::array<VELMETAPATIENTLib::_S_TIME_BLOCK, 8>> timeBlocks; // none when the file has none
        std::optional<VELMETAPATIENTLib::_S_TARGET_INFO> bgTarget;                 // none when all levels are 0
        std::optional<VELMETAPATIENTLib::_S_TARGET_INFO> hba1cTarget;
    };
    // A malformed date or time throws FormatError E_IMX_FORMAT.
    static Imported Read(const VelKjfFormat::PatientRecords& records);
    // Stores into the patient object: a refused patient record throws
    // FormatError E_IMX_PATIENT_RECORD, other refusals ComError.
    static void Store(const Imported& imported, IUnknown* patient);
};

} // namespace ImportExport
