#pragma once
// The add-meter operation as the patient page tests link it, in place of the
// one that connects to a meter: each run takes the next scripted meter, adds
// it to the patient and saves the patient, as the real operation does once
// the meter is identified; with nothing scripted the user stopped it.
#include <deque>
#include <string>

namespace patient_testing {

struct ScriptedMeter {
    std::string name, model, serial;
};

struct AddMeterScript {
    std::deque<ScriptedMeter> meters;
    int runs = 0;
};

// The script every run reads; a test sets it up before it clicks Add.
AddMeterScript& AddMeterRuns();

} // namespace patient_testing
