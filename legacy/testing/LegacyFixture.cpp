/*
 * Creates a small but complete set of the older program's tables for tests. Shared tables go to
 * the data folder, most patient tables to a database folder below it. Rows are collected by scoped
 * writers whose destructors put the files on disk, so a table exists only after its block has
 * closed. Birth dates and glucose values come from a seeded generator, the rest is fixed. Pointing
 * the program at the folder is a separate step through the registry settings.
 */
#include "legacy/testing/LegacyFixture.h"

// GCC 12 takes the string member of a freshly built variant for unset.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <variant>

#include "legacy/testing/LegacyTableSchemas.h"
#include "platform/legacydb/EngineCodes.h"
#include "platform/legacydb/ParadoxFile.h"
#include "platform/registry/RegKey.h"

namespace legacy::testing {

namespace fs = std::filesystem;

namespace {

using Value = std::variant<std::monostate, std::int64_t, double, std::string>;

// One table gathered in memory and written as a Paradox table when done.
class TableWriter {
public:
    // Takes the fields from the table's schema and makes the folder if needed. An unknown table
    // name throws here, before a row is added.
    TableWriter(const std::string& folder, const std::string& table)
        : path_((fs::path(folder) / (table + ".DB")).string())
    {
        const TableSchema* schema = FindTableSchema(table);
        if (!schema) throw std::runtime_error("fixture: no schema for " + table);
        fs::create_directories(folder);
        shape_ = ParadoxShape(*schema);
    }
    // Destructors are noexcept by default, and a throw from one would end the process;
    // noexcept(false) lets a write error reach the test.
    ~TableWriter() noexcept(false)
    {
        // During unwinding a second exception would also end the process, and the rows may be
        // incomplete, so nothing is written. For the same reason, when one writer of a block
        // fails, those destroyed after it write nothing.
        if (std::uncaught_exceptions() > 0) return;
        std::string message;
        // A test fixture needs no protection against power loss.
        if (platform::legacydb::WriteParadoxTable(path_, shape_, message, platform::legacydb::Flush::No) !=
            platform::legacydb::kOk)
            throw std::runtime_error("fixture: " + message);
    }
    // Values go by position and must match the schema's field order; no names are checked here.
    void Row(const std::vector<Value>& values)
    {
        platform::legacydb::Row row(values.begin(), values.end());
        shape_.rows.push_back(std::move(row));
    }

private:
    std::string path_;
    platform::legacydb::ParadoxTable shape_;
};

// Needs eight digits: "19450312" becomes "1945-03-12".
std::string Iso(const std::string& yyyymmdd)
{
    return yyyymmdd.substr(0, 4) + "-" + yyyymmdd.substr(4, 2) + "-" + yyyymmdd.substr(6, 2);
}

// Gives a number the variant's integer type, so it is not mistaken for the double that the tables
// also hold.
std::int64_t I(long v) { return v; }

// Eight from and to pairs cover the day minute by minute without overlap: before and after
// breakfast, lunch and dinner, then sleep and night. The night window runs past midnight, so its
// start, 22:00, is later than its end, 04:59.
void MealWindows(TableWriter& meals, long id, std::int64_t flag)
{
    meals.Row({I(id), flag, "05:00:00", "08:59:00", "09:00:00", "10:59:00", "11:00:00", "12:59:00", "13:00:00",
               "15:59:00", "16:00:00", "18:59:00", "19:00:00", "20:59:00", "21:00:00", "21:59:00", "22:00:00",
               "04:59:00"});
}

} // namespace

std::string LegacyFixture::DatabaseFolder(long databaseId)
{
    char name[16];
    // Pads the ID to six digits: 7 gives "DB000007".
    std::snprintf(name, sizeof name, "DB%06ld", databaseId);
    return name;
}

void LegacyFixture::CreateTable(const std::string& folder, const std::string& table)
{
    // The empty table is written when this object goes out of scope at the closing brace.
    TableWriter empty(folder, table);
}

// Write does not touch these registry values, so a test that goes through the program's own
// settings needs both calls.
void LegacyFixture::WriteSettings(const std::string& dataFolder)
{
    platform::registry::RegPutString(HKEY_LOCAL_MACHINE, kLegacySettingsKey, "DataPath", dataFolder);
    platform::registry::RegPutString(HKEY_LOCAL_MACHINE, kLegacySettingsKey, "TablePassword", "ploxu");
}

std::vector<FixturePatient> LegacyFixture::Write(const std::string& dataFolder, const FixtureDescription& d)
{
    // One generator serves the whole call, birth dates first and glucose values later. An extra
    // draw in between changes the values that come after it.
    std::mt19937 random(d.seed);
    const std::string data = dataFolder;
    const std::string dbFolder = (fs::path(dataFolder) / DatabaseFolder(d.databaseId)).string();
    fs::create_directories(dbFolder);

    // Names in the tables' code page 1252, with ä, ö, ß and é among them.
    static const char* const lastNames[] = {"Müller", "O'Brien", "Smith", "Jäger-Groß", "Nuñez"};
    // Both name lists are read with the same index, so patient 6 has the same name as patient 1
    // and only ID and PID tell them apart.
    static const char* const firstNames[] = {"Jürgen", "Seán", "Björn", "Zoë", "José"};
    std::vector<FixturePatient> patients;
    for (int p = 0; p < d.patients; ++p) {
        char pid[17], dob[9];
        // PIDs and IDs count from 1: the first patient is "P0001" with ID 1.
        std::snprintf(pid, sizeof pid, "P%04d", p + 1);
        // Years run from 1940 to 1989, and days stop at 28 so that the date exists in each month.
        std::snprintf(dob, sizeof dob, "19%02d%02d%02d", 40 + static_cast<int>(random() % 50),
                      1 + static_cast<int>(random() % 12), 1 + static_cast<int>(random() % 28));
        patients.push_back({p + 1L, pid, lastNames[p % 5], firstNames[p % 5], dob});
    }

    {
        TableWriter ids(data, "GIDTAB");
        // The patient entry stands one above the highest patient ID: with three patients it is 4.
        ids.Row({"Patient", I(d.patients + 1L)});
        ids.Row({"Complic", I(1000)});
        ids.Row({"Medicatn", I(2000)});
        ids.Row({"Se", d.security});
    }
    {
        TableWriter users(data, "LPUSERS");
        // Sets only what differs between operators; the address, phone and other fields are the
        // same for all five.
        auto user = [&](long uid, const char* last, const char* first, const char* login, std::int64_t admin,
                        std::int64_t deleted) {
            users.Row({I(uid), "Dr.", last, first, login, "secret", admin, deleted, "Hauptstraße 1", "", "10115",
                       "Berlin", "", "DE", "OP" + std::to_string(uid), "030 1", "", "", "", "", "", "op@example.org",
                       I(3), "12", I(1)});
        };
        // Operators 0 and 1 are the reserved rows, which the operator list leaves out.
        user(0, "", "", "", 0, 0);
        user(1, "", "", "", 1, 0);
        user(2, "Weiß", "Günter", "gweiss", 1, 0);
        user(3, "O'Hara", "Kate", "kohara", 0, 0);
        // A deleted operator: no log-on name and the deleted flag set, but the row and last name
        // are still there.
        user(4, "Gone", "Old", "", 0, 1);
    }
    {
        TableWriter databases(data, "DATABASE");
        databases.Row({I(d.databaseId), I(2), "Clinic", "Clinic patients", I(1), I(0)});
        TableWriter use(data, "USEDB");
        use.Row({I(d.databaseId), I(2)});
        TableWriter groups(data, "GROUPREP");
        groups.Row({I(1), "Standard report", "Letter.dot"});
        // Gets no rows, but the writer still creates the file, so locking finds an empty table.
        TableWriter locks(data, "LOCKS");
    }
    {
        // IDs 0 and -2 belong to no patient. With three patients, rows follow for 1 and 2 only.
        // The loop compares p + 1 with the size because size() - 1 would wrap to a huge number for
        // an empty list.
        TableWriter meals(data, "MEALCLAS");
        MealWindows(meals, 0, 1);
        MealWindows(meals, -2, 0);
        // The last patient has no windows of its own: it uses a template.
        for (std::size_t p = 0; p + 1 < patients.size(); ++p) MealWindows(meals, patients[p].id, 0);
    }
    {
        TableWriter coding(data, "CODING");
        // The measurement rows below carry 163 in their second field, which ties them to this
        // heading.
        coding.Row({I(163), I(0), I(0), I(1), I(0), "Measurements"});
        coding.Row({I(1013), I(163), I(1), I(1), I(0), "Weight"});
        coding.Row({I(1014), I(163), I(1), I(2), I(0), "Blood pressure"});
        coding.Row({I(1015), I(163), I(1), I(3), I(0), "HbA1c"});
        coding.Row({I(1021), I(163), I(1), I(4), I(0), "Ketones"});
        coding.Row({I(159), I(0), I(0), I(2), I(0), "Complications"});
        coding.Row({I(194), I(0), I(0), I(3), I(0), "Groups"});
        TableWriter units(data, "UNIT");
        // The four codes are those of the measurements above, and they share one set of units and
        // limits.
        for (long mid : {1013L, 1014L, 1015L, 1021L})
            units.Row({I(mid), I(0), "kg", "%5.1f", "lb", "%5.1f", 2.2046, "", "", 0.0, I(1), 0.0, 200.0, 0.0, 440.0,
                       I(1), 40.0, 120.0, I(0), "", "", "", "", "", "", "", "", ""});
        // Left without rows on purpose of the table being present but empty.
        TableWriter recall(data, "RECALL");
    }
    {
        // PUMP lies in the data folder although its rows are per patient. The writers stay open
        // together over the loop, so one pass over the patients fills them, and the files appear
        // when the block ends.
        TableWriter pump(data, "PUMP");
        TableWriter patient(dbFolder, "PATIENT"), address(dbFolder, "ADDRESS"), device(dbFolder, "DEVICE"),
            insurance(dbFolder, "INSURANC"), target(dbFolder, "TARGET"), eref(dbFolder, "EREF"),
            logbook(dbFolder, "LOGBOOK"), measure(dbFolder, "MEASURE"), note(dbFolder, "NOTE"),
            visit(dbFolder, "VISIT"), therapy(dbFolder, "THERAPY"), plan(dbFolder, "THERPLAN"),
            medication(dbFolder, "MEDICATN"), medidata(dbFolder, "MEDIDATA"), complic(dbFolder, "COMPLIC"),
            compdata(dbFolder, "COMPDATA"), education(dbFolder, "EDUCATN"), qol(dbFolder, "QOL");
        for (const FixturePatient& p : patients) {
            const std::int64_t id = p.id;
            // The returned patient keeps the birth date as eight digits, while the table takes it
            // with dashes.
            patient.Row({id, p.pid, Iso(p.dob), I(2), I(3), p.lastName, p.firstName, I(1), I(0), I(1), I(1985),
                         I(1986), std::monostate{}, I(-1), I(-1), 90.1, 180.0, 50.0, std::monostate{}, I(0),
                         "Nüsse", "Penicillin", "SSN-" + p.pid, I(1), "Standard"});
            address.Row({id, "Herr", "Straße " + std::to_string(id), "", "10115", "Köln", "", "DE", "0221 1", "", "",
                          "x@example.org", "Notfall", "0221 2", "Weg 1"});
            device.Row({id, I(1000 + id), I(-1), I(-1), "PP" + p.pid, "Type A", "", "", "Pump", "Meter " + p.pid, "",
                        "", I(1), std::monostate{}, I(0), "", "", "", I(0), I(0), I(0)});
            insurance.Row({id, "Privat AG", "PX" + p.pid, "A", "G1", "AOK", "SX" + p.pid, "B", "G2"});
            target.Row({id, I(0), 70.5, 175.0, I(0), I(0), I(0), 7.1, 6.8, 190.0, 50.0, 120.0, 140.0, 80.0, 120.0,
                        110.0, 0.9, I(14), 20.0, I(1), "Tanner 5", "Bauch", I(4), I(0), I(0)});
            eref.Row({id, I(1000 + id), I(1013), I(1), I(77)});
            for (int r = 0; r < d.logbookRowsPerPatient; ++r) {
                // A year here has 12 months of 28 days, 336 in all, so no row gets an invalid
                // date. Row 700 is day 29, hour 4, which gives 1999-02-02 04:00.
                const int day = r / 24, hour = r % 24;
                // Dates run forward from 1999-01-01 one hour per row.
                const int year = 1999 + day / 336, month = 1 + (day / 28) % 12, dom = 1 + day % 28;
                char date[16], time[16];
                std::snprintf(date, sizeof date, "%04d-%02d-%02d", year, month, dom);
                std::snprintf(time, sizeof time, "%02d:00:00", hour);
                // Glucose lies between 60 and 299.
                logbook.Row({id, date, time, static_cast<double>(60 + random() % 240), I(0), I(0), I(0), 4.0, 0.0,
                             0.0, I(1), I(0), I(0), I(0), I(24), I(0), I(0), I(0), I(0), I(0), I(0), I(0), I(0)});
            }
            measure.Row({id, I(1013), "1999-01-05", "08:00:00", 70.5, I(0), I(0), I(0), I(0), I(0), I(0), I(0),
                         I(0), I(2), I(0), "Waage"});
            note.Row({id, "1999-01-05", "09:00:00", "Grüße an " + p.firstName});
            visit.Row({id, "1999-01-05", I(2)});
            therapy.Row({id, "1998-06-01", I(1), I(4), I(0), I(10), I(8), I(0), I(1), I(2), I(0), "Normal", "NPH", "",
                         "Bauch", "Bein", "", I(2), "Start"});
            // Built in steps because of its width: 2 + 8 + 1 + 24 + 2 + 30 + 2 makes 69 values, in
            // schema order.
            std::vector<Value> planRow{id, "1998-06-01"};
            for (int i = 0; i < 8; ++i) planRow.push_back(1.0 + i);
            planRow.push_back("BE");
            for (int i = 0; i < 24; ++i) planRow.push_back(2.0);
            planRow.push_back(I(4));
            planRow.push_back(I(0));
            // "x" and blank alternate, so a reader that is off by one column gets the wrong marks.
            for (int i = 0; i < 30; ++i) planRow.push_back(std::string(i % 2 ? "" : "x"));
            planRow.push_back(I(2));
            planRow.push_back("Plan");
            plan.Row(planRow);
            // These numbers link a main row to its detail row: patient 1 has medication 2001 and
            // complication 1001, and both tables of a pair must carry the same one.
            const std::int64_t medEid = 2000 + id, compEid = 1000 + id;
            medication.Row({id, "1999-01-06", medEid, I(300), I(2), "Tabletten"});
            medidata.Row({medEid, I(301), 1.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, "mg"});
            complic.Row({id, "1999-01-07", compEid, I(159), I(2), "Retina"});
            compdata.Row({compEid, I(1), I(160), I(0)});
            education.Row({id, "1999-01-08", "1999-01-08", I(1), "2h", "Klinik", I(2), "Kurs"});
            qol.Row({id, "1999-01-09", I(1), I(1), I(1), I(1), I(1), I(0), I(0), I(0), I(0), I(0), I(0), I(0), 0.0,
                     std::monostate{}, I(0), I(0), I(0), I(2), "Gut"});
            // Nine leading values, 24 hourly rates and two closing ones make 35. The "PP" number
            // is the same as in the patient's DEVICE row.
            std::vector<Value> pumpRow{id, "1999-01-10", "00:00:00", I(1), "PP" + p.pid, I(1), I(1), 20.0, 19.5};
            for (int h = 0; h < 24; ++h) pumpRow.push_back(0.8);
            pumpRow.push_back(I(2));
            pumpRow.push_back("Rate");
            pump.Row(pumpRow);
        }
    }
    // By now the blocks above have closed and the tables are on disk, so the caller can compare
    // them with this list.
    return patients;
}

} // namespace legacy::testing
