#pragma once
// The import entry point's run: every patient storage of an exchange file
// into a new patient object of the legacy object model with its sections in
// the objects' collections (nothing is stored in the database), and the
// file's code tree and units, reporting each step through the progress block.
#include <cstdint>
#include <functional>
#include <string>

#include "ProgressBlock.h"

namespace VelKjfConv {

// Where the run puts what the caller receives; every pointer may be null.
struct ImportOutputs {
    std::int32_t* patientCount = nullptr;
    JXCOMOBJLib::tagCODINGENTRY** coding = nullptr;
    std::int32_t* codingCount = nullptr;
    JXCOMOBJLib::tagUNITRANGEENTRY** units = nullptr;
    std::int32_t* unitCount = nullptr;
    JXCOMOBJLib::IPatient*** patients = nullptr;
};

// Makes the new patient objects; empty: the legacy model's own patient class.
using PatientFactory = std::function<HRESULT(JXCOMOBJLib::IPatient** patient)>;

// 0, or 10 when the file cannot be opened.
std::int32_t RunLorantImport(ProgressBlock& progress, IUnknown* database, const std::string& fileName,
                             const ImportOutputs& outputs, const PatientFactory& createPatient = {});

} // namespace VelKjfConv
