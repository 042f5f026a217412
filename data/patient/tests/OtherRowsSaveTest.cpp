// A patient's save adds her rows to the profile tables without reading the
// rows stored there for other patients: a row no patient record can hold (a
// key that is no number, as another program may leave) in any of those
// tables never stands in the way of a save, and the save stores all of the
// patient's rows.
#include <string>

#include "PatientServerFixture.h"
#include "testing/PatientTables.h"

using namespace VELMETAPATIENTLib;
using platform::com::ComPtr;

namespace {

using beacon::testing::kProfileTables;

class OtherRowsSave : public MetaPatient::testing::PatientServerFixture,
                      public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        PatientServerFixture::SetUp();
        RegisterSystemStore();
    }
    std::string RowsOf(const std::string& table, std::uint32_t patientId)
    {
        return Scalar("SELECT COUNT(*) FROM " + Quoted(table) +
                      " WHERE InternalPatientID = " + std::to_string(patientId));
    }
};

TEST_P(OtherRowsSave, AnUnreadableRowOfTheTableDoesNotStopANewPatientsSave)
{
    const std::string table = GetParam();
    const std::uint32_t before = StoredPatientId("Before");
    ASSERT_NE(before, 0u);
    // First in the table's order, ahead of the rows stored: a read of the
    // whole table meets it first.
    Execute("INSERT INTO " + Quoted(table) + " (rowid, InternalPatientID) VALUES (-1, 'no number')");

    const std::uint32_t saved = StoredPatientId("After");
    ASSERT_NE(saved, 0u) << "the save failed";
    // Every profile table holds as many rows of hers as of the patient saved before.
    for (const char* each : kProfileTables) EXPECT_EQ(RowsOf(each, saved), RowsOf(each, before)) << each;
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM " + Quoted(table) + " WHERE InternalPatientID = 'no number'"), "1");
}

INSTANTIATE_TEST_SUITE_P(Tables, OtherRowsSave, ::testing::ValuesIn(kProfileTables),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
