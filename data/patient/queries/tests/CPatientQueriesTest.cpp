// The statement forms of the patient data store: table names, bound values,
// patient matching and the report filters.
#include <gtest/gtest.h>

#include "CPatientQueries.h"
#include "data/common/CCommonDatabase.h"
#include "data/common/MptErrors.h"

namespace {

using MetaPatient::CPatientQueries;
using MetaPatient::Statement;
using platform::db::Value;
using Table = CCommonDatabase::TableIndex;

TEST(PatientQueriesTest, FormsNameTheTableAndBindTheirValues)
{
    // The builders run while this array is initialised, so the loop below only compares. Integers
    // are expected as 64-bit values: patient 4294967295, the largest 32-bit unsigned number, must
    // be bound as that number and not wrap to -1.
    struct Case {
        Statement statement;
        const char* sql;
        std::vector<Value> parameters;
    } cases[] = {
        {CPatientQueries::CountAll(Table::PATIENT), "SELECT COUNT(*) FROM PATIENT", {}},
        {CPatientQueries::AllPatients(), "SELECT * FROM PATIENT ORDER BY InternalPatientID", {}},
        {CPatientQueries::SelectByPatient(Table::DIARY_DATA, 7),
         "SELECT * FROM DIARY_DATA WHERE InternalPatientID=?",
         {Value(std::int64_t{7})}},
        {CPatientQueries::SelectByPatient(Table::PATIENT, 4294967295u),
         "SELECT * FROM PATIENT WHERE InternalPatientID=?",
         {Value(std::int64_t{4294967295})}},
        {CPatientQueries::DeleteByPatient(Table::TARGETS, 12),
         "DELETE FROM TARGETS WHERE InternalPatientID=?",
         {Value(std::int64_t{12})}},
        {CPatientQueries::SelectMeterLanguages(3),
         "SELECT * FROM METER_LANGUAGE WHERE InternalPatientID=? ORDER BY LanguageID ASC",
         {Value(std::int64_t{3})}},
        {CPatientQueries::SelectPhysician(5),
         "SELECT * FROM PHYSICIAN WHERE InternalPhysicianID = ?",
         {Value(std::int64_t{5})}},
        {CPatientQueries::SelectProfileSegments(9, 4),
         "SELECT * FROM BASAL_PROFILE_SEGMENTS WHERE InternalPatientID=? AND ProfileNumber=?",
         {Value(std::int64_t{9}), Value(std::int64_t{4})}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.statement.sql, c.sql);
        EXPECT_EQ(c.statement.parameters, c.parameters) << c.sql;
    }
}

TEST(PatientQueriesTest, SetTableNameRefusesAnIndexWithoutName)
{
    std::string name = "before";
    EXPECT_EQ(CPatientQueries::SetTableName(name, Table::WORKDAYS), S_OK);
    EXPECT_EQ(name, "WORKDAYS");
    // GetTableName returns 0 for both indexes, and SetTableName then leaves before it assigns, so
    // the name still holds "WORKDAYS" from the successful call above.
    for (int index : {-1, 28}) {
        EXPECT_EQ(CPatientQueries::SetTableName(name, index), E_MPT_INVALID_ARG);
        EXPECT_EQ(name, "WORKDAYS");
    }
}

TEST(PatientQueriesTest, PatientMatchBindsTheGivenPartsOfTheIdentity)
{
    // The identities below hold raw pointers into these objects, which must therefore live until
    // the loop ends. Null and empty strings both count as not given, since SysStringLen is 0 for
    // either. O'Neil keeps its single quote because it is bound, not written into the SQL.
    platform::com::Bstr ann("Ann"), oneil("O'Neil"), initial("J"), empty("");
    struct Case {
        VELMETAPATIENTLib::_S_PATIENT_IDENT ident;
        const char* sql;
        std::vector<Value> parameters;
    } cases[] = {
        {{ann.Get(), oneil.Get(), nullptr, 0.0},
         "SELECT * FROM PATIENT WHERE FirstName=? AND LastName=? ",
         {Value("Ann"), Value("O'Neil")}},
        {{nullptr, oneil.Get(), empty.Get(), 25000.0},
         "SELECT * FROM PATIENT WHERE LastName=? AND DateOfBirth=? ",
         {Value("O'Neil"), Value(25000.0)}},
        {{empty.Get(), nullptr, initial.Get(), 0.0}, "SELECT * FROM PATIENT WHERE MiddleInitial=? ", {Value("J")}},
        {{nullptr, nullptr, nullptr, 0.0}, "SELECT * FROM PATIENT ", {}},
    };
    for (const Case& c : cases) {
        // Old text and an old parameter go in first, to show that the builder replaces the
        // statement instead of adding to it.
        Statement statement{"old", {Value(1)}};
        EXPECT_EQ(CPatientQueries::BuildPatientMatchQuery(c.ident, statement), S_OK);
        EXPECT_EQ(statement.sql, c.sql);
        EXPECT_EQ(statement.parameters, c.parameters) << c.sql;
    }
}

TEST(PatientQueriesTest, EscapeQuotesDoublesEverySingleQuote)
{
    // After each insertion the search goes on two characters further, past the pair just made, or
    // it would find the same quote for ever. For "''" it inserts at 0, finds the second quote at
    // 2, inserts there and stops at 4 with four quotes.
    struct Case {
        std::string text, escaped;
    } cases[] = {{"D'Ar'cy", "D''Ar''cy"}, {"''", "''''"}, {"none", "none"}, {"", ""}, {"'", "''"}};
    for (Case& c : cases) {
        CPatientQueries::EscapeQuotes(c.text);
        EXPECT_EQ(c.text, c.escaped);
    }
}

TEST(PatientQueriesTest, ReportFiltersExcludeControlsAndInvalidTests)
{
    // The event list is spelled out here in the builder's order, because the comparison is of
    // text: reordering the list would fail this test although the same rows were selected.
    std::string events;
    for (const char* column : {"EventA", "EventB", "EventC", "EventD"})
        events += std::string(" AND (") + column + "=0 OR " + column + " NOT IN (33, 34, 41, 43, 42))";
    // The "S" stands for a statement already begun; both filters must only append, each condition
    // starting with " AND".
    Statement bg{"S", {}}, record{"S", {}};
    EXPECT_EQ(CPatientQueries::AppendValidBgFilter(bg), S_OK);
    EXPECT_EQ(CPatientQueries::AppendValidRecordFilter(record), S_OK);
    EXPECT_EQ(bg.sql, "S AND (BgValue>0.0) AND (Control=0) AND (MeterRange<>3)" + events);
    EXPECT_EQ(record.sql, "S AND (Control=0)" + events);
}

} // namespace
