#pragma once
// Patients of the older program's split database: PATIENT.DB (6 fields),
// LOGBOOK.DB (8) and, when present, PAT_CA.DB (30: targets, visits, meter)
// and PAT_DC.DB (13: person, address, diabetes), the last two found by the
// patient's ID. Dates and times are "YYYYMMDD" and "HHMMSS" texts and the
// logbook code a five-character text.
#include <functional>
#include <optional>
#include <string>

#include "LayoutPatient.h"
#include "platform/legacydb/LegacyDatabase.h"

namespace VelKjfConv {

struct SplitFieldCounts {
    int patient = 0, logbook = 0;
    int targets = -1, details = -1; // -1: PAT_CA.DB or PAT_DC.DB absent
};

// The field counts of the tables of `folder`; kOk or the engine's code with `message`.
int ReadSplitFieldCounts(platform::legacydb::LegacyDatabase& database, const std::string& folder,
                         SplitFieldCounts& counts, std::string& message);

// Whether the counts are those of the split layout.
bool IsSplitLayout(const SplitFieldCounts& counts);

// Reads every row of PATIENT.DB in table order and hands each patient to
// `sink` (false from the sink ends the pass). kOk, or the engine's code of a
// failed read with `message`.
int ReadSplitPatients(platform::legacydb::LegacyDatabase& database, const std::string& folder, int gramsPerUnit,
                      const std::function<bool(LayoutPatient&)>& sink, std::string& message);

// One LOGBOOK.DB row as a logbook entry: date, time and code texts, blood
// glucose a decimal number; nullopt with `why` for a row that is passed over.
std::optional<VelKjfFormat::tagLOGBOOKENTRYX> SplitLogbookEntry(const platform::legacydb::Row& row, int gramsPerUnit,
                                                                std::string& why);

} // namespace VelKjfConv
