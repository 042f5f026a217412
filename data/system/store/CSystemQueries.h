#pragma once
// The statements the system data store runs, one builder per statement: the
// table's name from the common layer's table list, every value as a bound
// parameter (never as text in the statement).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/Value.h"

namespace OrviaData {

struct Statement {
    std::string sql;
    std::vector<platform::db::Value> parameters;
};

class CSystemQueries {
public:
    // "SELECT * FROM <table>" for any table of the list (by its index).
    static Statement SelectAll(int table);

    static Statement CustomUnitsOfCategory(std::int32_t category);
    static Statement CustomUnit(std::int32_t unit);
    static Statement DeleteCustomUnit(std::int32_t unit);

    static Statement CustomTips();
    static Statement CustomTip(std::int32_t tipId);
    static Statement DeleteCustomTip(std::int32_t tipId);

    static Statement ShortcutItems();
    static Statement ShortcutItem(std::int32_t sequence);
    static Statement DeleteShortcutItems();
    static Statement DeleteShortcutItem(std::int32_t sequence);

    static Statement Physicians();
    static Statement Physician(std::uint32_t physicianId);
    static Statement PhysicianByName(std::string_view firstName, std::string_view lastName, std::string_view title);
    static Statement DeletePhysician(std::uint32_t physicianId);

    static Statement Reports();
    static Statement Report(std::int32_t sequence);
    static Statement ReportsOfGroup(std::int32_t group);
    static Statement DeleteReport(std::int32_t sequence);
    static Statement DeleteReportsOfGroup(std::int32_t group);

    // The last key the database gave a row of the table (0 when it gave none).
    static Statement LastKeyGiven(int table);
};

} // namespace OrviaData
