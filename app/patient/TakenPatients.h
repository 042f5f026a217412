#pragma once
// The patients the automatic import has settled, known by what their own
// storage holds (PatientDigest.h) rather than by the file they came in: a
// patient copied unchanged into another file (a corrected copy of a file
// whose other patient failed) is not merged again, so readings the clinic
// deleted since do not come back.
//
// Kept in the machine's AutoImport key as the multi-string value
// "ImportedPatients", one text per patient: "<t|s|d> <digest>" (taken,
// passed over, damaged; the digest in 64 lower-case hex digits). Programs
// that do not know the value leave it alone. Texts that cannot be read are
// left out. Entries are never forgotten; a save adds to what another run
// saved meanwhile.
#include <map>
#include <string>

class TakenPatients {
public:
    static constexpr const char* kValueName = "ImportedPatients";

    // Reads the value; a missing key or value is an empty record. 0 or the
    // registry's code.
    long Load();
    // Adds the patients settled here to what the value holds now and writes
    // it, or, with none to add, takes up what it holds now; 0 or the
    // registry's code. Its callers run it under the lock of the record of
    // taken files (AutoImportLedger::Update), so that no two runs interleave
    // their read and write.
    long Save();

    // The state a patient of these data was settled with; 0 when none.
    char Find(const std::string& digest) const;
    // Records the patient's data as settled (a state of AutoImportLedger).
    void Settle(const std::string& digest, char state);

private:
    std::map<std::string, char> settled_;
    std::map<std::string, char> added_; // since the last save
};
