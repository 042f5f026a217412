// The comma-separated export through the real stores: golden files in US
// English and German (user locale, decimal comma of the process locale),
// compared byte for byte, with texts holding quotes, commas and characters
// outside ASCII; a patient without readings or without target; a file that
// cannot be written or is cut at any call.
#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include <unistd.h>

#include "ExchangeFixture.h"
#include "FakePatient.h"
#include "testing/FileCallFaults.h"
#include "testing/PermissionsBind.h"
#include "testing/PulledStick.h"
#include "platform/sys/Clock.h"

using namespace ImportExport::testing;

namespace {

std::string GoldenPath(const std::string& name)
{
    return std::string(std::getenv("BEACON_SOURCE_DIR")) + "/importexport/server/tests/golden/" + name;
}

// The user's locale (LC_ALL) and the process's C library locale for a scope.
class ScopedUserLocale {
public:
    explicit ScopedUserLocale(const char* name)
    {
        if (const char* old = std::getenv("LC_ALL")) oldEnv_ = old;
        setenv("LC_ALL", name, 1);
        oldC_ = std::setlocale(LC_ALL, nullptr);
        std::setlocale(LC_ALL, name);
    }
    ~ScopedUserLocale()
    {
        std::setlocale(LC_ALL, oldC_.c_str());
        oldEnv_ ? setenv("LC_ALL", oldEnv_->c_str(), 1) : unsetenv("LC_ALL");
    }

private:
    std::optional<std::string> oldEnv_;
    std::string oldC_;
};

class CsvExportTest : public ExchangeFixture {
protected:
    // A small patient: names with a quote, a comma and umlauts, readings of
    // every kind of cell.
    std::uint32_t SmallPatient()
    {
        Texts t;
        t.first = "Zo\u00eb \"Zed\"";
        t.middle = "K";
        t.last = "M\u00fcller, Jr.";
        const std::uint32_t id = FullPatient(t);
        _S_DIARY_DATA first = Reading(MakeDate(2026, 1, 10, 8, 0, 0), 123);
        first.insDoses[0] = {VELORVIADATALib::INSULIN_REGULAR, 4};
        first.insDoses[1] = {VELORVIADATALib::INSULIN_NPH, 0.0001};
        first.insDoses[2] = {VELORVIADATALib::INSULIN_UNK_THREE, 2.5};
        first.dCarbValue = 45;
        first.eExercise = EXERCISE_MEDIUM;
        first.nExerMinutes = 90;
        first.eEvents[0] = VELORVIADATALib::EVNT_BEFORE_LUNCH;
        first.eEvents[2] = VELORVIADATALib::EVNT_FEEL_HYPO;
        first.eControl = CONTROL_L1;
        _S_DIARY_DATA level3 = Reading(MakeDate(2026, 1, 12, 21, 5, 0), 250);
        level3.eControl = CONTROL_L3;
        _S_DIARY_DATA noReading = Reading(MakeDate(2026, 1, 12, 22, 0, 0), 0);
        noReading.dCarbValue = 20;
        noReading.eExercise = EXERCISE_EASY;
        noReading.nExerMinutes = 5;
        AddReadings(id, {first, level3, noReading},
                    {Parameter(MakeDate(2026, 1, 10, 8, 0, 0), VELORVIADATALib::PARAM_KETONES, 2),
                     Parameter(MakeDate(2026, 1, 11, 9, 30, 0), VELORVIADATALib::PARAM_HBA1C, 6.8),
                     Parameter(MakeDate(2026, 1, 11, 10, 0, 0), VELORVIADATALib::PARAM_KETONES, 1)});
        Execute("UPDATE DIARY_DATA SET MeterFlags=" + std::to_string(0x02 | 0x04 | 0x20) + " WHERE BgValue=123");
        return id;
    }

    HRESULT ExportCsv(std::uint32_t id, const std::string& path)
    {
        auto exporter = Filter<VELIMPORTEXPORTLib::IOrvSnapExport>(VELIMPORTEXPORTLib::CLSID_CoCSVFile);
        auto patient = OpenPatient<IUnknown>(id);
        Bstr file(path);
        return exporter->Export(file.Get(), VELORVIADATALib::DATERANGE_ALL, 0.0, 0.0, patient.Get());
    }

    void UseDisplayUnit(VELORVIADATALib::_E_UNIT_OF_MEAS unit)
    {
        auto units = Create<VELORVIADATALib::IUnits>(VELORVIADATALib::CLSID_CoMeasurement);
        VELORVIADATALib::_S_MEAS_CATEGORY_UNIT bg{VELORVIADATALib::PARAM_BG, unit};
        ASSERT_EQ(units->PutDisplayUnits(&bg, 1), S_OK);
    }

    // Exports into the test's folder under a name without folder, so the
    // file's first line is the same on every run.
    void ExpectGolden(std::uint32_t id, const std::string& golden)
    {
        char* previous = ::getcwd(nullptr, 0);
        ASSERT_EQ(::chdir(dir.Path().c_str()), 0);
        const HRESULT hr = ExportCsv(id, golden);
        EXPECT_EQ(::chdir(previous), 0);
        std::free(previous);
        ASSERT_EQ(hr, S_OK);
        const std::string written = FileBytes(dir.File(golden));
        if (std::getenv("BEACON_WRITE_GOLDEN")) std::ofstream(GoldenPath(golden), std::ios::binary) << written;
        EXPECT_EQ(written, FileBytes(GoldenPath(golden))) << "golden file " << golden;
    }

    platform::sys::ScopedClock clock{MakeDate(2026, 2, 3, 14, 5, 9)};
};

TEST_F(CsvExportTest, UsEnglishFileIsExactlyTheGoldenOne)
{
    ScopedUserLocale user("en_US.UTF-8");
    UseDisplayUnit(VELORVIADATALib::UNIT_MGDL);
    ExpectGolden(SmallPatient(), "logbook-enu.csv");
}

TEST_F(CsvExportTest, GermanFileIsExactlyTheGoldenOneWithoutDecimalCommas)
{
    ScopedUserLocale user("de_DE.UTF-8");
    UseDisplayUnit(VELORVIADATALib::UNIT_MMOL);
    ExpectGolden(SmallPatient(), "logbook-deu.csv");
    EXPECT_NE(FileBytes(dir.File("logbook-deu.csv")).find("\"High Target\", 10.0,\"mmol/L\"\r\n"), std::string::npos);
}

TEST_F(CsvExportTest, APatientWithoutReadingsOrTargetHasTheHeadLinesOnly)
{
    ScopedUserLocale user("en_US.UTF-8");
    UseDisplayUnit(VELORVIADATALib::UNIT_MGDL);
    auto fake = NewFakePatient();
    fake->failures["GetTarget"] = static_cast<HRESULT>(0xCFCF0002U);
    auto exporter = Filter<VELIMPORTEXPORTLib::IOrvSnapExport>(VELIMPORTEXPORTLib::CLSID_CoCSVFile);
    const std::string path = dir.File("plain.csv");
    Bstr file(path);
    ASSERT_EQ(exporter->Export(file.Get(), VELORVIADATALib::DATERANGE_ALL, 0, 0, static_cast<IPatient*>(fake.Get())),
              S_OK);
    const std::string bytes = FileBytes(path);
    EXPECT_NE(bytes.find("\"Fake  Patient\"\r\n\"High Target\",,\"mg/dL\"\r\n\"Low Target\",,\"mg/dL\"\r\n"
                         "\"Hypoglycemia Level\",,\"mg/dL\"\r\n\r\n\"Date\","),
              std::string::npos)
        << bytes;
    EXPECT_EQ(bytes.substr(bytes.size() - 9), "\"HbA1c\"\r\n");
}

TEST_F(CsvExportTest, AFileThatCannotBeOpenedGivesTheFormatCode)
{
    const std::uint32_t id = StoredPatientId("Plain");
    EXPECT_EQ(ExportCsv(id, dir.File("no/such/folder/x.csv")), VelKjfFormat::E_IMX_FORMAT);
}

// A target that is no plain file (a device, a folder) or that is
// write-protected is never replaced.
TEST_F(CsvExportTest, ATargetThatIsNoPlainFileOrWriteProtectedGivesTheFormatCode)
{
    const std::uint32_t id = StoredPatientId("Plain");
    EXPECT_EQ(ExportCsv(id, "/dev/full"), VelKjfFormat::E_IMX_FORMAT);
    EXPECT_EQ(ExportCsv(id, dir.Path()), VelKjfFormat::E_IMX_FORMAT);
    const std::string kept = dir.File("kept.csv");
    std::ofstream(kept) << "kept";
    std::filesystem::permissions(kept, std::filesystem::perms::owner_read);
    beacon::testing::PermissionsBindThisThread bind;
    ASSERT_TRUE(bind.Ok());
    EXPECT_EQ(ExportCsv(id, kept), VelKjfFormat::E_IMX_FORMAT);
    EXPECT_EQ(FileBytes(kept), "kept");
}

// An export over an earlier one with each call that writes it failed (an
// I/O error, a full disk, a piece written short, a folder sync that fails)
// or cut by a power cut in turn (either model of what it does to names, or
// after an I/O error), and an export cut just after it ends: a failure is
// told with the write code and the earlier export stays byte for byte; an
// export told done stays whatever cut follows; the next export, at once,
// writes the new file whole and leaves nothing of the cut one beside it,
// while files the clinic made with names alike stay.
TEST_F(CsvExportTest, AnExportCutAtAnyCallKeepsTheEarlierExport)
{
    using beacon::testing::CallFault;
    ScopedUserLocale user("en_US.UTF-8");
    const std::uint32_t id = FullPatient();
    // Enough readings for a file of two pieces and more, so a write can end short.
    std::vector<_S_DIARY_DATA> readings;
    for (int i = 0; i < 1500; ++i) readings.push_back(FullReading(MakeDate(2024, 1, 1, 0, 0, 0) + i / 24.0, i));
    AddReadings(id, readings);
    const std::string folder = dir.File("out"), target = folder + "/e.csv";
    std::filesystem::create_directories(folder);
    ASSERT_EQ(ExportCsv(id, target), S_OK);
    const std::string whole = FileBytes(target);
    ASSERT_GT(whole.size(), 2 * 64 * 1024u);
    const std::string earlier = "\"an earlier export\"\r\n";

    // What the export told, kept outside the swept folder: a cut does not take it back.
    const std::string toldFile = dir.File("told");
    // Named as an export's file beside the target is, or as an earlier form's was.
    const std::vector<std::string> lookAlikes{".csv-export-0123456789abcdef.tmp", "e.csv.tmp4000000_1"};
    int runs = 0;
    for (const CallFault fault : beacon::testing::kEveryFaultAndCut) {
        for (int nth = 1;; ++nth) {
            SCOPED_TRACE(std::string(beacon::testing::CallFaultName(fault)) + " at call " + std::to_string(nth));
            std::ofstream(target, std::ios::binary | std::ios::trunc) << earlier;
            std::filesystem::remove(toldFile);
            const bool struck = beacon::testing::RunWithCallFault(
                folder, nth, fault, [&] { std::ofstream(toldFile) << ExportCsv(id, target); });
            const std::string told = FileBytes(toldFile);
            // Told done: no cut takes it back (a cut just after the export included).
            if (told == "0") {
                EXPECT_EQ(FileBytes(target), whole) << "told done, then lost";
            }
            if (!struck) {
                EXPECT_EQ(told, "0");
                break;
            }
            ++runs;
            if (told != "0") {
                // Failed (a folder sync that failed included) or cut: the earlier export stays.
                EXPECT_TRUE(told.empty() || told == std::to_string(VelKjfFormat::E_IMX_WRITE)) << told;
                EXPECT_EQ(FileBytes(target), earlier);
            }
            // The next export, at once, takes what the cut left beside the
            // target; files the clinic made with names alike stay, however
            // long they lay.
            for (const std::string& name : lookAlikes) {
                std::ofstream(folder + "/" + name) << "the clinic's";
                std::filesystem::last_write_time(folder + "/" + name,
                                                 std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
            }
            EXPECT_EQ(ExportCsv(id, target), S_OK);
            EXPECT_EQ(FileBytes(target), whole);
            std::vector<std::string> names = lookAlikes;
            names.push_back("e.csv");
            std::sort(names.begin(), names.end());
            EXPECT_EQ(beacon::testing::FolderNames(folder), names);
            for (const std::string& name : lookAlikes) {
                EXPECT_EQ(FileBytes(folder + "/" + name), "the clinic's");
                std::filesystem::remove(folder + "/" + name);
            }
        }
    }
    // Creation, three pieces or more, flush, rename and the folder's sync,
    // each met four ways; the sync also failed before a cut.
    EXPECT_GE(runs, 4 * 7);
    ::testing::Test::RecordProperty("runs", runs);
}

// An export to a stick pulled at each call the export makes there; the
// program goes on with the stick out (an export elsewhere meanwhile), then
// the stick is put back, at its mount point or at another: the next export
// to the same file there is told done and leaves nothing of the cut one.
TEST_F(CsvExportTest, AnExportToAStickPulledAtAnyCallLeavesNothingOnceTheNextOneIsMadeThere)
{
    ScopedUserLocale user("en_US.UTF-8");
    const std::uint32_t id = FullPatient();
    const int runs = beacon::testing::SweepPulledStick(
        dir.File("media"), [](const std::string& stick) { std::ofstream(stick + "/e.csv") << "\"an earlier export\"\r\n"; },
        [&](const std::string& stick) { ExportCsv(id, stick + "/e.csv"); },
        [&] { EXPECT_EQ(ExportCsv(id, dir.File("here.csv")), S_OK); },
        [&](const std::string& stick) {
            EXPECT_EQ(ExportCsv(id, stick + "/e.csv"), S_OK);
            EXPECT_EQ(beacon::testing::FolderNames(stick), std::vector<std::string>{"e.csv"});
        });
    // The file's creation, its piece, its flush, its rename and the folder's sync, each way.
    EXPECT_GE(runs, 2 * 4);
}

} // namespace
