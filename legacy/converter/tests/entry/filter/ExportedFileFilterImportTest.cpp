// Patients that LorantExport wrote import through the exchange-file filter
// into an empty database of this system, with their names and readings.
#include <cmath>

#include "CallerDatabase.h"
#include "importexport/server/tests/ExchangeFixture.h"
#include "legacy/testing/LegacyFixture.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"

namespace VelKjfConv::testing {
namespace {

using namespace ImportExport::testing;

class ExportedFileFilterImportTest : public ExchangeFixture {
protected:
    void SetUp() override
    {
        ExchangeFixture::SetUp();
        Register(legacyServer, "JXComObj.so");
        legacyPatients = legacy::testing::LegacyFixture::Write(legacyDir.File("data"), {});
        legacy::testing::LegacyFixture::WriteSettings(legacyDir.File("data"));
        ASSERT_EQ(caller.gateway.CreateInstance("LorantPro.ComLorantDB"), S_OK);
        caller.gateway->SetDBID(legacy::testing::FixtureDescription{}.databaseId);
        ASSERT_EQ(caller.gateway->Init(), S_OK);
        for (const auto& p : legacyPatients) {
            platform::com::ComPtr<JXCOMOBJLib::IPatient> patient;
            ASSERT_EQ(patient.CreateInstance("LorantPro.Patient"), S_OK);
            patient->SetID(p.id, caller.gateway.Get());
            caller.patients.emplace_back(patient, 0);
        }
    }

    beacon::testing::TempDir legacyDir;
    beacon::testing::ScopedEnv temp{"TMPDIR", legacyDir.Path().c_str()};
    platform::sys::Library legacyServer;
    std::vector<legacy::testing::FixturePatient> legacyPatients;
    CallerDatabase caller;
};

TEST_F(ExportedFileFilterImportTest, EveryPatientImportsIntoAnEmptyDatabase)
{
    const std::string file = legacyDir.File("export.kjf");
    ASSERT_EQ(LorantExport(nullptr, nullptr, file.c_str(), &caller, "19000101", "20991231", 0x7C), 0);
    for (std::size_t i = 0; i < legacyPatients.size(); ++i) {
        SCOPED_TRACE(legacyPatients[i].lastName);
        const std::uint32_t id = ImportIntoNewPatient(file, static_cast<std::int32_t>(i + 1));
        ASSERT_NE(id, 0U);
        const PatientTexts texts = Info(OpenPatient<VELMETAPATIENTLib::IPatient>(id).Get());
        EXPECT_EQ(texts.texts[1], legacyPatients[i].firstName);
        EXPECT_EQ(texts.texts[2], legacyPatients[i].lastName);
        EXPECT_EQ(StoredReadings(id).size(), 30U);
    }
}

} // namespace
} // namespace VelKjfConv::testing
