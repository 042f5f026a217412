#pragma once
// Writes a complete database of the older program from a seeded description
// as Paradox tables (code page 1252, memo files beside them): every table,
// the shared ones in the data folder and the others in DB<6 digits>; the
// reserved users 0 and 1, the identifier series "Patient", "Complic",
// "Medicatn" and "Se", the meal-class templates 0 and -2, codes under 163
// with their UNIT rows, and patients with rows in every table (names with an
// apostrophe and with non-ASCII letters among them).
#include <cstdint>
#include <string>
#include <vector>

namespace legacy::testing {

struct FixtureDescription {
    std::uint32_t seed = 1;
    long databaseId = 7;
    int patients = 3;
    int logbookRowsPerPatient = 30; // hourly from 1999-01-01; up to 100,000
    std::int64_t security = 0;      // NextID of series "Se"
};

struct FixturePatient {
    long id;
    std::string pid;
    std::string lastName;  // UTF-8
    std::string firstName; // UTF-8
    std::string dob;       // YYYYMMDD
};

class LegacyFixture {
public:
    // Writes every table into `dataFolder` (created when missing).
    static std::vector<FixturePatient> Write(const std::string& dataFolder, const FixtureDescription& description);
    // Writes one empty table from its schema script (`folder` is the data
    // folder or a database folder).
    static void CreateTable(const std::string& folder, const std::string& table);
    // The older program's settings key with its data folder (machine hive).
    static void WriteSettings(const std::string& dataFolder);
    // The database folder name of a database number ("DB000007").
    static std::string DatabaseFolder(long databaseId);
};

inline constexpr const char* kLegacySettingsKey = "Software\\Halbrecht\\LorantPro\\Settings";

} // namespace legacy::testing
