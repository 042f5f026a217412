#pragma once
// The stored rows of a patient's profile areas (insulins, targets, meter
// set-up, ...) as the patient object loaded them. The areas save by
// rewriting their rows; a save first checks, for every area it writes, that
// the rows still hold what was loaded, so that another object's save in
// between is a conflict, never silently overwritten.
#include <cstdint>
#include <map>
#include <string>

#include "platform/com/HResult.h"

namespace MetaPatient {

class CLoadedProfileRows {
public:
    // Reads and keeps the rows of patient `patientId` of every area in
    // `areas` (change bits); a new patient (0) has none.
    HRESULT Take(std::uint32_t patientId, std::uint32_t areas);
    // Inside the save's transaction, before anything is written: the update
    // conflict (platform::db::kErrUpdateConflict, logged naming the table)
    // when the rows of an area in `areas` are no longer those taken.
    HRESULT Require(std::uint32_t patientId, std::uint32_t areas) const;

private:
    std::map<int, std::string> rows_; // table index -> its rows of the patient, as text
};

} // namespace MetaPatient
