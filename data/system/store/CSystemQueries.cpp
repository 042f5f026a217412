/*
 * Builds the SQL text and bound values of the store's statements without running them; OpenSet
 * does that. The builders hand Build a format with a gap for the table's name, except
 * LastKeyGiven, which reads a table of SQLite's own. Row order is part of the contract where a
 * statement sets it: adding a shortcut item takes the last row as the highest.
 */
#include "store/CSystemQueries.h"

#include "data/common/CCommonDatabase.h"

namespace OrviaData {

namespace {

using Table = CCommonDatabase::TableIndex;

std::string TableName(int table)
{
    // Room for 80 characters and the terminator; it starts as an empty string.
    char name[81] = "";
    CCommonDatabase::GetTableName(table, name, sizeof name);
    return name;
}

// `format` with the table's name in place of "%s".
Statement Build(int table, std::string_view format, std::vector<platform::db::Value> parameters = {})
{
    std::string sql(format);
    // SQL takes no bound parameter for a table name, so it goes in as text. Only the first "%s" is
    // replaced, and a format without one would make replace throw std::out_of_range. CustomUnit(7)
    // gives "... WHERE CustomUnitId=?" with 7 as its one parameter.
    sql.replace(sql.find("%s"), 2, TableName(table));
    return {std::move(sql), std::move(parameters)};
}

} // namespace

Statement CSystemQueries::SelectAll(int table) { return Build(table, "SELECT * FROM %s"); }

Statement CSystemQueries::CustomUnitsOfCategory(std::int32_t category)
{
    return Build(Table::CUSTOM_UNIT, "SELECT * FROM %s WHERE MeasCategoryId=? ORDER BY CustomUnitId", {category});
}

Statement CSystemQueries::CustomUnit(std::int32_t unit)
{
    return Build(Table::CUSTOM_UNIT, "SELECT * FROM %s WHERE CustomUnitId=?", {unit});
}

Statement CSystemQueries::DeleteCustomUnit(std::int32_t unit)
{
    return Build(Table::CUSTOM_UNIT, "DELETE FROM %s WHERE CustomUnitId=?", {unit});
}

Statement CSystemQueries::CustomTips()
{
    // Ascending id order is what AddWithNewId asks of the statement it takes the highest id from.
    return Build(Table::CUSTOM_TIP_MESSAGES, "SELECT * FROM %s ORDER BY TipMessageID ASC");
}

Statement CSystemQueries::CustomTip(std::int32_t tipId)
{
    return Build(Table::CUSTOM_TIP_MESSAGES, "SELECT * FROM %s WHERE TipMessageID=?", {tipId});
}

Statement CSystemQueries::DeleteCustomTip(std::int32_t tipId)
{
    return Build(Table::CUSTOM_TIP_MESSAGES, "DELETE FROM %s WHERE TipMessageID=?", {tipId});
}

Statement CSystemQueries::ShortcutItems()
{
    return Build(Table::MY_ORVIA, "SELECT * FROM %s ORDER BY ItemSequence ASC");
}

Statement CSystemQueries::ShortcutItem(std::int32_t sequence)
{
    return Build(Table::MY_ORVIA, "SELECT * FROM %s WHERE ItemSequence=?", {sequence});
}

Statement CSystemQueries::DeleteShortcutItems() { return Build(Table::MY_ORVIA, "DELETE FROM %s"); }

Statement CSystemQueries::DeleteShortcutItem(std::int32_t sequence)
{
    return Build(Table::MY_ORVIA, "DELETE FROM %s WHERE ItemSequence=?", {sequence});
}

Statement CSystemQueries::Physicians() { return Build(Table::PHYSICIAN, "SELECT * FROM %s ORDER BY LastName"); }

Statement CSystemQueries::Physician(std::uint32_t physicianId)
{
    return Build(Table::PHYSICIAN, "SELECT * FROM %s WHERE InternalPhysicianID = ?", {physicianId});
}

Statement CSystemQueries::PhysicianByName(std::string_view firstName, std::string_view lastName, std::string_view title)
{
    // The values must stand in the order of the question marks: first name, last name, title.
    return Build(Table::PHYSICIAN, "SELECT * FROM %s WHERE FirstName = ? AND LastName = ? AND Title = ?",
                 {platform::db::Value(firstName), platform::db::Value(lastName), platform::db::Value(title)});
}

Statement CSystemQueries::DeletePhysician(std::uint32_t physicianId)
{
    return Build(Table::PHYSICIAN, "DELETE FROM %s WHERE InternalPhysicianID = ?", {physicianId});
}

Statement CSystemQueries::Reports() { return Build(Table::REPORT, "SELECT * FROM %s ORDER BY Sequence ASC"); }

Statement CSystemQueries::Report(std::int32_t sequence)
{
    return Build(Table::REPORT, "SELECT * FROM %s WHERE Sequence=?", {sequence});
}

Statement CSystemQueries::ReportsOfGroup(std::int32_t group)
{
    // GROUP is an SQL keyword, so the column's name needs its double quotes.
    return Build(Table::REPORT, "SELECT * FROM %s WHERE \"Group\"=? ORDER BY Sequence ASC", {group});
}

Statement CSystemQueries::DeleteReport(std::int32_t sequence)
{
    return Build(Table::REPORT, "DELETE FROM %s WHERE Sequence=?", {sequence});
}

Statement CSystemQueries::DeleteReportsOfGroup(std::int32_t group)
{
    return Build(Table::REPORT, "DELETE FROM %s WHERE \"Group\"=?", {group});
}

Statement CSystemQueries::LastKeyGiven(int table)
{
    // SQLite keeps the largest key of each AUTOINCREMENT table in sqlite_sequence, and deleting
    // rows does not lower it. The table's name is a value to look up here, so it is bound.
    return {"SELECT seq FROM sqlite_sequence WHERE name = ?", {platform::db::Value(TableName(table))}};
}

} // namespace OrviaData
