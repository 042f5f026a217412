/*
 * Builds input folders for converter tests from plain structs. The Paradox layouts are put
 * together in memory, fields first and then rows by position, and go to disk through one Write
 * helper that throws on failure. A missing optional value becomes an empty field on the way. The
 * patient name index and the .pat text files are written byte by byte instead, so a test can also
 * produce inconsistent or cut-off ones.
 */
#include "legacy/testing/ConverterInputFixture.h"

#include "platform/legacydb/EngineCodes.h"
#include "platform/legacydb/ParadoxFile.h"
#include "platform/sys/OleDate.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <type_traits>

namespace legacy::testing {

namespace {

using platform::legacydb::FieldValue;
using platform::legacydb::MakeField;
using platform::legacydb::ParadoxTable;
using platform::legacydb::ParadoxType;

// Turns an optional into a field value, with nullopt as blank. The choice is made at compile time
// because a branch that does not fit T would not compile, such as the number cast for a string.
// Whole numbers are widened to 64 bits, floating ones to double.
template <class T>
FieldValue Optional(const std::optional<T>& value)
{
    if (!value) return std::monostate{};
    if constexpr (std::is_same_v<T, std::string>)
        return *value;
    else if constexpr (std::is_floating_point_v<T>)
        return static_cast<double>(*value);
    else
        return static_cast<std::int64_t>(*value);
}

// A date field holds calendar days only: a text that is none is left blank.
FieldValue DateValue(const std::optional<std::string>& date)
{
    if (!date) return std::monostate{};
    int y = 0, m = 0, d = 0;
    char rest = 0;
    // Three checks work together. The %c catches trailing text: "1999-01-05x" gives four
    // conversions, not three. The length refuses short forms such as "1999-1-5". MakeDate refuses
    // days the calendar lacks, such as "1999-02-30".
    const bool day = std::sscanf(date->c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &rest) == 3 && date->size() == 10 &&
                     platform::sys::MakeDate(y, m, d) != 0.0;
    return day ? FieldValue(*date) : FieldValue(std::monostate{});
}

// Throws with path and message, so a test stops at the table that could not be written and does
// not run on missing input.
void Write(const std::string& path, ParadoxTable& table)
{
    std::string message;
    if (platform::legacydb::WriteParadoxTable(path, table, message, platform::legacydb::Flush::No) !=
        platform::legacydb::kOk)
        throw std::runtime_error("cannot write " + path + ": " + message);
}

} // namespace

void WriteSingleTableLayout(const std::string& folder, const std::vector<SingleTablePatient>& patients,
                            const std::vector<SingleTableLogbookRow>& logbook) {
    std::filesystem::create_directories(folder);
    ParadoxTable patient;
    patient.fields = {MakeField("ID", ParadoxType::Long), MakeField("NAME", ParadoxType::Alpha, 60),
                      MakeField("HYPO", ParadoxType::Number), MakeField("LOW", ParadoxType::Number),
                      MakeField("HIGH", ParadoxType::Number)};
    // Five named fields, the 21 fillers F5 to F25 and four visits make 30, the size of the rows
    // below. Changing one of these counts moves the visits away from index 26.
    for (int field = 5; field <= 25; ++field)
        patient.fields.push_back(MakeField("F" + std::to_string(field), ParadoxType::Alpha, 20));
    for (int visit = 1; visit <= 4; ++visit)
        patient.fields.push_back(MakeField("VISIT" + std::to_string(visit), ParadoxType::Date));
    for (const SingleTablePatient& p : patients) {
        // The row starts with 30 blank values, so the fillers stay blank without being set.
        platform::legacydb::Row row(30);
        row[0] = static_cast<std::int64_t>(p.id);
        row[1] = p.name;
        row[2] = p.hypo;
        row[3] = p.low;
        row[4] = p.high;
        for (std::size_t v = 0; v < 4; ++v) row[26 + v] = DateValue(p.visits[v]);
        patient.rows.push_back(std::move(row));
    }
    Write(folder + "/PATIENT.DB", patient);
    ParadoxTable table;
    table.fields = {MakeField("ID", ParadoxType::Long),         MakeField("DATE", ParadoxType::Date),
                    MakeField("TIME", ParadoxType::Long),       MakeField("BG", ParadoxType::Long),
                    MakeField("F4", ParadoxType::Alpha, 20),    MakeField("INSULIN1", ParadoxType::Number),
                    MakeField("INSULIN2", ParadoxType::Number), MakeField("CODE", ParadoxType::Long)};
    // Values follow the field order above; the blank in the middle is F4. A missing time or
    // insulin dose stays blank and does not become 0.
    for (const SingleTableLogbookRow& r : logbook)
        table.rows.push_back({static_cast<std::int64_t>(r.id), DateValue(r.date), Optional(r.minutes),
                              static_cast<std::int64_t>(r.bg), std::monostate{}, Optional(r.insulin1),
                              Optional(r.insulin2), static_cast<std::int64_t>(r.code)});
    Write(folder + "/LOGBOOK.DB", table);
}

namespace {

// Only the second and third field of LOGBOOK get real names; elsewhere a field is named after its
// position, such as F1. The field count includes the ID, so the loop starts at 1.
void WriteSplitTable(const std::string& path, const std::string& table, std::size_t fields,
                     const std::vector<SplitRow>& rows) {
    ParadoxTable split;
    split.fields.push_back(MakeField("ID", ParadoxType::Long));
    for (std::size_t field = 1; field < fields; ++field)
        split.fields.push_back(MakeField(field == 1 && table == "LOGBOOK"   ? "DATE"
                                         : field == 2 && table == "LOGBOOK" ? "TIME"
                                                                            : "F" + std::to_string(field),
                                         ParadoxType::Alpha, 60));
    for (const SplitRow& given : rows) {
        platform::legacydb::Row row(fields);
        // The double bound leaves the end of a short row blank and ignores values beyond the
        // table's width.
        for (std::size_t field = 0; field < fields && field < given.size(); ++field)
            row[field] = Optional(given[field]);
        split.rows.push_back(std::move(row));
    }
    Write(path, split);
}

} // namespace

void WriteSplitLayout(const std::string& folder, const std::vector<SplitRow>& patients,
                      const std::vector<SplitRow>& logbook, const std::optional<std::vector<SplitRow>>& targets,
                      const std::optional<std::vector<SplitRow>>& details) {
    std::filesystem::create_directories(folder);
    WriteSplitTable(folder + "/PATIENT.DB", "PATIENT", 6, patients);
    WriteSplitTable(folder + "/LOGBOOK.DB", "LOGBOOK", 8, logbook);
    // No value means no file at all, while an empty vector still writes a table without rows.
    if (targets) WriteSplitTable(folder + "/PAT_CA.DB", "PAT_CA", 30, *targets);
    if (details) WriteSplitTable(folder + "/PAT_DC.DB", "PAT_DC", 13, *details);
}

void WritePatname(const std::string& folder, int announced, const std::vector<PatnameFixtureEntry>& entries,
                  std::optional<std::size_t> cutAt) {
    std::filesystem::create_directories(folder);
    std::string bytes(6, '\0');
    // The count is split in base 16 with the low part first: 35 gives 3 in byte 4 and 2 in byte 5.
    // It is not checked against the entries, so a test can announce more or fewer than follow.
    bytes[4] = static_cast<char>(announced % 16);
    bytes[5] = static_cast<char>(announced / 16);
    for (const PatnameFixtureEntry& entry : entries) {
        // The folder block counts its length byte and two bytes before the name.
        bytes += static_cast<char>(entry.folder.size() + 3);
        bytes += "\x01\x02";
        bytes += entry.folder;
        // Unlike the folder's length byte, this one counts the name alone.
        bytes += static_cast<char>(entry.name.size());
        bytes += entry.name;
    }
    // Cutting comes last, so the end can fall inside an entry.
    if (cutAt) bytes.resize(*cutAt);
    std::ofstream(folder + "/patname.dat", std::ios::binary) << bytes;
}

void WritePatFile(const std::string& path, const PatFileHeader& header, const std::vector<std::string>& lines) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // Binary mode keeps the CR LF pairs as written; text mode on Windows would turn them into CR
    // CR LF.
    std::ofstream out(path, std::ios::binary);
    out << "Lorant\tData\r\n"
        << "Device\t" << header.device << "\r\n"
        << "Patient\t" << header.pid << "\r\n"
        << "High\t" << header.high << "\r\n"
        << "Low\t" << header.low << "\r\n"
        << "Hypo\t" << header.hypo << "\r\n"
        << "Columns\t-\r\n";
    for (const std::string& line : lines) out << line << "\r\n";
}

} // namespace legacy::testing
