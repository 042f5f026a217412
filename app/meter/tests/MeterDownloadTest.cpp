// The meter download against the simulated Solenne, which is the patient's
// own meter: the dialogs in order as the user answers them, what the
// download returns, the counts each summary shows, and the patient's diary
// rows in the database once the open patient is saved (the merge changes the
// open patient; saving writes it).
#include "DownloadFixture.h"

#include "app/meter/CDlgMeterDataReview.h"
#include "app/meter/CMeterDownload.h"
#include "app/meter/ExDownload.h"
#include "drivers/framedtext/tests/sim/FramedMeterSimulator.h"

#include <optional>

namespace meter_testing {
namespace {

using beacon::framedtext::sim::resultLine;

// The meter's readings: value at 09:00 and 10:00 on 1 and 2 December 2026.
const std::vector<std::string> kTwoReadings = {resultLine(120, "0900", "261201", 0),
                                               resultLine(95, "1000", "261202", 0)};

struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::vector<std::pair<std::uint32_t, int>> answers; // dialog and the code it ends with, in order
    std::vector<std::uint32_t> shown;
    BOOL result;
    std::vector<std::string> stored; // the BG value of each diary row, in time order, once the patient is saved
    std::vector<std::string> counts; // "valid/invalid" as each summary showed them
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class MeterDownload : public DownloadFixture {
protected:
    // Runs a download; nullopt when it raised (its code in `raised`).
    std::optional<BOOL> Download()
    {
        try {
            return CMeterDownload(&context).Download(env.patient.Get());
        } catch (const ExDownload& error) {
            raised = error.GetCode();
            return std::nullopt;
        }
    }

    HRESULT raised = S_OK;
};

class Downloads : public MeterDownload, public ::testing::WithParamInterface<Case> {};

TEST_P(Downloads, ShowTheirDialogsAndStoreWhatTheUserChose)
{
    const Case& c = GetParam();
    env.meter->setLines(c.lines);
    Answer(c.answers);
    answers->On(kConnection, ModalAnswers::RunEvents());

    EXPECT_EQ(Download(), std::optional<BOOL>(c.result)) << std::hex << raised;

    EXPECT_EQ(Shown(), c.shown);
    EXPECT_EQ(env.patient->Save(), S_OK);
    EXPECT_EQ(Rows("SELECT BgValue FROM DIARY_DATA ORDER BY DateTime"), c.stored);
    EXPECT_EQ(answers->Unanswered(), 0u);
    EXPECT_EQ(counts, c.counts);
}

INSTANTIATE_TEST_SUITE_P(
    AnsweredAs, Downloads,
    ::testing::Values(
        // The meter lists its readings newest first: the 09:00 reading, older than the one
        // after it, is marked as one whose time was changed, so the store holds it invalid.
        // The review opens first, and Accept leaves it out of the diary.
        Case{"SummaryOkStoresTheValidRecords",
             kTwoReadings,
             {{kPrepare, kOk}, {kReview, kOk}, {kSummary, kOk}},
             {kPrepare, kConnection, kReview, kSummary},
             TRUE,
             {"95"},
             {"1/1"}},
        Case{"SummaryCancelStoresNothing",
             kTwoReadings,
             {{kPrepare, kOk}, {kReview, kOk}, {kSummary, kCancelled}},
             {kPrepare, kConnection, kReview, kSummary},
             FALSE,
             {},
             {"1/1"}},
        Case{"ReviewCancelledStoresNothing",
             kTwoReadings,
             {{kPrepare, kOk}, {kReview, kCancelled}},
             {kPrepare, kConnection, kReview},
             FALSE,
             {},
             {}},
        Case{"ReviewFromTheSummaryAndBack",
             kTwoReadings,
             {{kPrepare, kOk},
              {kReview, kOk},
              {kSummary, CDlgDownloadSummary::kReview},
              {kReview, kOk},
              {kSummary, kOk}},
             {kPrepare, kConnection, kReview, kSummary, kReview, kSummary},
             TRUE,
             {"95"},
             {"1/1", "1/1"}},
        // The program ends (a shutdown, a logout) while the summary or a
        // review waits: the download ends at once, nothing stored and no
        // dialog asked again (each would be closed at once, for ever).
        Case{"SummaryClosedByTheProgramsEndStoresNothing",
             kTwoReadings,
             {{kPrepare, kOk}, {kReview, kOk}, {kSummary, kEndOfProgram}},
             {kPrepare, kConnection, kReview, kSummary},
             FALSE,
             {},
             {}},
        Case{"FirstReviewClosedByTheProgramsEndStoresNothing",
             kTwoReadings,
             {{kPrepare, kOk}, {kReview, kEndOfProgram}},
             {kPrepare, kConnection, kReview},
             FALSE,
             {},
             {}},
        Case{"ReviewFromTheSummaryClosedByTheProgramsEndStoresNothing",
             kTwoReadings,
             {{kPrepare, kOk}, {kReview, kOk}, {kSummary, CDlgDownloadSummary::kReview}, {kReview, kEndOfProgram}},
             {kPrepare, kConnection, kReview, kSummary, kReview},
             FALSE,
             {},
             {"1/1"}},
        Case{"PreparationCancelled", kTwoReadings, {{kPrepare, kCancelled}}, {kPrepare}, FALSE, {}, {}},
        Case{"NoDataOnlySaysSo",
             {},
             {{kPrepare, kOk}, {kNoData, kContinue}},
             {kPrepare, kConnection, kNoData},
             FALSE,
             {},
             {}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace meter_testing
