// A text-file folder copied from the older system in any case: the start
// check and the run find "patname.dat", "Data" and each patient's folder
// without regard to case, the exactly named entry first.
#include <gtest/gtest.h>

#include <filesystem>

#include "ConversionRun.h"
#include "QuietSinks.h"
#include "StartCheck.h"
#include "VelKjfFile/KjfFileReader.h"
#include "legacy/testing/ConverterInputFixture.h"
#include "platform/sys/Clock.h"
#include "testing/TempDir.h"

namespace VelKjfConv::testing {
namespace {

namespace fs = std::filesystem;

struct FolderCase {
    const char* name;
    const char* patname;        // the list's file name
    const char* data;           // the name of "Data"
    const char* smith, *muller; // the names of the two patients' folders
    bool decoy;                 // a folder named like the list and a file named like "Data" beside them
    std::vector<std::string> lastNames;
};

class TextFileFoldersTest : public ::testing::TestWithParam<FolderCase> {};

TEST_P(TextFileFoldersTest, FindsTheListAndThePatientsInAnyCase) {
    const FolderCase& c = GetParam();
    beacon::testing::TempDir dir;
    const std::string input = dir.File("in"), output = dir.File("out");
    fs::create_directories(output);
    // "patname.dat" names the folders SMITH and MüLLER (Windows-1252).
    legacy::testing::WritePatname(input, 2, {{"SMITH", "Smith, John"}, {"M\xfcLLER", "J\xfcrgen M\xfcller"}});
    legacy::testing::WritePatFile(input + "/Data/SMITH/A.pat", {}, {"1\t03/15/2025\t8:05\t0\t\t123"});
    legacy::testing::WritePatFile(input + "/Data/M\u00fcLLER/B.PAT", {}, {"1\t03/15/2025\t8:05\t0\t\t140"});
    fs::rename(input + "/Data/SMITH", input + "/Data/" + c.smith);
    fs::rename(input + "/Data/M\u00fcLLER", input + "/Data/" + c.muller);
    fs::rename(input + "/Data", input + "/" + c.data);
    fs::rename(input + "/patname.dat", input + "/" + c.patname);
    if (c.decoy) {
        fs::create_directories(input + "/patname.dat");
        dir.WriteFile("in/data", "not a folder");
    }

    EXPECT_EQ(DecideStart(input, output).action, StartAction::Run);
    SYSTEMTIME day{};
    day.wYear = 2026, day.wMonth = 12, day.wDay = 12, day.wHour = 10;
    platform::sys::ScopedClock clock(day);
    std::vector<std::string> messages;
    ConversionRun run(QuietSinks([&](const std::string& m) { messages.push_back(m); }));
    EXPECT_EQ(run.Run(input, output, 12, 0x0409), RunOutcome::Written);
    EXPECT_TRUE(messages.empty()) << messages.front();
    VelKjfFile::KjfFileReader reader;
    reader.Open(run.FilePath());
    std::vector<std::string> lastNames;
    for (int n = 1; n <= reader.PatientCount(); ++n) lastNames.push_back(reader.ReadPatient(n).patient.data1.m_szLastName);
    EXPECT_EQ(lastNames, c.lastNames);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextFileFoldersTest, ::testing::Values(
    FolderCase{"as_named", "patname.dat", "Data", "SMITH", "M\u00fcLLER", false, {"Smith", "Müller"}},
    FolderCase{"all_in_capitals", "PATNAME.DAT", "DATA", "SMITH", "M\u00dcLLER", false, {"Smith", "Müller"}},
    FolderCase{"all_in_small_letters", "patname.dat", "data", "smith", "m\u00fcller", false, {"Smith", "Müller"}},
    FolderCase{"mixed", "PatName.Dat", "dAtA", "Smith", "M\u00fcller", false, {"Smith", "Müller"}},
    FolderCase{"a_folder_and_a_file_of_the_names_are_passed_by", "PATNAME.DAT", "DATA", "SMITH", "M\u00dcLLER", true,
               {"Smith", "Müller"}},
    FolderCase{"another_name_is_not_taken", "PATNAME.DAT", "DATA", "SMITHS", "MULLER", false, {}}),
    [](const ::testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace VelKjfConv::testing
