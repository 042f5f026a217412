#pragma once
// Rows as one text for comparing them in tests: each value with its kind
// showing (a blank as "null", a floating number with its sign), and a case
// name made a test name.
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "platform/legacydb/FieldValue.h"

namespace platform::legacydb::testing {

inline std::string RowsText(const std::vector<Row>& rows)
{
    std::string out;
    for (const Row& row : rows) {
        for (const FieldValue& v : row) {
            if (auto* i = std::get_if<std::int64_t>(&v)) out += std::to_string(*i);
            else if (auto* d = std::get_if<double>(&v)) out += (std::signbit(*d) ? "-" : "") + std::to_string(*d);
            else if (auto* s = std::get_if<std::string>(&v)) out += *s;
            else out += "null";
            out += ' ';
        }
        out += '\n';
    }
    return out;
}

// The letters and digits of a case's description.
inline std::string CaseName(const char* description)
{
    std::string name;
    for (const char* p = description; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
    return name;
}

} // namespace platform::legacydb::testing
