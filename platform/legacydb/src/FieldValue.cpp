#include "platform/legacydb/FieldValue.h"

#include <charconv>

namespace platform::legacydb {

std::int64_t AsInteger(const FieldValue& v)
{
    if (auto* i = std::get_if<std::int64_t>(&v)) return *i;
    if (auto* d = std::get_if<double>(&v)) return static_cast<std::int64_t>(*d);
    return 0;
}

double AsNumber(const FieldValue& v)
{
    if (auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
    if (auto* d = std::get_if<double>(&v)) return *d;
    return 0.0;
}

std::string AsText(const FieldValue& v)
{
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    char buffer[64];
    if (auto* i = std::get_if<std::int64_t>(&v)) {
        auto r = std::to_chars(buffer, buffer + sizeof buffer, *i);
        return std::string(buffer, r.ptr);
    }
    if (auto* d = std::get_if<double>(&v)) {
        auto r = std::to_chars(buffer, buffer + sizeof buffer, *d);
        return std::string(buffer, r.ptr);
    }
    return "";
}

} // namespace platform::legacydb
