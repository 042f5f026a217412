// The meter download as the user starts it: the patient document's download
// command on the open patient, against the simulated Solenne (the patient's
// own meter, which lists its readings newest first) through the real driver
// host, meter object and driver. Each
// case may store a first download, then runs the command once more; the
// dialogs are answered in order, and the patient's rows are read from the
// database afterwards, without saving anything by hand: what the command
// leaves unsaved is lost when the patient is closed.
#include "DownloadCommandFixture.h"

#include "drivers/framedtext/tests/sim/FramedMeterSimulator.h"

namespace meter_testing {
namespace {

using beacon::framedtext::sim::resultLine;

// A reading with carbohydrates (grams) and a dose of insulin 1 (type 2).
std::string WithCarbsAndInsulin(int value, const std::string& time, const std::string& date, int grams, double dose)
{
    char doseText[16];
    std::snprintf(doseText, sizeof doseText, "%.1f", dose);
    return resultLine(value, time, date, 0, {"12", std::to_string(grams), "34", "1", "2", doseText});
}

// Sixty-one readings in the minute 10:00 of 2 December.
std::vector<std::string> SixtyOneInAMinute()
{
    std::vector<std::string> lines;
    for (int value = 100; value < 161; ++value) lines.push_back(resultLine(value, "1000", "261202", 0));
    return lines;
}
std::vector<std::string> SixtyStored()
{
    std::vector<std::string> rows;
    for (int second = 0; second < 60; ++second) {
        char time[32];
        std::snprintf(time, sizeof time, "2026-12-02 10:00:%02d", second);
        rows.push_back(std::string(time) + "|" + std::to_string(100 + second) + "|0|0|0|0|0|0|0");
    }
    return rows;
}

struct Case {
    const char* name;
    std::vector<std::string> before; // lines downloaded and stored first (none: nothing)
    std::vector<std::string> lines;  // what the meter holds for the command
    std::vector<std::pair<std::uint32_t, int>> answers;
    std::vector<std::uint32_t> shown; // the dialogs of the command, in order
    std::vector<std::string> diary;   // the patient's diary rows afterwards
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Downloaded : public DownloadCommand, public ::testing::WithParamInterface<Case> {};

TEST_P(Downloaded, StoresWhatTheUserChoseAtOnce)
{
    const Case& c = GetParam();
    if (!c.before.empty()) Stored(c.before);
    const std::vector<std::string> before = StoredDiary();
    const std::size_t first = Shown().size();
    env.meter->setLines(c.lines);
    for (const auto& [id, code] : c.answers)
        if (id == kReview && code == kCorrectAndDelete) CorrectAndDeleteInTheReview();
    std::vector<std::pair<std::uint32_t, int>> list;
    for (const auto& answer : c.answers)
        if (answer.second != kCorrectAndDelete) list.push_back(answer);

    RunCommand(list);

    EXPECT_EQ(ShownFrom(first), c.shown);
    EXPECT_EQ(StoredDiary(), c.diary) << "before: " << ::testing::PrintToString(before);
    EXPECT_EQ(env.Log(), std::vector<std::string>{});
    EXPECT_EQ(StagedCounts(), std::vector<std::int32_t>(6, 0));
    EXPECT_EQ(answers->Unanswered(), 0u);
    // Whatever the open patient still holds unsaved is gone when it is closed.
    document->CloseDocument();
    EXPECT_EQ(StoredDiary(), c.diary);
}

const std::string kCarbLine = WithCarbsAndInsulin(95, "1000", "261202", 30, 4.5);

INSTANTIATE_TEST_SUITE_P(
    Command, Downloaded,
    ::testing::Values(
        Case{"SummaryOk",
             {},
             {kCarbLine, resultLine(80, "0800", "261201", 0)},
             {{kPrepare, kOk}, {kSummary, kOk}},
             {kPrepare, kConnection, kSummary},
             {"2026-12-01 08:00:00|80|0|0|0|0|0|0|0", "2026-12-02 10:00:00|95|30|2|4.5|0|0|0|0"}},
        Case{"SummaryCancelStoresNothing",
             {},
             {kCarbLine},
             {{kPrepare, kOk}, {kSummary, kCancelled}},
             {kPrepare, kConnection, kSummary},
             {}},
        // The same reading in the same minute with other details: Yes takes the meter's.
        Case{"OverlapAnsweredYes",
             {resultLine(95, "1000", "261202", 0)},
             {kCarbLine},
             {{kPrepare, kOk}, {kSummary, kOk}, {kOverlap, kYes}},
             {kPrepare, kConnection, kSummary, kOverlap},
             {"2026-12-02 10:00:00|95|30|2|4.5|0|0|0|0"}},
        Case{"OverlapAnsweredNo",
             {resultLine(95, "1000", "261202", 0)},
             {kCarbLine},
             {{kPrepare, kOk}, {kSummary, kOk}, {kOverlap, kNo}},
             {kPrepare, kConnection, kSummary, kOverlap},
             {"2026-12-02 10:00:00|95|0|0|0|0|0|0|0"}},
        // Another reading in the same minute is no overlap: it takes the next second.
        Case{"AnotherReadingInTheSameMinute",
             {resultLine(95, "1000", "261202", 0)},
             {resultLine(150, "1000", "261202", 0)},
             {{kPrepare, kOk}, {kSummary, kOk}},
             {kPrepare, kConnection, kSummary},
             {"2026-12-02 10:00:00|95|0|0|0|0|0|0|0", "2026-12-02 10:00:01|150|0|0|0|0|0|0|0"}},
        Case{"TheSameDownloadAgainChangesNothing",
             {kCarbLine, resultLine(80, "0800", "261201", 0)},
             {kCarbLine, resultLine(80, "0800", "261201", 0)},
             {{kPrepare, kOk}, {kSummary, kOk}},
             {kPrepare, kConnection, kSummary},
             {"2026-12-01 08:00:00|80|0|0|0|0|0|0|0", "2026-12-02 10:00:00|95|30|2|4.5|0|0|0|0"}},
        // Lines dated 30 February have no valid date: the review opens first.
        Case{"ThirtiethOfFebruaryCorrectedAndDeleted",
             {},
             {resultLine(80, "0800", "261201", 0), resultLine(222, "0900", "260230", 0),
              resultLine(111, "0700", "260230", 0)},
             {{kPrepare, kOk}, {kReview, kCorrectAndDelete}, {kSummary, kOk}},
             {kPrepare, kConnection, kReview, CDlgEditMeterDataRecord::IDD, CDlgMeterDataReview::MSG_DELETE_RECORDS,
              kSummary},
             {"2026-12-01 08:00:00|80|0|0|0|0|0|0|0", "2026-12-03 10:00:00|222|0|0|0|0|0|0|0"}},
        Case{"ThirtiethOfFebruaryReviewCancelled",
             {},
             {resultLine(80, "0800", "261201", 0), resultLine(111, "0700", "260230", 0)},
             {{kPrepare, kOk}, {kReview, kCancelled}},
             {kPrepare, kConnection, kReview},
             {}},
        Case{"SixtyOneReadingsInAMinute",
             {},
             SixtyOneInAMinute(),
             {{kPrepare, kOk}, {kSummary, kOk}, {kNotMerged, kOk}},
             {kPrepare, kConnection, kSummary, kNotMerged},
             SixtyStored()},
        Case{"NoData", {}, {}, {{kPrepare, kOk}, {kNoData, kContinue}}, {kPrepare, kConnection, kNoData}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace meter_testing

namespace meter_testing {
namespace {

// The Ravel, the patient's "Kitchen", keeps ketone and HbA1c results beside
// its readings: they become the patient's parameter rows, as the store
// rounds them (ketones to whole numbers, HbA1c to one decimal).
TEST_F(DownloadCommand, RavelKetonesAndHbA1cBecomeParameterRows)
{
    velmeter::testsupport::MeterProfile ravel = velmeter::testsupport::kRavel;
    ravel.setup["1"] = "261214";
    ravel.setup["2"] = "093000";
    env.Simulate(ravel, velmeter::testsupport::kRavelDriver, 1);
    AddMeter("Kitchen", "2200", "SN42");
    ASSERT_NO_THROW(document->OpenDocument(PatientId()));
    // Whatever the Ravel holds differently from the patient stays as it is.
    for (std::uint32_t match : {1008u, 1009u, 1010u, 1011u, 1012u}) answers->On(match, ModalAnswers::EndWith(3));
    env.meter->setLines({resultLine(0, "1100", "261203", 0, {"3", "6.54"}),
                         resultLine(0, "0930", "261202", 0, {"2", "14.6"}), resultLine(104, "0800", "261202", 0)});

    RunCommand({{kPrepare, kOk}, {kSummary, kOk}});

    EXPECT_EQ(Shown(), (std::vector<std::uint32_t>{kPrepare, kConnection, kSummary}));
    EXPECT_EQ(counts, std::vector<std::string>{"3/0"});
    EXPECT_EQ(StoredDiary(), std::vector<std::string>{"2026-12-02 08:00:00|104|0|0|0|0|0|0|0"});
    EXPECT_EQ(StoredParameters(),
              (std::vector<std::string>{"2026-12-02 09:30:00|2|15", "2026-12-03 11:00:00|3|6.5"}));
    EXPECT_EQ(env.Log(), std::vector<std::string>{});
    EXPECT_EQ(answers->Unanswered(), 0u);
}


// Under a display unit of 12 grams the review shows the carbohydrates
// converted (36 g as 3), and the diary row keeps the grams the meter sent;
// the staging is empty once the download is stored.
TEST_F(DownloadCommand, UnderATwelveGramUnitCarbohydratesAreShownConvertedAndStoredInGrams)
{
    platform::com::ComPtr<VELORVIADATALib::IUnits> units;
    ASSERT_EQ(units.CreateInstance(VELORVIADATALib::CLSID_CoMeasurement), S_OK);
    VELORVIADATALib::_S_MEAS_CATEGORY_UNIT carb{VELORVIADATALib::PARAM_CARBOHYDRATE, VELORVIADATALib::UNIT_CARB_CE_12};
    ASSERT_EQ(units->PutDisplayUnits(&carb, 1), S_OK);
    env.meter->setLines({WithCarbsAndInsulin(95, "1000", "261202", 36, 4.5), resultLine(111, "0700", "260230", 0)});
    std::string shown; // the valid row as the review shows it: time, meal, reading, insulin, carbohydrates
    answers->On(kReview, [&](QDialog& dialog) {
        auto& review = dynamic_cast<CDlgMeterDataReview&>(dialog);
        for (int column = 2; column < CMeterDataGridWnd::kColumns; ++column)
            shown += review.Grid()->GetCellText(1, column) + "|";
        answers->On(CDlgMeterDataReview::MSG_DELETE_RECORDS, ModalAnswers::EndWith(CDlgOrvMessage::kYes));
        review.Grid()->ClearSelection(true);
        review.Grid()->GridWnd::SelectRow(review.Grid()->GetInvalidRows().at(0), true);
        review.OnDeleteRecords();
        review.OnAccept();
    });

    RunCommand({{kPrepare, kOk}, {kSummary, kOk}});

    EXPECT_EQ(shown, "12/2/2026 10:00 AM|AB|95|4.5 20/80|3||");
    EXPECT_EQ(StoredDiary(), std::vector<std::string>{"2026-12-02 10:00:00|95|36|2|4.5|0|0|0|0"});
    EXPECT_EQ(StagedCounts(), std::vector<std::int32_t>(6, 0));
    EXPECT_EQ(answers->Unanswered(), 0u);
}

} // namespace
} // namespace meter_testing
