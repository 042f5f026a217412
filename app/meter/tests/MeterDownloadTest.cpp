// The meter download against the simulated Solenne, which is the patient's
// own meter: the dialogs in order as the user answers them, what the
// download returns, the counts each summary shows, and the patient's diary
// rows in the database once the open patient is saved (the merge changes the
// open patient; saving writes it).
#include "DialogDriving.h"
#include "MeterOperationFixture.h"

#include "app/meter/CDlgDownloadSummary.h"
#include "app/meter/CDlgMeterDataReview.h"
#include "app/meter/CDlgPrepareMeter.h"
#include "app/meter/CMeterDownload.h"
#include "app/meter/DialogControls.h"
#include "app/meter/ExDownload.h"
#include "drivers/framedtext/tests/sim/FramedMeterSimulator.h"
#include "VelReport/VelReport.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/ui/MessageBox.h"

#include <optional>

namespace meter_testing {
namespace {

using beacon::framedtext::sim::resultLine;

constexpr std::uint32_t kPrepare = 1004, kConnection = 1005, kReview = 1013, kSummary = 1018;
constexpr std::uint32_t kNoData = 0x4F2F0018;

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

class MeterDownload : public MeterOperationWithRegistry {
protected:
    void SetUp() override
    {
        MeterOperationWithRegistry::SetUp();
        if (HasFatalFailure()) return;
        // The report library speaks the program's language, as the program sets it at start-up.
        ASSERT_NE(VelReport::SetLocale(1033), 0);
        // The patient speaks the program's language, as the document sets it when it opens one.
        platform::com::ComPtr<ILocale> locale;
        ASSERT_EQ(env.patient.As(locale), S_OK);
        ASSERT_NO_THROW(context.ApplyLocale(locale.Detach()));
        Solenne(1);
        AddMeter("Bedside", kSolenneModel, kSolenneSerial);
    }

    void Answer(const std::vector<std::pair<std::uint32_t, int>>& list)
    {
        for (const auto& [id, code] : list) {
            if (id == kPrepare)
                answers->On(id, [code](QDialog& dialog) {
                    meter_dialogs_testing::Click(dialog, 209);
                    meter_dialogs_testing::Click(dialog, code == platform::ui::IDOK ? CDlgPrepareMeter::IDC_OK
                                                                                    : CDlgPrepareMeter::IDC_CANCEL);
                });
            else if (id == kSummary)
                answers->On(id, [code, this](QDialog& dialog) {
                    counts.push_back(
                        meter_dialogs::Caption(meter_dialogs::Find(dialog, CDlgDownloadSummary::IDC_VALID)) + "/" +
                        meter_dialogs::Caption(meter_dialogs::Find(dialog, CDlgDownloadSummary::IDC_INVALID)));
                    dialog.done(code);
                });
            else
                answers->On(id, ModalAnswers::EndWith(code));
        }
        answers->On(kConnection, ModalAnswers::RunEvents());
    }

    // The patient's diary rows as the database holds them: the blood-glucose values in time order.
    std::vector<std::string> StoredDiary() const
    {
        auto database = platform::db::Connection::create();
        database->open(env.Database().DatabasePath());
        auto set = platform::db::Recordset::create();
        set->open("SELECT BgValue FROM DIARY_DATA ORDER BY DateTime", database, platform::db::CursorType::Static,
                  platform::db::LockType::ReadOnly, platform::db::CommandType::Text);
        std::vector<std::string> rows;
        for (; !set->eof(); set->moveNext()) rows.push_back(set->value(0).toText());
        return rows;
    }

    // The dialogs shown, without the settings match's.
    std::vector<std::uint32_t> Shown() const
    {
        std::vector<std::uint32_t> ids;
        for (std::uint32_t id : answers->RunIds())
            if (id < 1008 || id > 1012) ids.push_back(id);
        return ids;
    }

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
    std::vector<std::string> counts; // "valid/invalid" as each summary showed them
};

class Downloads : public MeterDownload, public ::testing::WithParamInterface<Case> {};

TEST_P(Downloads, ShowTheirDialogsAndStoreWhatTheUserChose)
{
    const Case& c = GetParam();
    env.meter->setLines(c.lines);
    Answer(c.answers);

    EXPECT_EQ(Download(), std::optional<BOOL>(c.result)) << std::hex << raised;

    EXPECT_EQ(Shown(), c.shown);
    EXPECT_EQ(env.patient->Save(), S_OK);
    EXPECT_EQ(StoredDiary(), c.stored);
    EXPECT_EQ(answers->Unanswered(), 0u);
    EXPECT_EQ(counts, c.counts);
}

constexpr int kOk = platform::ui::IDOK, kCancelled = platform::ui::IDCANCEL;

INSTANTIATE_TEST_SUITE_P(
    AnsweredAs, Downloads,
    ::testing::Values(
        // The 09:00 reading is one the store holds invalid: the review opens first, and Accept
        // leaves it out of the diary.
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
