/*
 * Fills a database with numbered copies of one patient and clears away the rest, mostly inside
 * SQL. A recursive query counts from 1 to the number of copies, and joining it to the model's rows
 * makes all the copies of a table in one statement. The column lists are read from the database at
 * run time, so a copy follows the schema as it stands. Both entry points rely on the same key
 * range, so the later clean-up must be given the count used when filling.
 */
#include "testing/OtherPatients.h"

#include <iterator>
#include <vector>

#include "platform/db/Recordset.h"
#include "testing/PatientTables.h"

namespace beacon::testing {

namespace {

// The model's own key must lie outside 1001 to 1000 + others, or a copy would claim it.
constexpr std::uint32_t kFirstKey = 1001;

// The tables of a patient's own row and her profile, and with `readings`
// those of her readings too.
std::vector<std::string> PatientTables(bool readings)
{
    std::vector<std::string> tables{"PATIENT"};
    tables.insert(tables.end(), std::begin(kProfileTables), std::end(kProfileTables));
    if (readings) tables.insert(tables.end(), std::begin(kReadingTables), std::end(kReadingTables));
    return tables;
}

// The table's columns but its own key (the patient's key in PATIENT is kept).
std::vector<std::string> Columns(platform::db::Connection& database, const std::string& table)
{
    auto set = platform::db::Recordset::create();
    // pk is 0 for columns outside the primary key. Copying another table's own row key would clash
    // with the row it came from.
    set->open("SELECT name FROM pragma_table_info(?) WHERE pk = 0 OR name = 'InternalPatientID' ORDER BY cid",
              database.shared_from_this(), platform::db::CursorType::Static, platform::db::LockType::ReadOnly,
              platform::db::CommandType::Text, {platform::db::Value(table)});
    std::vector<std::string> columns;
    for (; !set->eof(); set->moveNext()) columns.push_back(set->value(0).toText());
    return columns;
}

} // namespace

void HoldOtherPatients(platform::db::Connection& database, std::uint32_t model, int others, int readings)
{
    const std::string id = std::to_string(model);
    const std::string numbers =
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(others) + ") ";
    database.execute("BEGIN");
    // Clearing first frees the keys from 1001 on, so a repeated call can insert them again.
    for (const std::string& table : PatientTables(true))
        database.execute("DELETE FROM " + table + " WHERE InternalPatientID <> " + id);
    for (const std::string& table : PatientTables(false)) {
        // The recursive query yields its first row, 1, even when the limit is 0, so without this
        // check one copy would appear.
        if (others <= 0) break;
        std::string names, values;
        for (const std::string& column : Columns(database, table)) {
            names += (names.empty() ? "" : ", ") + column;
            values += values.empty() ? "" : ", ";
            if (column == "InternalPatientID")
                values += std::to_string(kFirstKey - 1) + " + n.i";
            else if (column == "PatientID")
                values += "'O' || n.i";
            else if (column == "LastName")
                values += "'Other ' || n.i";
            else if (column == "DateOfBirth")
                values += "t.DateOfBirth - n.i"; // born on days of their own, as a practice's patients are
            else
                values += "t." + column;
        }
        // With 3 others, a table holding 2 model rows gains 6; one holding none gains none.
        database.execute(numbers + "INSERT INTO " + table + " (" + names + ") SELECT " + values + " FROM " + table +
                         " AS t, n WHERE t.InternalPatientID = " + id);
    }
    // For n.i = 1 and k = 1 this gives key 1001, time 45292.125 and value 88.
    if (others > 0 && readings > 0)
        database.execute(numbers + ", r(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM r WHERE k < " +
                         std::to_string(readings) +
                         ") INSERT INTO DIARY_DATA (InternalPatientID, DateTime, DayOfWeek, BgValue, MealTag, Control, "
                         "MeterRange) SELECT " +
                         std::to_string(kFirstKey - 1) +
                         " + n.i, 45292.0 + k / 8.0, k % 7 + 1, 80 + (n.i + k * 7) % 200, k % 4 + 1, 0, 1 FROM n, r");
    database.execute("COMMIT");
}

void DropPatientsBeside(platform::db::Connection& database, std::uint32_t model, int others)
{
    // With others = 0 the range 1001 to 1000 is empty, so only the model stays.
    for (const std::string& table : PatientTables(true))
        database.execute("DELETE FROM " + table + " WHERE InternalPatientID <> " + std::to_string(model) +
                         " AND InternalPatientID NOT BETWEEN " + std::to_string(kFirstKey) + " AND " +
                         std::to_string(kFirstKey - 1 + others));
}

} // namespace beacon::testing
