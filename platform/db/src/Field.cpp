/*
 * Turns a column's declared type text into a DataType and a defined size by looking for known
 * words anywhere in the upper-cased text. A table of fixed-size types is tried first, then the
 * character types, whose size comes from the parentheses; text that matches neither gives
 * DataType::Empty.
 */
#include "platform/db/FieldInfo.h"

#include <cctype>
#include <cstdlib>
#include <string>

namespace platform::db {

namespace {

bool contains(const std::string& upper, const char* word) { return upper.find(word) != std::string::npos; }

} // namespace

void describeDeclaredType(const char* declaredType, FieldInfo& field)
{
    // With no declared type definedSize keeps the caller's value, as it does when nothing matches
    // below.
    if (!declaredType) {
        field.type = DataType::Empty;
        return;
    }
    std::string upper(declaredType);
    // The cast is needed because toupper is undefined for negative values other than EOF, which a
    // plain char can hold.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    long size = 0;
    if (const auto open = upper.find('('); open != std::string::npos)
        size = std::strtol(upper.c_str() + open + 1, nullptr, 10);

    struct Rule {
        const char* word;
        DataType type;
        long size;
    };
    // First match wins: the longer names before the ones they contain.
    static const Rule rules[] = {
        {"SMALLINT", DataType::SmallInt, 2},
        {"BIGINT", DataType::BigInt, 8},
        {"INT", DataType::Integer, 4},
        {"LONG", DataType::Integer, 4},
        {"DATE", DataType::Date, 8},
        {"TIME", DataType::Date, 8},
        {"BOOL", DataType::Boolean, 2},
        {"YESNO", DataType::Boolean, 2},
        {"BIT", DataType::Boolean, 2},
        {"DOUBLE", DataType::Double, 8},
        {"REAL", DataType::Double, 8},
        {"FLOAT", DataType::Double, 8},
        {"NUMERIC", DataType::Double, 8},
        {"SINGLE", DataType::Single, 4},
        {"MEMO", DataType::LongVarWChar, 536870910},
    };
    for (const Rule& r : rules) {
        if (contains(upper, r.word)) {
            field.type = r.type;
            field.definedSize = r.size;
            return;
        }
    }
    // VARCHAR(50) becomes VarWChar of 50; TEXT or VARCHAR(0) has no positive size and becomes
    // LongVarWChar, with the same size as MEMO.
    if (contains(upper, "CHAR") || contains(upper, "TEXT") || contains(upper, "CLOB")) {
        field.type = size > 0 ? DataType::VarWChar : DataType::LongVarWChar;
        field.definedSize = size > 0 ? size : 536870910;
        return;
    }
    field.type = DataType::Empty;
}

} // namespace platform::db
