// The satellite bundles of the module: the text of each result code of the
// area in US and British English, and every string of the filters in both.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "VelImportExport/ImxErrors.h"
#include "platform/locale/SatelliteBundle.h"

using namespace VELIMPORTEXPORTLib;
using platform::locale::SatelliteBundle;

namespace {

std::unique_ptr<SatelliteBundle> Bundle(const char* language)
{
    // BEACON_BIN_DIR must be set before the tests run, because a std::string cannot be built from
    // a null pointer. "ENU" gives VelImportExportENU.rcc in that folder.
    return SatelliteBundle::Load(std::string(std::getenv("BEACON_BIN_DIR")) + "/VelImportExport" + language + ".rcc");
}

struct MessageCase {
    const char* name;
    HRESULT code;
    const char* enu;
    const char* eng;
};

// GoogleTest finds this overload through the argument's namespace and shows the case's name in
// place of the struct's raw bytes.
void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

// Only the Format row differs between the languages (recognized, recognised). In the other rows
// the two texts must stay equal.
const MessageCase c_messages[] = {
    {"Format", E_IMX_FORMAT, "The file cannot be read or its format is not recognized.",
     "The file cannot be read or its format is not recognised."},
    {"PatientRecord", E_IMX_PATIENT_RECORD, "The patient's records cannot be read from the file or stored.",
     "The patient's records cannot be read from the file or stored."},
    {"Write", E_IMX_WRITE, "The file cannot be written.", "The file cannot be written."},
    {"NoPatient", E_IMX_NO_PATIENT, "The file holds no patient with this number.",
     "The file holds no patient with this number."},
    {"FileNotFound", E_IMX_FILE_NOT_FOUND, "The file was not found.", "The file was not found."},
    {"AccessDenied", E_IMX_ACCESS_DENIED, "The file is in use or write-protected.",
     "The file is in use or write-protected."},
};

class MessageTest : public ::testing::TestWithParam<MessageCase> {};

TEST_P(MessageTest, TextOfTheCodeInEachLanguage)
{
    const MessageCase& c = GetParam();
    for (auto [language, expected] : {std::pair{"ENU", c.enu}, std::pair{"ENG", c.eng}}) {
        auto bundle = Bundle(language);
        // The bundle is dereferenced next, so a failed load ends the test here. If ENU does not
        // load, ENG is not tried.
        ASSERT_TRUE(bundle) << language;
        // HRESULT is signed, and the cast keeps its 32 bits as the lookup key. With an optional on
        // the expected side, a missing text counts as a mismatch.
        EXPECT_EQ(bundle->FindMessage(static_cast<std::uint32_t>(c.code)), std::optional<std::string>(expected))
            << language;
    }
}

INSTANTIATE_TEST_SUITE_P(Codes, MessageTest, ::testing::ValuesIn(c_messages),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SatelliteTexts, BothLanguagesHaveEveryString)
{
    auto enu = Bundle("ENU");
    auto eng = Bundle("ENG");
    ASSERT_TRUE(enu && eng);
    // The filters' names and extensions and the texts of the comma-separated file.
    for (std::uint32_t id = 101; id <= 121; ++id) {
        if (id == 116) continue; // not used by the comma-separated file
        // Only presence is checked, not wording. EXPECT lets the loop go on, so one run reports
        // each missing number in either language.
        EXPECT_TRUE(enu->FindString(id)) << id;
        EXPECT_TRUE(eng->FindString(id)) << id;
    }
}

} // namespace
