// A history longer than a 16-bit count can tell (ten years at eleven
// readings a day) through the patient object: each report and export array
// serves every stored row, oldest first, with its full count.
#include <functional>
#include <string>
#include <vector>

#include "RangeReadFixture.h"
#include "platform/sys/OleDate.h"

using namespace VELMETAPATIENTLib;
using MetaPatient::testing::Entry;
using platform::sys::MakeDate;

namespace {

constexpr std::int32_t c_all = 7;
constexpr int c_readings = 40000;
const DATE c_first = MakeDate(2016, 1, 1, 8, 0, 0);

// What one array call gave: result, count, and the first and last times.
struct Served {
    HRESULT hr = E_FAIL;
    std::size_t count = 0;
    long long first = 0, last = 0;
    bool ascending = true;
};

template <class Record>
Served Summary(const MetaPatient::testing::RangeArray<Record>& read)
{
    Served s;
    s.hr = read.hr;
    s.count = read.records.size();
    const auto times = read.Times();
    if (!times.empty()) {
        s.first = times.front();
        s.last = times.back();
    }
    for (std::size_t i = 1; i < times.size(); ++i) s.ascending = s.ascending && times[i - 1] < times[i];
    return s;
}

class LongHistoryArrayTest;

// One array of the patient object, read for the whole history.
struct ArrayCase {
    const char* name;
    std::function<Served(LongHistoryArrayTest&)> read;
};

void PrintTo(const ArrayCase& c, std::ostream* os) { *os << c.name; }

class LongHistoryArrayTest : public MetaPatient::testing::RangeReadFixture,
                             public ::testing::WithParamInterface<ArrayCase> {
public:
    template <class Interface, class Record>
    Served Read(HRESULT (Interface::*method)(_E_DATE_RANGE, DATE*, DATE*, Record**, std::int32_t*))
    {
        return Summary(ReadRange(method, c_all, 0, 0));
    }

protected:
    // One stored reading of each kind, then copies of it written directly,
    // one a minute after the other, up to `c_readings` of each.
    void StoreLongHistory()
    {
        _S_PARAM_DATA ketones{};
        ketones.dtDateTime = c_first;
        ketones.eMeasCategory = static_cast<_E_MEAS_PARAM>(2);
        ketones.dValue = 1;
        ketones.eMeterRange = static_cast<_E_METER_RANGE>(1);
        Store({Entry(c_first, 100)}, {ketones});
        const std::string copies = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                                   std::to_string(c_readings - 1) + ") ";
        const std::string patient = " WHERE InternalPatientID=" + std::to_string(id);
        const std::string diary =
            "DayOfWeek, BgValue, Insulin1, Dose1, Insulin2, Dose2, Insulin3, Dose3, Insulin4, Dose4, CarbValue, "
            "MealTag, Exercise, ExerMinutes, EventA, EventB, EventC, EventD, Control, MeterRange, MeterFlags";
        Execute(copies + "INSERT INTO DIARY_DATA (InternalPatientID, DateTime, " + diary +
                ") SELECT InternalPatientID, DateTime + i / 1440.0, " + diary + " FROM DIARY_DATA, n" + patient);
        const std::string params = "MeasCategory, DayOfWeek, ParamValue, MeterRange, MeterFlags";
        Execute(copies + "INSERT INTO PARAMETER_DATA (InternalPatientID, DateTime, " + params +
                ") SELECT InternalPatientID, DateTime + i / 1440.0, " + params + " FROM PARAMETER_DATA, n" + patient);
    }
};

const ArrayCase c_arrays[] = {
    {"Logbook", [](LongHistoryArrayTest& t) { return t.Read(&IReportData::GetLogbookData); }},
    {"Report", [](LongHistoryArrayTest& t) { return t.Read(&IReportData::GetReportData); }},
    {"ExportDiary", [](LongHistoryArrayTest& t) { return t.Read(&IExportData::GetExportDiaryData); }},
    {"ExportParameters", [](LongHistoryArrayTest& t) { return t.Read(&IExportData::GetExportParamData); }},
};

TEST_P(LongHistoryArrayTest, ServesEveryReadingOldestFirst)
{
    StoreLongHistory();
    const Served served = GetParam().read(*this);
    ASSERT_EQ(served.hr, S_OK);
    EXPECT_EQ(served.count, static_cast<std::size_t>(c_readings));
    EXPECT_TRUE(served.ascending);
    EXPECT_EQ(served.first, MetaPatient::testing::Seconds(c_first));
    EXPECT_EQ(served.last, MetaPatient::testing::Seconds(c_first + (c_readings - 1) / 1440.0));
}

INSTANTIATE_TEST_SUITE_P(Arrays, LongHistoryArrayTest, ::testing::ValuesIn(c_arrays),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
