// A history longer than a 16-bit count can tell (ten years at eleven
// readings a day) through both export filters and the real stores: every
// reading reaches the file. The exchange file is checked with libgsf's own
// lister as well as with our reader.
#include <fstream>
#include <functional>
#include <string>

#include "ExchangeFixture.h"
#include "VelKjfFile/KjfFileReader.h"
#include "testing/GsfListing.h"

using namespace ImportExport::testing;

namespace {

constexpr int c_readings = 40000;

// The lines of a comma-separated file after its column titles.
int RowsAfterTitles(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    int rows = -1;
    while (std::getline(in, line)) {
        if (rows >= 0 && !line.empty() && line != "\r") ++rows;
        if (rows < 0 && line.rfind("\"Date\",", 0) == 0) rows = 0;
    }
    return rows;
}

struct FilterCase {
    const char* name;
    const CLSID* clsid;
    std::function<void(const std::string& path)> check;
};

void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }

const FilterCase c_filters[] = {
    {"ExchangeFile", &VELIMPORTEXPORTLib::CLSID_CoKJFFile,
     [](const std::string& path) {
         const auto listed = beacon::testing::GsfListing(beacon::testing::GsfListOutput(path));
         ASSERT_TRUE(listed.count("1/Logbook"));
         EXPECT_EQ(listed.at("1/Logbook"), "f " + std::to_string(c_readings * 88));
         EXPECT_EQ(listed.at("1/Measurement"), "f " + std::to_string(c_readings * (68 + 81)));
         const VelKjfFile::KjfFile file = VelKjfFile::ReadKjfFile(path);
         ASSERT_EQ(file.patients.size(), 1u);
         ASSERT_TRUE(file.patients[0].logbook);
         EXPECT_EQ(file.patients[0].logbook->size(), static_cast<std::size_t>(c_readings));
         EXPECT_EQ(file.patients[0].logbook->back().m_szDate, "20160129"); // 39,999 minutes after 1 January, 08:00
     }},
    // A reading and a ketone value of one time share a row.
    {"CommaSeparated", &VELIMPORTEXPORTLib::CLSID_CoCSVFile,
     [](const std::string& path) { EXPECT_EQ(RowsAfterTitles(path), c_readings); }},
};

class LongHistoryExportTest : public ExchangeFixture, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(LongHistoryExportTest, EveryReadingReachesTheFile)
{
    const std::uint32_t id = FullPatient();
    AddReadings(id, {Reading(MakeDate(2016, 1, 1, 8, 0, 0), 100)},
                {Parameter(MakeDate(2016, 1, 1, 8, 0, 0), VELORVIADATALib::PARAM_KETONES, 2)});
    // Copies of both, written directly, one a minute after the other.
    const std::string copies = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                               std::to_string(c_readings - 1) + ") ";
    const std::string diary =
        "DayOfWeek, BgValue, Insulin1, Dose1, Insulin2, Dose2, Insulin3, Dose3, Insulin4, Dose4, CarbValue, "
        "MealTag, Exercise, ExerMinutes, EventA, EventB, EventC, EventD, Control, MeterRange, MeterFlags";
    Execute(copies + "INSERT INTO DIARY_DATA (InternalPatientID, DateTime, " + diary +
            ") SELECT InternalPatientID, DateTime + i / 1440.0, " + diary + " FROM DIARY_DATA, n");
    const std::string params = "MeasCategory, DayOfWeek, ParamValue, MeterRange, MeterFlags";
    Execute(copies + "INSERT INTO PARAMETER_DATA (InternalPatientID, DateTime, " + params +
            ") SELECT InternalPatientID, DateTime + i / 1440.0, " + params + " FROM PARAMETER_DATA, n");

    auto exporter = Filter<VELIMPORTEXPORTLib::IOrvSnapExport>(*GetParam().clsid);
    const std::string path = dir.File("long.out");
    Bstr file(path);
    ASSERT_EQ(exporter->Export(file.Get(), VELORVIADATALib::DATERANGE_ALL, 0.0, 0.0, OpenPatient<IUnknown>(id).Get()),
              S_OK);
    GetParam().check(path);
}

INSTANTIATE_TEST_SUITE_P(Filters, LongHistoryExportTest, ::testing::ValuesIn(c_filters),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
