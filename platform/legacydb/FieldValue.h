#pragma once
// One field of a row as the legacy table engine hands it out or takes it in:
// blank, a whole number, a floating number or a UTF-8 text. Dates travel as
// "YYYY-MM-DD" texts and times as "HH:MM:SS" texts.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace platform::legacydb {

using FieldValue = std::variant<std::monostate, std::int64_t, double, std::string>;
using Row = std::vector<FieldValue>;

inline bool IsBlank(const FieldValue& v) { return std::holds_alternative<std::monostate>(v); }

// The value as a whole number (a floating value is cut toward zero, a text
// or a blank gives 0).
std::int64_t AsInteger(const FieldValue& v);
// The value as a floating number (a text or a blank gives 0).
double AsNumber(const FieldValue& v);
// The value as a text (numbers in their shortest decimal form, a blank gives "").
std::string AsText(const FieldValue& v);

} // namespace platform::legacydb
