/*
 * Copies values between record structs and database rows by walking a field map, and builds
 * matching pieces of statement text. A record is handled as raw bytes, with each field found at
 * its offset and copied with memcpy according to its kind. ReadRecord and RecordValues are the two
 * directions, and SelectList, Places and SetList follow the same map order so that columns,
 * placeholders and values line up. Text blocks allocated by ReadRecord are later released by
 * FreeOwnedTexts.
 */
#include "FieldMap.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "LegacyValues.h"
#include "platform/com/Activation.h"
#include "platform/legacydb/Answer.h"

namespace JXComObj {

using platform::legacydb::AsInteger;
using platform::legacydb::AsNumber;
using platform::legacydb::FieldOf;
using platform::legacydb::IsBlank;
using platform::legacydb::Row;

void FreeOwnedTexts(const std::vector<FieldMap>& map, void* record)
{
    auto* base = static_cast<char*>(record);
    for (const FieldMap& f : map) {
        if (f.kind != FieldKind::OwnedText) continue;
        char* text = nullptr;
        std::memcpy(&text, base + f.offset, sizeof text);
        ::CoTaskMemFree(text);
        // The null is written back into the record so that freeing it twice does not release the
        // same block twice.
        text = nullptr;
        std::memcpy(base + f.offset, &text, sizeof text);
    }
}

std::vector<std::string> ColumnsOf(const std::vector<FieldMap>& map)
{
    std::vector<std::string> columns;
    for (const FieldMap& f : map) columns.emplace_back(f.column);
    return columns;
}

void ReadRecord(const Row& row, const std::vector<FieldMap>& map, void* record, int first)
{
    auto* base = static_cast<char*>(record);
    for (std::size_t i = 0; i < map.size(); ++i) {
        const FieldMap& f = map[i];
        // Map entry i belongs to field first + i: with first = 2, the third entry reads field 4.
        const FieldValue& value = FieldOf(row, first + static_cast<int>(i));
        char* field = base + f.offset;
        const bool blank = IsBlank(value);
        switch (f.kind) {
        case FieldKind::Text: PutRecordText(field, f.size, blank ? "" : platform::legacydb::AsText(value), f.column); break;
        case FieldKind::Date:
            // A blank leaves the field untouched here and in the other keeping kinds, so the
            // record must hold sensible values before the read.
            if (!blank) PutRecordDate(field, f.size, value, f.column);
            break;
        case FieldKind::Time:
            if (!blank) PutRecordTime(field, f.size, value, f.column);
            break;
        case FieldKind::Long:
        // The record's field is 32 bits wide even for LongAsShort, so it is read like a Long; the
        // narrowing happens in RecordValues.
        case FieldKind::LongAsShort:
            if (blank) break;
            [[fallthrough]];
        case FieldKind::LongAlways: {
            const auto v = static_cast<std::int32_t>(AsInteger(value));
            std::memcpy(field, &v, sizeof v);
            break;
        }
        case FieldKind::Short:
            if (blank) break;
            [[fallthrough]];
        case FieldKind::ShortAlways: {
            const auto v = static_cast<std::int16_t>(AsInteger(value));
            std::memcpy(field, &v, sizeof v);
            break;
        }
        case FieldKind::OwnedText: {
            char* block = nullptr;
            if (!blank) {
                // The block has the column's full size, limit plus terminator, whatever the length
                // of this text.
                block = static_cast<char*>(::CoTaskMemAlloc(f.size));
                if (block) PutRecordText(block, f.size, platform::legacydb::AsText(value), f.column);
            }
            // Runs for blanks and failed allocations too, storing null. The old pointer is
            // overwritten without being freed, so a record that is reused needs FreeOwnedTexts
            // first.
            std::memcpy(field, &block, sizeof block);
            break;
        }
        case FieldKind::Float:
            if (!blank) {
                const auto v = static_cast<float>(AsNumber(value));
                std::memcpy(field, &v, sizeof v);
            }
            break;
        }
    }
}

bool RecordValues(const void* record, const std::vector<FieldMap>& map, Row& values, std::string& bad)
{
    const auto* base = static_cast<const char*>(record);
    // Values are appended in map order. On failure they stop short of the column named in bad, so
    // the row must not be used.
    values.clear();
    values.reserve(map.size());
    for (const FieldMap& f : map) {
        const char* field = base + f.offset;
        FieldValue value;
        switch (f.kind) {
        case FieldKind::Text: {
            // A field filled to its last byte has no terminator: longer than its column.
            const std::size_t length = strnlen(field, f.size);
            if (length == f.size) {
                bad = f.column;
                return false;
            }
            value = TableText(std::string(field, length).c_str());
            break;
        }
        case FieldKind::Date:
        case FieldKind::Time: {
            // The length is bounded by the field size, so a date or time without a terminator does
            // not read into the next field.
            const std::string text(field, strnlen(field, f.size));
            const bool ok = f.kind == FieldKind::Date ? DateValue(text.c_str(), value) : TimeValue(text.c_str(), value);
            if (!ok) {
                bad = f.column;
                return false;
            }
            break;
        }
        case FieldKind::Long:
        case FieldKind::LongAlways:
        case FieldKind::LongAsShort: {
            std::int32_t v;
            std::memcpy(&v, field, sizeof v);
            // LongAsShort keeps the low 16 bits, as the column is that narrow: 70000 is written as
            // 4464.
            value = static_cast<std::int64_t>(f.kind == FieldKind::LongAsShort ? static_cast<std::int16_t>(v) : v);
            break;
        }
        case FieldKind::Short:
        case FieldKind::ShortAlways: {
            std::int16_t v;
            std::memcpy(&v, field, sizeof v);
            value = static_cast<std::int64_t>(v);
            break;
        }
        case FieldKind::OwnedText: {
            const char* text = nullptr;
            std::memcpy(&text, field, sizeof text);
            // The size includes the terminator, so a limit of 10 gives size 11: ten characters
            // pass and eleven are refused.
            if (text && std::strlen(text) > f.size - 1) {
                bad = f.column;
                return false;
            }
            // For a null or empty text the value stays default-constructed, which is how a blank
            // is written.
            if (text && *text) value = TableText(text);
            break;
        }
        case FieldKind::Float: {
            float v;
            std::memcpy(&v, field, sizeof v);
            // Rounded to six decimals so that the widened float does not carry its binary tail
            // into the column.
            value = StoredFloat(v);
            break;
        }
        }
        values.push_back(std::move(value));
    }
    return true;
}

std::string SelectList(const std::vector<FieldMap>& map)
{
    std::string list;
    for (const FieldMap& f : map) list += (list.empty() ? "\"" : ", \"") + std::string(f.column) + "\"";
    return list;
}

std::string Places(std::size_t n)
{
    std::string places;
    for (std::size_t i = 0; i < n; ++i) places += i ? ", ?" : "?";
    return places;
}

std::string SetList(const std::vector<FieldMap>& map, std::size_t first)
{
    std::string list;
    // Testing for an empty list rather than i == 0 avoids a leading comma when first is above 0.
    // RecordValues still yields the skipped columns, so the caller has to take their values out of
    // the assignment part.
    for (std::size_t i = first; i < map.size(); ++i)
        list += (list.empty() ? "\"" : ", \"") + std::string(map[i].column) + "\" = ?";
    return list;
}

// Widening 0.1f gives about 0.1000000015; times 1e6 that rounds to 100000, and dividing gives 0.1.
double StoredFloat(float value) { return std::round(static_cast<double>(value) * 1e6) / 1e6; }

} // namespace JXComObj
