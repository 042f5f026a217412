// The fixture's table dump, which tests compare before and after an operation
// that must change nothing: it reads tables and columns whose names are SQL
// keywords or hold quotes.
#include "PatientServerFixture.h"

#include <gtest/gtest.h>

namespace {

class FixtureTableRows : public MetaPatient::testing::PatientServerFixture {};

TEST_F(FixtureTableRows, ReadsTablesAndColumnsNamedByKeywordsOrHoldingQuotes)
{
    struct Case {
        const char* table; // as SQL names it, quoted
        const char* name;  // as the fixture is given it
    };
    const Case cases[] = {
        {"\"Group\"", "Group"},
        {"\"Say \"\"when\"\"\"", "Say \"when\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Execute(std::string("CREATE TABLE ") + c.table + " (\"Order\" INTEGER, \"Select\" TEXT, \"a\"\"b\" TEXT)");
        Execute(std::string("INSERT INTO ") + c.table + " VALUES (2, 'two', 'x'), (1, 'one', NULL)");
        EXPECT_EQ(TableRows(c.name), "1,'one',NULL;2,'two','x'");
    }
}

// The report table has a column named "Group".
TEST_F(FixtureTableRows, ReadsTheReportTable) { EXPECT_NO_THROW(TableRows("REPORT")); }

} // namespace
