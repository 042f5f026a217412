#pragma once
// Description of one field (column) of a record set.
#include <string>

#include "platform/db/Types.h"

namespace platform::db {

struct FieldInfo {
    std::string name;
    DataType type = DataType::Empty;
    long definedSize = 0;  // characters for texts, bytes for numbers
    std::string baseTable; // the table the column comes from, empty for expressions
    std::string baseColumn;
    bool autoIncrement = false; // the row key the database numbers; never written
    bool updatable = false;     // can be written through this set
};

// The field description a declared column type gives ("SMALLINT",
// "VARCHAR(40)", "DATETIME", ...); an unknown or missing declaration gives
// Empty, to be settled from the values read.
void describeDeclaredType(const char* declaredType, FieldInfo& field);

} // namespace platform::db
