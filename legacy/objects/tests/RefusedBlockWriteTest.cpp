// Whole lists written in blocks (a logbook, measurements) whose write-back
// the table refuses: nothing is written, every entry stays counted as not
// saved, and the caller is told; a write-back made whose file is renamed
// into place only later counts every entry as saved.
#include <cstdio>
#include <string>
#include <fstream>
#include <functional>
#include <iterator>

#include "LegacyServerFixture.h"
#include "platform/legacydb/EngineCodes.h"
#include "platform/legacydb/LegacyDatabase.h"

namespace legacy::testing {
namespace {

using namespace JXCOMOBJLib;
using platform::com::ComPtr;

constexpr LONG kPatient = 5;
constexpr INT kEntries = 250; // three blocks

std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void PutFileBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Entry i: one an hour from 1999-06-01 00:00 on.
template <class Entry>
void DateOf(INT i, Entry& e)
{
    const std::string day = std::to_string(101 + i / 24), hour = std::to_string(100 + i % 24);
    std::snprintf(e.m_szDate, sizeof e.m_szDate, "199906%s", day.c_str() + 1);
    std::snprintf(e.m_szTime, sizeof e.m_szTime, "%s0000", hour.c_str() + 1);
}

std::vector<tagLOGBOOKENTRYX> Readings()
{
    std::vector<tagLOGBOOKENTRYX> entries(kEntries);
    for (INT i = 0; i < kEntries; ++i) {
        entries[i].m_lID = kPatient;
        DateOf(i, entries[i]);
        entries[i].m_fBG = 100;
    }
    return entries;
}

std::vector<tagMEASENTRY> Measurements()
{
    std::vector<tagMEASENTRY> entries(kEntries);
    for (INT i = 0; i < kEntries; ++i) {
        entries[i].m_lID = kPatient;
        entries[i].m_dwMID = 1001;
        DateOf(i, entries[i]);
        entries[i].m_fValue = 5;
    }
    return entries;
}

class RefusedBlockWriteTest : public LegacyServerFixture {
protected:
    std::string Rows(const std::string& table)
    {
        return Value(TableFile(table), "SELECT COUNT(*) || ' ' || IFNULL(MAX(Dat), '-') FROM " + table + " WHERE ID = 5");
    }

    // Another patient's row dated in the year 50, a day the engine reads
    // but never writes: writing the table back is refused (15877).
    void RowOfTheYear50(const std::string& table, const std::string& insert)
    {
        Exec(TableFile(table), insert);
        // 1911-11-11 is day 697927 of the table's count, 0050-03-01 day 17957;
        // dates are stored big-endian with the sign bit flipped.
        const std::string from("\x80\x0A\xA6\x47", 4), to("\x80\x00\x46\x25", 4);
        std::string bytes = FileBytes(TableFile(table));
        const std::size_t at = bytes.find(from);
        ASSERT_NE(at, std::string::npos);
        ASSERT_EQ(bytes.find(from, at + 1), std::string::npos);
        bytes.replace(at, 4, to);
        PutFileBytes(TableFile(table), bytes);
    }

    // Stores the table's entries for patient 5 through the list's Store, or
    // the gateway's insert when `whole`: the result and plNoSaves.
    struct Stored {
        HRESULT result;
        LONG noSaves;
    };
    template <class List, class Entry, class Insert>
    Stored StoreList(const char* progId, std::vector<Entry> entries, bool whole, Insert insert)
    {
        auto list = Create<List>(progId);
        list->SetID(kPatient, gateway.Get());
        list->Add(entries.data(), kEntries);
        LONG dupls = -1, noSaves = -1;
        if (whole) return {insert(list.Get(), &noSaves), noSaves};
        return {list->Store(PatientObject(kPatient).Get(), nullptr, &dupls, &noSaves), noSaves};
    }
    Stored Store(const std::string& table, bool whole)
    {
        if (table == "LOGBOOK")
            return StoreList<ILogbook>("LorantPro.Logbook", Readings(), whole, [&](ILogbook* list, LONG* noSaves) {
                return gateway->InsertLogbook(list, nullptr, noSaves);
            });
        return StoreList<IMeasure>("LorantPro.Measure", Measurements(), whole, [&](IMeasure* list, LONG* noSaves) {
            return gateway->InsertMeasure(list, nullptr, noSaves);
        });
    }
};

TEST_F(RefusedBlockWriteTest, NothingIsWrittenAndEveryEntryStaysCounted)
{
    const std::string logbookRow = "INSERT INTO LOGBOOK (ID, Dat, Tim, BG) VALUES (9, '1911-11-11', '08:00:00', 90)";
    const std::string measureRow =
        "INSERT INTO MEASURE (ID, MID, Dat, Tim, Val) VALUES (9, 1001, '1911-11-11', '08:00:00', 1)";
    const struct {
        const char* name;
        const char* table;
        bool whole; // the gateway's insert, else the object's Store
        bool year50; // a row of the year 50, else a full disk
    } cases[] = {
        {"logbook_store_full_disk", "LOGBOOK", false, false},
        {"logbook_store_row_of_the_year_50", "LOGBOOK", false, true},
        {"insert_logbook_full_disk", "LOGBOOK", true, false},
        {"insert_logbook_row_of_the_year_50", "LOGBOOK", true, true},
        {"measure_store_full_disk", "MEASURE", false, false},
        {"measure_store_row_of_the_year_50", "MEASURE", false, true},
        {"insert_measure_full_disk", "MEASURE", true, false},
        {"insert_measure_row_of_the_year_50", "MEASURE", true, true},
    };
    for (const char* table : {"LOGBOOK", "MEASURE"})
        Exec(TableFile(table), std::string("DELETE FROM ") + table + " WHERE ID = 5");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string table = c.table, file = TableFile(table);
        const std::string kept = FileBytes(file);
        {
            std::unique_ptr<platform::sys::ScopedFileFault> refuse;
            if (c.year50)
                RowOfTheYear50(table, table == "LOGBOOK" ? logbookRow : measureRow);
            else
                refuse = RefuseRows(table, "ID = 5");
            const std::string before = Rows(table);
            const std::string bytes = FileBytes(file);
            const Stored stored = Store(table, c.whole);
            EXPECT_EQ(stored.result, S_FALSE);
            EXPECT_EQ(stored.noSaves, kEntries);
            EXPECT_EQ(Rows(table), before);
            EXPECT_EQ(FileBytes(file), bytes);
        }
        PutFileBytes(file, kept);
        // The same entries go in once the table takes them.
        const Stored again = Store(table, c.whole);
        EXPECT_EQ(again.result, S_OK);
        EXPECT_EQ(again.noSaves, 0);
        EXPECT_EQ(Rows(table), std::to_string(kEntries) + " 1999-06-11");
        PutFileBytes(file, kept);
    }
}

// The table's file cannot be renamed into place after the commit's record
// is on disk (an I/O error): the commit is made and finished by the next
// writer, so every entry counts as saved and is read back; the next
// entries go in as well.
TEST_F(RefusedBlockWriteTest, ARenameFailedAfterTheRecordCountsEveryEntryAsSaved)
{
    for (const char* table : {"LOGBOOK", "MEASURE"}) {
        SCOPED_TRACE(table);
        Exec(TableFile(table), std::string("DELETE FROM ") + table + " WHERE ID = 5");
        Stored stored{};
        {
            // The commit asks once for each rename before its record and
            // once at the rename itself: the second ask for the table fails.
            int asked = 0;
            const std::string name = std::string(table) + ".DB";
            platform::sys::ScopedFileFault fault([&](platform::sys::FileOperation operation, const std::string&,
                                                     const std::string& to) -> DWORD {
                const bool isTable = to.size() >= name.size() && to.compare(to.size() - name.size(), name.size(), name) == 0;
                if (operation != platform::sys::FileOperation::Move || !isTable) return ERROR_SUCCESS;
                return ++asked == 2 ? ERROR_WRITE_FAULT : ERROR_SUCCESS;
            });
            stored = Store(table, false);
            EXPECT_EQ(asked, 2);
        }
        EXPECT_EQ(stored.result, S_OK);
        EXPECT_EQ(stored.noSaves, 0);
        {
            // Another writer's open finishes what the record names.
            std::unique_ptr<platform::legacydb::LegacyDatabase> other;
            ASSERT_EQ(platform::legacydb::LegacyDatabase::Open(DataFolder(), other), platform::legacydb::kOk);
        }
        EXPECT_EQ(Rows(table), std::to_string(kEntries) + " 1999-06-11");
        Exec(TableFile(table), std::string("DELETE FROM ") + table + " WHERE ID = 5");
        const Stored again = Store(table, true);
        EXPECT_EQ(again.result, S_OK);
        EXPECT_EQ(again.noSaves, 0);
        EXPECT_EQ(Rows(table), std::to_string(kEntries) + " 1999-06-11");
    }
}

} // namespace
} // namespace legacy::testing
