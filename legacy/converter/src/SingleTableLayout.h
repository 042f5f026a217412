#pragma once
// Patients of the older program's single-table database (PATIENT.DB with 30
// fields, LOGBOOK.DB with 8), read by field position and turned into
// exchange-file patients: header, logbook and visits.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "LayoutPatient.h"
#include "platform/legacydb/LegacyDatabase.h"

namespace VelKjfConv {

// Field counts of the two tables; kOk or the engine's code with `message`.
int SingleTableFieldCounts(platform::legacydb::LegacyDatabase& database, int& patientFields, int& logbookFields,
                           std::string& message);

// Reads every row of PATIENT.DB in table order and hands each patient to
// `sink` (false from the sink ends the pass: cancel or a failed write).
// Answers kOk, or the engine's code of a failed read with `message`.
int ReadSingleTablePatients(platform::legacydb::LegacyDatabase& database, int gramsPerUnit,
                            const std::function<bool(LayoutPatient&)>& sink, std::string& message);

// One LOGBOOK.DB row as a logbook entry: the date a date field, the time
// minutes after midnight, blood glucose and code whole numbers; nullopt with
// `why` for a row that is passed over.
std::optional<VelKjfFormat::tagLOGBOOKENTRYX> SingleTableLogbookEntry(const platform::legacydb::Row& row,
                                                                      int gramsPerUnit, std::string& why);

} // namespace VelKjfConv
