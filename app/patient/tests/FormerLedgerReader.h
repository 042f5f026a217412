#pragma once
// The automatic import's record as the version before the claims by hand
// were told apart reads it, restated from that version's reader so that a
// change of this one never moves it: the head, the line escapes, the texts
// of paths, bytes, patients and claims (and no other), and what that
// version makes of a text it cannot read: it tells the record as damaged
// and passes over, for good, every patient's data the text names.
#include "app/patient/AutoImportLedger.h"

#include <map>
#include <set>
#include <string>
#include <vector>

class FormerLedgerReader {
public:
    // Reads the journal at `path`; false when that version cannot read it
    // at all (missing, or emptied).
    bool Read(const std::string& path);

    // The texts it takes as changed or damaged.
    const std::vector<std::string>& Damaged() const { return damaged_; }
    // Patients' data settled, with their state (t, s or d).
    const std::map<std::string, char>& Patients() const { return patients_; }
    // Patients' data claimed, with their owner.
    const std::map<std::string, std::string>& Claims() const { return claims_; }
    // The data its next automatic import passes over for good: settled so,
    // or named by a damaged text.
    std::set<std::string> PassedOver() const;
    // Where it reads otherwise than `ledger`: the settle or claim of each of
    // `data`, and data it passes over that `ledger` does not; a line each.
    std::vector<std::string> DifferencesFrom(const AutoImportLedger& ledger, const std::vector<std::string>& data) const;

private:
    void ReadText(const std::string& text);

    std::vector<std::string> damaged_;
    std::map<std::string, char> patients_;
    std::map<std::string, std::string> claims_;
};
