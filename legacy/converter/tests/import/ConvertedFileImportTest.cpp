// Every patient of a converted file imports into an empty database through
// the exchange-file filter, and the stored patient carries what the file
// holds: names, birth date, targets, time blocks, readings with grams,
// events and control marks, and measurements.
#include <cmath>
#include <filesystem>
#include <functional>
#include <set>

#include "ConversionRun.h"
#include "LayoutFolders.h"
#include "QuietSinks.h"
#include "VelKjfFile/KjfFileReader.h"
#include "VelKjfFormat/CodeTables.h"
#include "importexport/server/tests/ExchangeFixture.h"
#include "platform/sys/Clock.h"

namespace VelKjfConv::testing {
namespace {

using namespace ImportExport::testing;

struct LayoutCase {
    const char* name;
    std::function<void(const std::string&)> write;
};

DATE DateOf(const std::string& date, const std::string& time = "000000") {
    auto number = [](const std::string& text, std::size_t at, std::size_t size) {
        return std::stoi(text.substr(at, size));
    };
    return MakeDate(number(date, 0, 4), number(date, 4, 2), number(date, 6, 2), number(time, 0, 2),
                    number(time, 2, 2), 0);
}

long Minutes(DATE when) { return std::lround(when * 1440); }

class ConvertedFileImportTest : public ExchangeFixture, public ::testing::WithParamInterface<LayoutCase> {
protected:
    std::string Convert() {
        const std::string input = dir.File("in"), output = dir.File("out");
        GetParam().write(input);
        std::filesystem::create_directories(output);
        SYSTEMTIME day{};
        day.wYear = 2026, day.wMonth = 12, day.wDay = 12, day.wHour = 10;
        platform::sys::ScopedClock clock(day);
        const RunSinks sinks = QuietSinks([](const std::string& message) { ADD_FAILURE() << message; });
        ConversionRun run(sinks);
        EXPECT_EQ(run.Run(input, output, 12, 0x0409), RunOutcome::Written);
        return run.FilePath();
    }

    std::vector<_S_PARAM_DATA> Measurements(std::uint32_t id) {
        auto exportData = OpenPatient<IExportData>(id);
        DATE start = 0, end = 0;
        _S_PARAM_DATA* params = nullptr;
        std::int32_t count = 0;
        EXPECT_EQ(exportData->GetExportParamData(VELORVIADATALib::DATERANGE_ALL, &start, &end, &params, &count), S_OK);
        std::vector<_S_PARAM_DATA> out(params, params + (params ? count : 0));
        CoTaskMemFree(params);
        return out;
    }
};

TEST_P(ConvertedFileImportTest, EveryPatientImportsIntoAnEmptyDatabase) {
    const std::string path = Convert();
    // The reader holds the file alone: read it whole before the filter opens it.
    std::vector<VelKjfFile::KjfPatient> patients;
    {
        VelKjfFile::KjfFileReader reader;
        reader.Open(path);
        for (int n = 1; n <= reader.PatientCount(); ++n) patients.push_back(reader.ReadPatient(n));
    }
    ASSERT_FALSE(patients.empty());
    for (int n = 1; n <= static_cast<int>(patients.size()); ++n) {
        SCOPED_TRACE("patient " + std::to_string(n));
        const VelKjfFile::KjfPatient& file = patients[static_cast<std::size_t>(n - 1)];
        const std::uint32_t id = ImportIntoNewPatient(path, n);
        ASSERT_NE(id, 0u);
        const auto& d1 = file.patient.data1;

        const PatientTexts texts = Info(OpenPatient<IPatient>(id).Get());
        EXPECT_EQ(texts.texts[1], d1.m_szFirstName);
        EXPECT_EQ(texts.texts[2], d1.m_szLastName);
        EXPECT_EQ(texts.born, DateOf(d1.m_szDOB));

        auto goals = OpenPatient<IPersonalGoals>(id);
        _S_TARGET_INFO target{VELORVIADATALib::PARAM_BG, 0, 0, 0};
        ASSERT_EQ(goals->GetTarget(&target), S_OK);
        // Targets of 0 (a split patient without PAT_CA.DB) leave the store's own.
        if (d1.m_fHigh > 0) {
            EXPECT_DOUBLE_EQ(target.dHighLevel, d1.m_fHigh);
            EXPECT_DOUBLE_EQ(target.dLowLevel, d1.m_fLow);
            EXPECT_DOUBLE_EQ(target.dHypoLevel, d1.m_fHypo);
        }

        auto blocks = OpenPatient<ITimeBlocks>(id);
        _S_TIME_BLOCK* times = nullptr;
        std::int16_t blockCount = 0;
        ASSERT_EQ(blocks->GetTimeBlocks(&times, &blockCount), S_OK);
        ASSERT_EQ(blockCount, 8);
        for (int k = 0; k < blockCount; ++k)
            EXPECT_EQ(Minutes(times[k].dtStartTime),
                      Minutes(DateOf("18991230", VelKjfFormat::TimeBlockFrom(file.patient.data5, k + 1))))
                << "block " << k + 1;
        CoTaskMemFree(times);

        // Entries whose flags the import passes over are not stored.
        std::vector<VelKjfFormat::tagLOGBOOKENTRYX> taken;
        for (const auto& e : *file.logbook)
            if (!VelKjfFormat::SkippedOnImport(e.m_lFlags)) taken.push_back(e);
        const std::vector<_S_DIARY_DATA> stored = StoredReadings(id);
        ASSERT_EQ(stored.size(), taken.size());
        for (std::size_t i = 0; i < stored.size(); ++i) {
            SCOPED_TRACE("entry " + std::to_string(i));
            const VelKjfFormat::tagLOGBOOKENTRYX& e = taken[i];
            const _S_DIARY_DATA& s = stored[i];
            EXPECT_EQ(Minutes(s.dtDateTime), Minutes(DateOf(e.m_szDate, e.m_szTime)));
            EXPECT_DOUBLE_EQ(s.bGValue, std::floor(e.m_fBG + 0.5));
            EXPECT_DOUBLE_EQ(s.dCarbValue, e.m_sBE);
            EXPECT_EQ(s.eControl != 0, e.m_sControl != 0);
            // Events as the import reads them, the hypoglycaemia mark among them.
            std::multiset<int> expected, got;
            for (std::int32_t event : e.m_lEvent)
                if (int mapped = VelKjfFormat::EventFromFile(event)) expected.insert(mapped);
            if (e.m_sHypo) expected.insert(VELORVIADATALib::EVNT_FEEL_HYPO);
            for (auto event : s.eEvents)
                if (event != 0) got.insert(event);
            EXPECT_EQ(got, expected);
        }

        const std::vector<_S_PARAM_DATA> measured = Measurements(id);
        const std::size_t fileMeasurements = file.measurements ? file.measurements->size() : 0;
        ASSERT_EQ(measured.size(), fileMeasurements);
        for (std::size_t i = 0; i < measured.size(); ++i) {
            const auto& m = (*file.measurements)[i].record;
            EXPECT_EQ(Minutes(measured[i].dtDateTime), Minutes(DateOf(m.m_szDate, m.m_szTime)));
            // The store keeps ketones as whole numbers.
            EXPECT_DOUBLE_EQ(measured[i].dValue, m.m_dwMID == 1002 ? std::floor(m.m_fValue + 0.5) : m.m_fValue);
            EXPECT_EQ(measured[i].eMeasCategory,
                      m.m_dwMID == 1003 ? VELORVIADATALib::PARAM_HBA1C : VELORVIADATALib::PARAM_KETONES);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, ConvertedFileImportTest, ::testing::Values(
    LayoutCase{"single_table", WriteSingleTableFolder},
    LayoutCase{"split", WriteSplitFolder},
    LayoutCase{"text_files", WriteTextFilesFolder},
    LayoutCase{"text_files_in_capitals", WriteTextFilesFolderInCapitals}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace VelKjfConv::testing
