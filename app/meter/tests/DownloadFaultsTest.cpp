// The download command when the meter, its driver, the user or the patient
// store break off: the simulated Solenne going slow or silent in the middle
// of the download, the fake driver failing or crashing after the readings
// were staged, the store failing part way through the merge, and the
// carbohydrate factor the driver is given. Nothing is ever half stored; the
// document logs the failure, offers the download again, and the next one
// stores the meter's readings whole.
#include "DownloadCommandFixture.h"
#include "FailingMergeRules.h"
#include "MeterWithoutSettings.h"

#include "VelUtilities/NotStored.h"
#include "drivers/api/JxDriverApi.h"
#include "drivers/framedtext/tests/sim/FramedMeterSimulator.h"
#include "platform/sys/FileFaults.h"
#include "testing/DatabaseFileFaults.h"
#include "testing/TempDir.h"

#include <QTimer>

#include <fstream>
#include <iterator>

namespace meter_testing {
namespace {

using beacon::framedtext::sim::Faults;
using beacon::framedtext::sim::resultLine;

// Newest first, as the meter lists them.
const std::vector<std::string> kThreeReadings = {resultLine(150, "1200", "261203", 0),
                                                 resultLine(95, "1000", "261202", 0),
                                                 resultLine(80, "0800", "261201", 0)};
const std::vector<std::string> kThreeStored = {"2026-12-01 08:00:00|80|0|0|0|0|0|0|0",
                                               "2026-12-02 10:00:00|95|0|0|0|0|0|0|0",
                                               "2026-12-03 12:00:00|150|0|0|0|0|0|0|0"};

// The error log's lines that name the download command's failure.
std::vector<std::string> CommandFailures(const std::vector<std::string>& log)
{
    std::vector<std::string> lines;
    for (const std::string& line : log)
        if (line.find("ExDownload in CDocPatient::OnDownloadMeterData") != std::string::npos) lines.push_back(line);
    return lines;
}

// Many readings, newest first, one a minute: a download that takes a while.
std::vector<std::string> ManyReadings()
{
    std::vector<std::string> lines;
    for (int minute = 599; minute >= 0; --minute) {
        char time[8];
        std::snprintf(time, sizeof time, "%02d%02d", minute / 60, minute % 60);
        lines.push_back(resultLine(100 + minute % 50, time, "261202", 0));
    }
    return lines;
}

struct Interruption {
    const char* name;
    std::vector<std::string> lines;
    Faults faults;
    bool cancel; // the user cancels the connection as soon as it lets them
    std::vector<std::uint32_t> shown;
    std::vector<std::string> stored;
    std::size_t logLines; // the error log's lines: the meter object's first, then the command's
};

void PrintTo(const Interruption& c, std::ostream* os) { *os << c.name; }

class Interrupted : public DownloadCommand, public ::testing::WithParamInterface<Interruption> {};

TEST_P(Interrupted, StoresNothingHalfAndTheNextDownloadIsWhole)
{
    const Interruption& c = GetParam();
    env.meter->setLines(c.lines);
    env.meter->setFaults(c.faults);
    if (c.cancel) {
        Answer({{kPrepare, kOk}});
        answers->On(kConnection, [](QDialog& connection) {
            // Cancel is refused while the meter is identified; it is pressed until it takes.
            QTimer presses;
            QObject::connect(&presses, &QTimer::timeout, &connection, [&connection] { connection.reject(); });
            presses.start(50);
            ModalAnswers::RunEvents()(connection);
        });
    } else {
        Answer({{kPrepare, kOk}, {kConnection, 0}});
        answers->On(kRetry, [this](QDialog& question) {
            env.meter->setFaults({});
            question.done(kYes);
        });
        AnswerRun({{kPrepare, kOk}, {kSummary, kOk}});
    }

    EXPECT_TRUE(document->RunCommand(ID_DOWNLOAD_METER));

    EXPECT_EQ(Shown(), c.shown);
    EXPECT_EQ(StoredDiary(), c.stored);
    const std::vector<std::string> log = env.Log();
    EXPECT_EQ(log.size(), c.logLines) << ::testing::PrintToString(log);
    if (c.logLines > 0) {
        ASSERT_EQ(CommandFailures(log).size(), 1u) << ::testing::PrintToString(log);
        EXPECT_EQ(CommandFailures(log)[0], log.back());
        EXPECT_NE(log.back().find("0xcfca0002"), std::string::npos) << log.back();
    }
    EXPECT_EQ(answers->Unanswered(), 0u);
}

Faults Armed(char command, Faults faults)
{
    faults.armedBy = command;
    return faults;
}

INSTANTIATE_TEST_SUITE_P(
    Meter, Interrupted,
    ::testing::Values(
        // Cancel while the readings come: the step ends, the connection ends with 2, nothing is logged.
        Interruption{"CancelDuringASlowStep", ManyReadings(), {}, true, {kPrepare, kConnection}, {}, 0},
        Interruption{"SilentInsideAFrame", kThreeReadings, Armed('a', Faults{.stopInsideFrame = true}), false,
                     {kPrepare, kConnection, kRetry, kPrepare, kConnection, kSummary}, kThreeStored, 2},
        Interruption{"SilentBetweenFrames", kThreeReadings, Armed('a', Faults{.stopAfterFrames = 1}), false,
                     {kPrepare, kConnection, kRetry, kPrepare, kConnection, kSummary}, kThreeStored, 2},
        Interruption{"EveryFrameCorrupted", kThreeReadings, Armed('a', Faults{.badChecksumFrames = -1}), false,
                     {kPrepare, kConnection, kRetry, kPrepare, kConnection, kSummary}, kThreeStored, 2},
        Interruption{"MoreLinesThanAsked", kThreeReadings, Armed('a', Faults{.extraFramesPerBlock = 1}), false,
                     {kPrepare, kConnection, kRetry, kPrepare, kConnection, kSummary}, kThreeStored, 2},
        // A meter that counts more readings than it holds answers the rest with its last one
        // again: the repeats are the same reading and are stored once.
        Interruption{"MoreReadingsCountedThanHeld", kThreeReadings, Armed('`', Faults{.reportedCount = 40}), false,
                     {kPrepare, kConnection, kSummary}, kThreeStored, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A line whose number cannot be stored (a dose that is no number, an endless
// one, carbohydrates beyond what the record holds) is a line the meter
// garbled: the download fails as the meter's, not as the patient database's,
// nothing is stored, and the meter's readings without it download whole.
TEST_F(DownloadCommand, ALineWithANumberThatCannotBeStoredFailsAsTheMetersAndStoresNothing)
{
    for (const std::vector<std::string>& extras : std::vector<std::vector<std::string>>{
             {"34", "1", "2", "nan"}, {"34", "1", "2", "inf"}, {"12", "70000"}}) {
        SCOPED_TRACE(extras.back());
        const std::size_t logged = env.Log().size();
        const std::size_t shown = Shown().size();
        const std::vector<std::string> before = StoredDiary();
        env.meter->setLines({kThreeReadings[0], resultLine(97, "1100", "261202", 0, extras), kThreeReadings[1],
                             kThreeReadings[2]});
        Answer({{kPrepare, kOk}, {kConnection, 0}});
        answers->On(kRetry, [&](QDialog& question) {
            EXPECT_EQ(StoredDiary(), before);
            env.meter->setLines(kThreeReadings);
            question.done(kYes);
        });
        AnswerRun({{kPrepare, kOk}, {kSummary, kOk}});

        EXPECT_TRUE(document->RunCommand(ID_DOWNLOAD_METER));

        EXPECT_EQ(ShownFrom(shown),
                  (std::vector<std::uint32_t>{kPrepare, kConnection, kRetry, kPrepare, kConnection, kSummary}));
        EXPECT_EQ(StoredDiary(), kThreeStored);
        const std::vector<std::string> log = env.Log();
        ASSERT_EQ(log.size(), logged + 2) << ::testing::PrintToString(log);
        EXPECT_EQ(CommandFailures({log.back()}).size(), 1u) << log.back();
        EXPECT_EQ(log.back().rfind("0xcfca", 0), 0u) << log.back();
        EXPECT_EQ(answers->Unanswered(), 0u);
    }
}

// A summary that cannot be shown (-1) is not asked for again and again: the
// staging is emptied and the download fails with E_FAIL, offered again.
TEST_F(DownloadCommand, ASummaryThatCannotBeShownEmptiesTheStagingAndFails)
{
    env.meter->setLines(kThreeReadings);
    AnswerRun({{kPrepare, kOk}, {kSummary, -1}, {kRetry, kNo}});

    EXPECT_TRUE(document->RunCommand(ID_DOWNLOAD_METER));

    EXPECT_EQ(Shown(), (std::vector<std::uint32_t>{kPrepare, kConnection, kSummary, kRetry}));
    EXPECT_EQ(StoredDiary(), std::vector<std::string>{});
    const std::vector<std::string> failures = CommandFailures(env.Log());
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("80004005"), std::string::npos) << failures[0];
    EXPECT_EQ(StagedCounts(), std::vector<std::int32_t>(6, 0));
    EXPECT_EQ(answers->Unanswered(), 0u);
}

// The fake driver as the patient's meter "Fake" (its settings left out of
// the connection): its script and its store.
class FakeDriverDownload : public DownloadCommand {
protected:
    void SetUp() override
    {
        DownloadCommand::SetUp();
        if (HasFatalFailure()) return;
        MeterWithoutSettings::Install();
        env.Ports({1});
        env.install = std::make_unique<velmeter::testsupport::MeterInstall>(
            std::vector<velmeter::testsupport::InstalledDriver>{{"VelFAKE32.so", "Fake Meter"}});
        AddMeter("Fake", "FAKE", "F0001");
        // The document's patient knows the meter as the store now holds it.
        ASSERT_NO_THROW(document->OpenDocument(PatientId()));
        // Blood glucose and ketones.
        const PARAMETERINFO parameters[] = {{10, MP_BG, 1000, 0, 15}, {10, MP_KETONES, 50, 0, 0}};
        std::ofstream(store.Path() + "/ParameterConfig", std::ios::binary)
            .write(reinterpret_cast<const char*>(parameters), sizeof parameters);
    }
    // The script: identity, two readings and two ketone results, the store, and `extra`.
    void Script(const std::string& extra)
    {
        env.install->FakeScript("config.3 F0001\nconfig.4 FAKE\nconfig.9 2\nrecords 2\nstore " + store.Path() +
                                "\n" + extra);
    }
    std::string Kept(const std::string& name) const
    {
        std::ifstream in(store.Path() + "/" + name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void SetCarbUnit(VELORVIADATALib::_E_UNIT_OF_MEAS unit)
    {
        platform::com::ComPtr<VELORVIADATALib::IUnits> units;
        ASSERT_EQ(units.CreateInstance(VELORVIADATALib::CLSID_CoMeasurement), S_OK);
        VELORVIADATALib::_S_MEAS_CATEGORY_UNIT carb{VELORVIADATALib::PARAM_CARBOHYDRATE, unit};
        ASSERT_EQ(units->PutDisplayUnits(&carb, 1), S_OK);
    }

    void TearDown() override { SetMeterFactory(nullptr); }

    beacon::testing::TempDir store;
};

// The fake's readings 1 and 2 at 1 January 2026 12:00 are both below the
// meter's range: the merge compares their ranges only and keeps the first.
const std::vector<std::string> kFakeStored = {"2026-01-01 12:00:00|1|0|0|0|0|0|0|0"};
// Its ketone results 1 and 2 of the same minute take successive seconds.
const std::vector<std::string> kFakeKetones = {"2026-01-01 12:00:00|2|1", "2026-01-01 12:00:01|2|2"};

TEST_F(FakeDriverDownload, TheCarbohydrateFactorFollowsTheDisplayUnitAtTheTimeOfTheDownload)
{
    const struct {
        VELORVIADATALib::_E_UNIT_OF_MEAS unit;
        const char* factor;
    } cases[] = {{VELORVIADATALib::UNIT_CARB_CE_12, "12"},
                 {VELORVIADATALib::UNIT_CARB_CE_15, "15"},
                 {VELORVIADATALib::UNIT_CARB_GRAM, "1"}};
    Script("");
    for (const auto& c : cases) {
        SetCarbUnit(c.unit);
        RunCommand({{kPrepare, kOk}, {kSummary, kOk}});
        EXPECT_EQ(Kept("MealFactor1"), c.factor) << c.unit;
    }
    EXPECT_EQ(StoredDiary(), kFakeStored);
    EXPECT_EQ(answers->Unanswered(), 0u);
}

// The driver fails the ketones after the readings were staged, crashes in
// the readings, or answers more readings than it had room for or fewer than
// none: nothing is stored; the download offered again stores all.
TEST_F(FakeDriverDownload, ADriverFailingAfterTheReadingsStoresNothingAndTheNextDownloadWorks)
{
    for (const char* fault :
         {"fail.parameter 2\n", "crash JX_GetMeasData\n", "count.over 1\n", "count.negative 1\n"}) {
        SCOPED_TRACE(fault);
        const std::vector<std::string> diary = StoredDiary(), parameters = StoredParameters();
        const std::size_t failures = CommandFailures(env.Log()).size();
        Script(fault);
        Answer({{kPrepare, kOk}, {kConnection, 0}});
        answers->On(kRetry, [&](QDialog& question) {
            EXPECT_EQ(StoredDiary(), diary);
            EXPECT_EQ(StoredParameters(), parameters);
            Script("");
            question.done(kYes);
        });
        AnswerRun({{kPrepare, kOk}, {kSummary, kOk}});
        EXPECT_TRUE(document->RunCommand(ID_DOWNLOAD_METER));
        EXPECT_EQ(StoredDiary(), kFakeStored);
        EXPECT_EQ(StoredParameters(), kFakeKetones);
        EXPECT_EQ(CommandFailures(env.Log()).size(), failures + 1);
        EXPECT_EQ(answers->Unanswered(), 0u);
    }
}

// The store failing part way through the merge, after the overlap question
// (the first pass has already placed the new reading among the patient's
// rows): the download fails, is logged and offered again, and what the
// merge placed is dropped. A later save of the patient, as any sheet's OK
// makes, stores none of the download.
struct HalfMerge {
    const char* name;
    int failingStep; // the merge step that fails, counted from the first pass's diary merge
};

void PrintTo(const HalfMerge& c, std::ostream* os) { *os << c.name; }

class HalfMerged : public DownloadCommand, public ::testing::WithParamInterface<HalfMerge> {
protected:
    MetaPatient::testing::FailingMergeRules rules;
};

TEST_P(HalfMerged, NothingOfTheDownloadIsStoredByALaterSave)
{
    const std::string stored = "2026-12-02 10:00:00|95|0|0|0|0|0|0|0";
    Stored({resultLine(95, "1000", "261202", 0)});
    ASSERT_EQ(StoredDiary(), std::vector<std::string>{stored});
    const std::size_t first = Shown().size();
    // The stored reading again with carbohydrates (an overlap), and a new one.
    env.meter->setLines({resultLine(95, "1000", "261202", 0, {"12", "30"}), resultLine(80, "0800", "261201", 0)});
    rules.Fail(GetParam().failingStep);

    RunCommand({{kPrepare, kOk}, {kSummary, kOk}, {kOverlap, kYes}, {kRetry, kNo}});

    EXPECT_EQ(ShownFrom(first), (std::vector<std::uint32_t>{kPrepare, kConnection, kSummary, kOverlap, kRetry}));
    const std::vector<std::string> failures = CommandFailures(env.Log());
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("80004005"), std::string::npos) << failures[0];
    EXPECT_EQ(StoredDiary(), std::vector<std::string>{stored});
    EXPECT_EQ(StagedCounts(), std::vector<std::int32_t>(6, 0));
    EXPECT_EQ(answers->Unanswered(), 0u);

    document->UpdateAllViews(nullptr, FALSE);
    EXPECT_EQ(StoredDiary(), std::vector<std::string>{stored});
}

INSTANTIATE_TEST_SUITE_P(Store, HalfMerged,
                         ::testing::Values(HalfMerge{"SecondPassDiary", 4}, HalfMerge{"SecondPassParameters", 5},
                                           HalfMerge{"SecondPassPump", 6}),
                         [](const auto& info) { return std::string(info.param.name); });

// A download whose readings the database cannot store, the disk being full:
// the clinic is told that they were not stored, why, and that the meter
// still holds them; nothing of them is stored then, and the next download,
// once there is room, stores them whole.
class DownloadOnAFullDisk : public DownloadCommand {
protected:
    void SetUp() override
    {
        // Before the database opens, so that its writes can fail.
        beacon::testing::UseFaultableDatabaseFiles();
        DownloadCommand::SetUp();
    }
};

TEST_F(DownloadOnAFullDisk, TellsTheReadingsAreNotStoredWhyAndThatTheMeterStillHoldsThem)
{
    env.meter->setLines(kThreeReadings);
    const std::size_t first = Shown().size();
    answers->On(not_stored::MSG_DOWNLOAD_DISK_FULL, ModalAnswers::EndWith(kContinue));
    {
        // The database's disk: the program settings lie elsewhere.
        const std::string database = env.Database().DatabasePath();
        platform::sys::ScopedFileFault full([database](platform::sys::FileOperation operation,
                                                       const std::string& from, const std::string&) -> DWORD {
            const bool written = operation == platform::sys::FileOperation::Write && from.rfind(database, 0) == 0;
            return written ? ERROR_DISK_FULL : ERROR_SUCCESS;
        });
        RunCommand({{kPrepare, kOk}});
    }
    // The readings are staged in the database as they come: the disk's
    // refusal ends the download there, before its summary.
    EXPECT_EQ(ShownFrom(first),
              (std::vector<std::uint32_t>{kPrepare, kConnection, not_stored::MSG_DOWNLOAD_DISK_FULL}));
    EXPECT_TRUE(StoredDiary().empty());
    EXPECT_EQ(StagedCounts(), std::vector<std::int32_t>(6, 0));

    document->UpdateAllViews(nullptr, FALSE); // the save a later command makes
    EXPECT_TRUE(StoredDiary().empty());

    const std::size_t again = Shown().size();
    RunCommand({{kPrepare, kOk}, {kSummary, kOk}});
    EXPECT_EQ(ShownFrom(again), (std::vector<std::uint32_t>{kPrepare, kConnection, kSummary}));
    EXPECT_EQ(StoredDiary(), kThreeStored);
    EXPECT_EQ(answers->Unanswered(), 0u);
}

} // namespace
} // namespace meter_testing
