#pragma once
// The converter's two exported entry points, through which the older program
// moves its patients between its database (the legacy object model) and an
// exchange file, and the progress protocol they share with their caller.
//
// Progress: each step stores its code in value kProgressCode of an 80-value
// block and calls the caller's procedure on the calling thread with the
// caller's context, kProgressMessage, the patient object (export step 4,
// import step 23) or null, and the block. The block lives for the call only.
#include <cstdint>

#include "JXComObj/JXComObj.h"

namespace VelKjfConv {

inline constexpr std::uint32_t kProgressMessage = 0x590;
inline constexpr int kProgressValues = 80;

// Values of the progress block.
enum ProgressValue : int {
    kPatientsDone = 0,    // written (export) or read (import)
    kPatientsSkipped = 2, // export
    kLogbookDone = 24,    // written or taken; the next value the refused ones
    kMeasurementsDone = 28,
    kNotesDone = 32,
    kVisitsDone = 36,
    kComplicationsDone = 40,
    kMedicationsDone = 44,
    kTherapiesDone = 48,
    kTherapyPlansDone = 52,
    kBasalRatesDone = 56,
    kEducationsDone = 60,
    kQualityOfLifeDone = 64,
    kCodingDone = 68,
    kSeveralPatients = 72, // 1 from the second patient on
    kProgressCode = 76,    // the code of the last step
    kRefusedOrSkipped = 77 // refused entries of all sections (import); skipped patients (export)
};

// Section flags of the export.
enum ExportSections : std::int32_t {
    kSectionLogbookAndNotes = 4,
    kSectionVisits = 8,
    kSectionTherapy = 0x10,
    kSectionMeasurements = 0x20,
    kSectionHistory = 0x40,
};

// The caller's list of patients for an export, answered by the database
// object handed to LorantExport and LorantImport next to IComLorantDB.
// State 1 (locked) and 2 (in use) are not exported.
struct ILorantPatientList : IUnknown {
    BEACON_INTERFACE_ID("{5B1E7C52-8E0A-4C9B-9B61-2D6A1F0C3E71}")
    virtual HRESULT GetPatientCount(LONG* plCount) = 0;
    // The patient object (a new reference) and its state; a failure skips the patient.
    virtual HRESULT GetPatientAt(LONG lIndex, JXCOMOBJLib::IPatient** ppPatient, LONG* plState) = 0;

protected:
    ~ILorantPatientList() = default;
};

} // namespace VelKjfConv

extern "C" {

// The caller's progress procedure (in place of its progress window).
typedef void (*LorantProgressProc)(void* context, std::uint32_t message, JXCOMOBJLib::IPatient* patient,
                                   const std::int32_t* block);

// Writes the listed patients' sections chosen by sectionFlags, dated entries
// between dateFrom and dateTo ("YYYYMMDD", compared as texts), into a new
// exchange file. 0 on success; 20 when the file cannot be created or a
// patient could not be written (the file is then dropped).
std::int32_t LorantExport(LorantProgressProc progress, void* context, const char* fileName, IUnknown* database,
                          const char* dateFrom, const char* dateTo, std::int32_t sectionFlags);

// Reads every patient of an exchange file into new patient objects of the
// legacy object model (not stored). The caller owns what it receives: the
// array of patientCount patient pointers (null slots at its end), the patient
// objects, and the coding and unit arrays (all from the task allocator).
// 0, or 10 when the file cannot be opened.
std::int32_t LorantImport(LorantProgressProc progress, void* context, const char* fileName, std::int32_t* patientCount,
                          JXCOMOBJLib::tagCODINGENTRY** coding, std::int32_t* codingCount,
                          JXCOMOBJLib::tagUNITRANGEENTRY** units, std::int32_t* unitCount, IUnknown* database,
                          JXCOMOBJLib::IPatient*** patients);
}
