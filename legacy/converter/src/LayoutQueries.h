#pragma once
// Reading the older program's tables by field position, shared by the two
// database layouts.
#include <cstdint>
#include <functional>
#include <optional>
#include <memory>
#include <string>

#include "LayoutPatient.h"
#include "NumberHelpers.h"
#include "platform/legacydb/LegacyDatabase.h"

namespace VelKjfConv {

// Field `index` counted from 0, blank past the row's end.
const platform::legacydb::FieldValue& Field(const platform::legacydb::Row& row, std::size_t index);

// A field read as a number (a text field as a decimal text).
SourceNumber NumberIn(const platform::legacydb::FieldValue& value);

// A number field as a number, also when the table keeps it as text ("120.5");
// 0 for a blank field or a value that is no number.
double NumberOf(const platform::legacydb::FieldValue& value);
// A whole number cut toward zero; nullopt for a blank field, a value that is
// no number or one beyond 64 bits.
std::optional<std::int64_t> WholeNumberIn(const platform::legacydb::FieldValue& value);
std::int64_t WholeNumberOf(const platform::legacydb::FieldValue& value);

// A field as the log shows it: its text, or "blank".
std::string ShownField(const platform::legacydb::FieldValue& value);

// The patient ID of field 0 of a PATIENT.DB row; false when it is no number
// or does not fit the exchange file's 32 bits (a patient the run cannot
// write, whose logbook must never be looked up under a cut ID).
bool PatientIdOf(const platform::legacydb::Row& row, LayoutPatient& out);

// A target of the patient (hypo, low, high): blank is 0; a value that is no
// number or does not fit a 4-byte float is noted as passed over at `where`
// ("PAT_CA.DB patient 7 field 2") and written as 0.
float TargetOf(const platform::legacydb::FieldValue& value, const std::string& where, LayoutPatient& out);

// Runs `sql` over `table` ("LOGBOOK"); a failure sets `message` to the
// engine's message followed by "[TABLE.DB]".
int QueryTable(platform::legacydb::LegacyDatabase& database, const std::string& sql, const std::string& table,
               const platform::legacydb::Row& parameters, std::unique_ptr<platform::legacydb::Answer>& answer,
               std::string& message);

// The number of fields of `table`.
int FieldCount(platform::legacydb::LegacyDatabase& database, const std::string& table, int& fields,
               std::string& message);

// A logbook entry of either database layout: the ID of field 0, the date
// and time given, the blood glucose of field 3 (cut to a whole number for
// `wholeBloodGlucose`), `insulinCount` doses from field `firstInsulin` on, the
// range (1 above 0, 3 at 0) and the five-character code decoded with the
// factor. A blank blood glucose is no reading (0); one that is no number, or
// a glucose or dose beyond a 4-byte float, passes the row over: nullopt with
// `why`. A dose that is blank or no number is 0.
std::optional<VelKjfFormat::tagLOGBOOKENTRYX> LogbookEntryOf(const platform::legacydb::Row& row,
                                                             const std::string& date, const std::string& time,
                                                             bool wholeBloodGlucose, std::size_t firstInsulin,
                                                             std::size_t insulinCount, const std::string& code,
                                                             int gramsPerUnit, std::string& why);

// Turns one logbook row into an entry, or answers why it is passed over.
using LogbookRowReader = std::function<std::optional<VelKjfFormat::tagLOGBOOKENTRYX>(
    const platform::legacydb::Row& row, std::string& why)>;

// Reads the logbook rows of `out`'s patient in date and time order into its
// logbook; a row passed over is noted by the table, the patient ID and the
// row's date and time as the table holds them ("LOGBOOK.DB patient 12 date
// 2025-02-30 time 485").
int ReadLogbook(platform::legacydb::LegacyDatabase& database, LayoutPatient& out, const LogbookRowReader& entryOf,
                std::string& message);

// Whether the input folder holds the table file `name` ("PAT_CA.DB"), exactly so named.
bool HasTableFile(const std::string& folder, const std::string& name);

} // namespace VelKjfConv
