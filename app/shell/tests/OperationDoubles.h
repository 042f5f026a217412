#pragma once
// Scripted doubles of the operations the patient document starts (meter,
// import, export, patient editor), linked into the document's tests in place
// of the stand-ins. Each run takes the next scripted step of its operation
// (nothing scripted: the operation reports that nothing changed) and is
// written to the call log under its name.
#include "VelMetaPatient/ProfileInterfaces.h"
#include "platform/sys/WinTypes.h"

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace doc_testing {

// One run of an operation: its result, or it throws as the real one would.
using Step = std::function<BOOL(VELMETAPATIENTLib::IMetaPatient* patient)>;

struct OperationScript {
    // Steps by the run's name: "Download", "SetUp", "AddMeter", "Clear",
    // "Export", "Import", "AutoImport", "Edit" (the editor's new-patient
    // form) and "EditExisting" (its edit form).
    std::map<std::string, std::deque<Step>> steps;
    // The runs in order, by name.
    std::vector<std::string> calls;

    void Push(const std::string& run, Step step) { steps[run].push_back(std::move(step)); }
    // Takes the run's next step and runs it.
    BOOL Run(const std::string& run, VELMETAPATIENTLib::IMetaPatient* patient);
};

// The script every double reads; a test clears it in its set-up.
OperationScript& Operations();

} // namespace doc_testing
