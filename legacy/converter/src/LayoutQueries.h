#pragma once
// Reading the older program's tables by field position, shared by the two
// database layouts.
#include <cstdint>
#include <functional>
#include <optional>
#include <memory>
#include <string>

#include "LayoutPatient.h"
#include "platform/legacydb/LegacyDatabase.h"

namespace VelKjfConv {

// Field `index` counted from 0, blank past the row's end.
const platform::legacydb::FieldValue& Field(const platform::legacydb::Row& row, std::size_t index);

// A number field as a number, also when the table keeps it as text ("120.5");
// 0 for a blank field or a text that is no number.
double NumberOf(const platform::legacydb::FieldValue& value);
std::int64_t WholeNumberOf(const platform::legacydb::FieldValue& value);

// The patient ID of field 0 of a PATIENT.DB row; false when it does not fit
// the exchange file's 32 bits (a patient the run cannot write, whose logbook
// must never be looked up under a cut ID).
bool PatientIdOf(const platform::legacydb::Row& row, std::size_t rowNumber, LayoutPatient& out);

// Runs `sql` over `table` ("LOGBOOK"); a failure sets `message` to the
// engine's message followed by "[TABLE.DB]".
int QueryTable(platform::legacydb::LegacyDatabase& database, const std::string& sql, const std::string& table,
               const platform::legacydb::Row& parameters, std::unique_ptr<platform::legacydb::Answer>& answer,
               std::string& message);

// The number of fields of `table`.
int FieldCount(platform::legacydb::LegacyDatabase& database, const std::string& table, int& fields,
               std::string& message);

// A logbook entry of either database layout: the ID of field 0, the date,
// time and blood glucose given, `insulinCount` doses from field
// `firstInsulin` on, the range (1 above 0, 3 at 0) and the five-character
// code decoded with the factor.
VelKjfFormat::tagLOGBOOKENTRYX LogbookEntryOf(const platform::legacydb::Row& row, const std::string& date,
                                              const std::string& time, float bloodGlucose, std::size_t firstInsulin,
                                              std::size_t insulinCount, const std::string& code, int gramsPerUnit);

// Turns one logbook row into an entry, or answers why it is passed over.
using LogbookRowReader = std::function<std::optional<VelKjfFormat::tagLOGBOOKENTRYX>(
    const platform::legacydb::Row& row, std::string& why)>;

// Reads the logbook rows of `out`'s patient in date and time order into its
// logbook; rows passed over are noted with `where` ("patient 12").
int ReadLogbook(platform::legacydb::LegacyDatabase& database, const std::string& where, LayoutPatient& out,
                const LogbookRowReader& entryOf, std::string& message);

// Whether the input folder holds the table file `name` ("PAT_CA.DB"), exactly so named.
bool HasTableFile(const std::string& folder, const std::string& name);

} // namespace VelKjfConv
