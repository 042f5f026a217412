#pragma once
// Between the records' digit texts and Windows-1252 arrays and the table
// engine's values: dates "YYYYMMDD" <-> "YYYY-MM-DD", times "HHMMSS" <->
// "HH:MM:SS", texts Windows-1252 <-> UTF-8. An empty date or time is blank
// (NULL); a text that is not a valid date or time is refused, so that no
// statement runs with a value nobody meant.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/legacydb/FieldValue.h"

namespace JXComObj {

using platform::legacydb::FieldValue;

// A record date as an engine value; false when the text is not a date.
bool DateValue(const char* text, FieldValue& value);
// A record time (HHMM or HHMMSS) as an engine value; false when it is not a time.
bool TimeValue(const char* text, FieldValue& value);
// An engine date or time as record text ("" for a blank or malformed value).
std::string EngineDateToText(const FieldValue& value);
std::string EngineTimeToText(const FieldValue& value);

// A record's Windows-1252 text as UTF-8 for the table (or a statement).
std::string TableText(const char* recordText);
// Writes a table's UTF-8 text into a record field of `size` bytes, cut on a
// character boundary when longer (then a log line names `column`).
void PutRecordText(char* field, std::size_t size, std::string_view tableText, const char* column);
template <std::size_t N>
void PutRecordText(char (&field)[N], std::string_view tableText, const char* column)
{
    PutRecordText(field, N, tableText, column);
}
// A record date or time field of `size` bytes from an engine value, as
// PutRecordText puts its text.
void PutRecordDate(char* field, std::size_t size, const FieldValue& value, const char* column);
void PutRecordTime(char* field, std::size_t size, const FieldValue& value, const char* column);
template <std::size_t N>
void PutRecordDate(char (&field)[N], const FieldValue& value)
{
    PutRecordDate(field, N, value, "date");
}
template <std::size_t N>
void PutRecordTime(char (&field)[N], const FieldValue& value)
{
    PutRecordTime(field, N, value, "time");
}

// A diagnostic line for the error log (nothing a user sees).
void LogDiagnostic(const std::string& text);

} // namespace JXComObj
