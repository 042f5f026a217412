// The patient record's time blocks and workdays page on the real patient
// store: what a stored patient shows, the 30-minute steps that push the
// starts they reach round the day, the ends that follow the starts as typed,
// the workday buttons, what OK stores and the starts that are refused.
#include "PageControls.h"
#include "PatientPageFixture.h"

#include "app/patient/CDlgPatientTimeBlocks.h"
#include "VelUtilities/CStrTimeBlock.h"
#include "VelMetaPatient/VelMetaPatient.h"
#include "testing/ScopedEnv.h"

#include <QApplication>
#include <QTest>

#include <array>

namespace {

using namespace patient_testing;
using B = CDlgPatientTimeBlocks;
using VELMETAPATIENTLib::_S_TIME_BLOCK;
using VELMETAPATIENTLib::_S_WORKDAYS;
using VELMETAPATIENTLib::IMetaPatient;
using VELMETAPATIENTLib::ITimeBlocks;
using VELMETAPATIENTLib::IWorkdays;

// Starts as minutes after midnight, in block order (before breakfast .. night).
using Starts = std::array<int, B::kBlocks>;
// Workday flags Monday to Sunday.
using Days = std::array<bool, B::kDays>;

constexpr int HM(int hours, int minutes) { return hours * 60 + minutes; }

const Starts kUsual{HM(5, 30), HM(8, 0), HM(11, 0), HM(12, 30), HM(17, 0), HM(18, 30), HM(21, 30), HM(0, 0)};
const Days kWeek{true, true, true, true, true, false, false};

// "5:30 AM" in the user's language of these tests.
std::string Clock(int minute)
{
    const int h = (minute / 60) % 24, m = minute % 60;
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d %s", h % 12 == 0 ? 12 : h % 12, m, h < 12 ? "AM" : "PM");
    return text;
}

class TimeBlocksPage : public PatientPageFixture {
protected:
    void SetUp() override
    {
        PatientPageFixture::SetUp();
        user = std::make_unique<beacon::testing::ScopedEnv>("LC_ALL", "en_US.UTF-8");
    }
    std::uint32_t StoredPatient(const Starts& starts, const Days& days)
    {
        return PatientPageFixture::StoredPatient([&](IMetaPatient& patient) {
            platform::com::ComPtr<ITimeBlocks> blocks;
            EXPECT_EQ(patient.QueryInterface(ITimeBlocks::Iid, blocks.ReleaseAndGetVoidAddress()), S_OK);
            std::vector<_S_TIME_BLOCK> records;
            for (int b = 0; b < B::kBlocks; ++b)
                records.push_back({VELORVIADATALib::_E_TIME_BLOCK(b + 1), starts[std::size_t(b)] / 1440.0});
            EXPECT_EQ(blocks->PutTimeBlocks(records.data(), B::kBlocks), S_OK);
            platform::com::ComPtr<IWorkdays> workdays;
            EXPECT_EQ(patient.QueryInterface(IWorkdays::Iid, workdays.ReleaseAndGetVoidAddress()), S_OK);
            _S_WORKDAYS record = Record(days);
            EXPECT_EQ(workdays->PutWorkdays(&record), S_OK);
        });
    }
    static _S_WORKDAYS Record(const Days& d)
    {
        return {d[6], d[0], d[1], d[2], d[3], d[4], d[5]};
    }
    std::unique_ptr<B> Page(IMetaPatient* patient) { return ShownPage<B>(patient); }
    std::pair<Starts, Days> Stored(std::uint32_t id)
    {
        _S_TIME_BLOCK* records = nullptr;
        std::int16_t count = 0;
        EXPECT_EQ(StoredPart<ITimeBlocks>(id)->GetTimeBlocks(&records, &count), S_OK);
        Starts starts{};
        for (std::int16_t i = 0; i < count; ++i)
            starts.at(std::size_t(records[i].eTimeBlk - 1)) = int(std::lround(records[i].dtStartTime * 1440));
        CoTaskMemFree(records);
        _S_WORKDAYS w{};
        EXPECT_EQ(StoredPart<IWorkdays>(id)->GetWorkdays(&w), S_OK);
        return {starts, Days{w.bMonday != 0, w.bTuesday != 0, w.bWednesday != 0, w.bThursday != 0, w.bFriday != 0,
                             w.bSaturday != 0, w.bSunday != 0}};
    }
    // The starts and ends the page shows.
    static std::vector<std::string> Shown(const B& page, const int (&ids)[B::kBlocks])
    {
        std::vector<std::string> texts;
        for (int id : ids) texts.push_back(EditText(page, id));
        return texts;
    }
    static std::vector<std::string> Texts(const Starts& starts)
    {
        std::vector<std::string> texts;
        for (int minute : starts) texts.push_back(Clock(minute));
        return texts;
    }
    // Each end one minute before the next block's start, round the day.
    static std::vector<std::string> Ends(const Starts& starts)
    {
        std::vector<std::string> texts;
        for (int b = 0; b < B::kBlocks; ++b) texts.push_back(Clock((starts[std::size_t((b + 1) % 8)] + 1439) % 1440));
        return texts;
    }
    static bool Checked(const B& page, int id)
    {
        return Site(page, id)->Driver().Get(PelControlsLib::PelRadioDisp::Checked).boolVal != VARIANT_FALSE;
    }

    std::unique_ptr<beacon::testing::ScopedEnv> user;
};

// A stored patient's starts, with each end a minute before the next start,
// and its workdays.
TEST_F(TimeBlocksPage, AStoredPatientShowsItsStartsEndsAndWorkdays)
{
    const Starts late{HM(6, 0), HM(9, 15), HM(11, 45), HM(13, 0), HM(18, 0), HM(19, 30), HM(22, 0), HM(23, 59)};
    const struct {
        Starts starts;
        Days days;
    } cases[] = {{kUsual, kWeek}, {late, Days{false, true, false, true, false, true, false}}};
    for (const auto& c : cases) {
        auto patient = Patient(StoredPatient(c.starts, c.days));
        auto page = Page(patient.Get());
        EXPECT_EQ(Shown(*page, B::kStartIds), Texts(c.starts));
        EXPECT_EQ(Shown(*page, B::kEndIds), Ends(c.starts));
        for (int day = 0; day < B::kDays; ++day) {
            EXPECT_EQ(Checked(*page, B::kWorkdayIds[day]), c.days[std::size_t(day)]) << day;
            EXPECT_EQ(Checked(*page, B::kDayOffIds[day]), !c.days[std::size_t(day)]) << day;
        }
    }
    EXPECT_EQ(ErrorLog(), "");
}

// Up and Down move a start by 30 minutes; a start it reaches moves on with
// it round the circle of blocks, across midnight, and every end follows.
TEST_F(TimeBlocksPage, StepsPushTheStartsTheyReachRoundTheDay)
{
    const struct {
        const char* name;
        Starts stored;
        int block;
        Qt::Key key;
        int presses;
        Starts shown;
    } cases[] = {
        {"after breakfast pushes the two starts it meets",
         {HM(5, 30), HM(8, 0), HM(9, 0), HM(9, 30), HM(17, 0), HM(18, 30), HM(21, 30), HM(0, 0)}, 1, Qt::Key_Up, 2,
         {HM(5, 30), HM(9, 0), HM(9, 30), HM(10, 0), HM(17, 0), HM(18, 30), HM(21, 30), HM(0, 0)}},
        {"before breakfast pushes the night start back across midnight",
         {HM(0, 30), HM(8, 0), HM(11, 0), HM(12, 30), HM(17, 0), HM(18, 30), HM(21, 30), HM(0, 0)}, 0, Qt::Key_Down, 1,
         {HM(0, 0), HM(8, 0), HM(11, 0), HM(12, 30), HM(17, 0), HM(18, 30), HM(21, 30), HM(23, 30)}},
        {"the night start crosses midnight",
         {HM(5, 30), HM(8, 0), HM(11, 0), HM(12, 30), HM(17, 0), HM(18, 30), HM(21, 30), HM(23, 30)}, 7, Qt::Key_Up, 2,
         {HM(5, 30), HM(8, 0), HM(11, 0), HM(12, 30), HM(17, 0), HM(18, 30), HM(21, 30), HM(0, 30)}},
        {"the night start pushes before breakfast after midnight",
         {HM(0, 30), HM(8, 0), HM(11, 0), HM(12, 30), HM(17, 0), HM(18, 30), HM(21, 30), HM(23, 30)}, 7, Qt::Key_Up, 2,
         {HM(1, 0), HM(8, 0), HM(11, 0), HM(12, 30), HM(17, 0), HM(18, 30), HM(21, 30), HM(0, 30)}},
        {"a start stepped down stops nothing it does not meet", kUsual, 4, Qt::Key_Down, 3,
         {HM(5, 30), HM(8, 0), HM(11, 0), HM(12, 30), HM(15, 30), HM(18, 30), HM(21, 30), HM(0, 0)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto patient = Patient(StoredPatient(c.stored, kWeek));
        auto page = Page(patient.Get());
        QWidget* edit = Site(*page, B::kStartIds[c.block])->ControlWidget();
        edit->setFocus();
        for (int i = 0; i < c.presses; ++i) QTest::keyClick(edit, c.key);
        EXPECT_EQ(Shown(*page, B::kStartIds), Texts(c.shown));
        EXPECT_EQ(Shown(*page, B::kEndIds), Ends(c.shown));
    }
}

// The ends take no typing, so the keys pass them by: Tab and Shift+Tab run
// from start to start (the last start on to the first workday button), and
// a time typed after Tab, or a step with Up, goes into the start reached.
TEST_F(TimeBlocksPage, TabRunsFromStartToStartPassingTheEndsBy)
{
    auto patient = Patient(StoredPatient(kUsual, kWeek));
    auto page = Page(patient.Get());
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int step;
    } keys[] = {{Qt::Key_Tab, Qt::NoModifier, 1}, {Qt::Key_Backtab, Qt::ShiftModifier, -1}};
    for (const auto& k : keys) {
        for (int block = 0; block < B::kBlocks; ++block) {
            const int next = block + k.step;
            if (next < 0) continue;
            const int reached = next < B::kBlocks ? B::kStartIds[next] : B::kWorkdayIds[0];
            Site(*page, B::kStartIds[block])->ControlWidget()->setFocus(Qt::TabFocusReason);
            QTest::keyClick(QApplication::focusWidget(), k.key, k.modifiers);
            EXPECT_TRUE(HasFocus(*page, reached)) << block << " " << k.step;
        }
    }
    // Typed after Tab: the start reached takes it and its end follows.
    Site(*page, B::kStartIds[1])->ControlWidget()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), "1000");
    EXPECT_EQ(EditText(*page, B::kStartIds[2]), "1000");
    EXPECT_EQ(EditText(*page, B::kEndIds[1]), Clock(HM(9, 59)));
    // Up after Tab steps the start reached, not the one after it.
    Site(*page, B::kStartIds[4])->ControlWidget()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(EditText(*page, B::kStartIds[5]), Clock(HM(19, 0)));
    EXPECT_EQ(EditText(*page, B::kStartIds[6]), Clock(HM(21, 30)));
    // A click on an end leaves the focus where it was.
    QWidget* end = Site(*page, B::kEndIds[3])->ControlWidget();
    QTest::mouseClick(end, Qt::LeftButton, {}, QPoint(10, end->height() / 2));
    EXPECT_TRUE(HasFocus(*page, B::kStartIds[5]));
}

// A spin step on a start that reads as no time is refused as validation
// refuses it, naming the row, and leaves every start as it was: it never
// turns the text silently into a time.
TEST_F(TimeBlocksPage, AStepOnAStartThatIsNoTimeIsRefusedAndChangesNothing)
{
    const struct {
        const char* name;
        int block;
        const char* typed;
        Qt::Key key;
    } cases[] = {
        {"digits typed into the time", 6, "9:1000 30 PM", Qt::Key_Up},
        {"an empty start", 0, "", Qt::Key_Down},
        {"an hour past the day", 3, "25:00", Qt::Key_Up},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto patient = Patient(StoredPatient(kUsual, kWeek));
        auto page = Page(patient.Get());
        SetEditText(*page, B::kStartIds[c.block], c.typed);
        std::vector<std::string> shown = Texts(kUsual);
        shown[std::size_t(c.block)] = c.typed;
        QWidget* edit = Site(*page, B::kStartIds[c.block])->ControlWidget();
        edit->setFocus();
        Told told;
        answers->Push(AnswerMessage(told));
        QTest::keyClick(edit, c.key);
        char name[64] = {};
        CStrTimeBlock::GetTimeBlockName(c.block + 1, name, sizeof name);
        EXPECT_EQ(told.text, std::string(name) + ": Please enter a valid time.");
        EXPECT_EQ(Shown(*page, B::kStartIds), shown);
        EXPECT_TRUE(HasFocus(*page, B::kStartIds[c.block]));
    }
    EXPECT_EQ(answers->Unanswered(), 0u);
}

// The end before a start follows the start as it is typed; a time typed
// with the program's separator is read where the user's language has
// another; a start that reads as no time shows no end.
TEST_F(TimeBlocksPage, TheEndBeforeAStartFollowsItAsTyped)
{
    const struct {
        const char* userLocale;
        const char* typed;
        const char* end;
    } cases[] = {
        {"en_US.UTF-8", "9:15 AM", "9:14 AM"},
        {"en_US.UTF-8", "0:00", "11:59 PM"},
        {"en_US.UTF-8", "21:05", "9:04 PM"},
        {"en_US.UTF-8", "9:15:50 AM", "9:14 AM"},
        {"it_IT.UTF-8", "9:15", "9.14"},
        {"it_IT.UTF-8", "9.15", "9.14"},
        {"en_US.UTF-8", "9:75", ""},
        {"en_US.UTF-8", "0600", "5:59 AM"},
        {"en_US.UTF-8", "1830", "6:29 PM"},
        {"en_US.UTF-8", "630", "6:29 AM"},
        {"it_IT.UTF-8", "0715", "7.14"},
        {"en_US.UTF-8", "2460", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        beacon::testing::ScopedEnv language("LC_ALL", c.userLocale);
        auto patient = Patient(StoredPatient(kUsual, kWeek));
        auto page = Page(patient.Get());
        SetEditText(*page, B::kStartIds[2], "");
        Type(Site(*page, B::kStartIds[2]), c.typed);
        EXPECT_EQ(EditText(*page, B::kEndIds[1]), c.end);
    }
}

// Each day is stored as its checked button; clicking one button of a pair
// clears the other.
TEST_F(TimeBlocksPage, EachDayIsStoredAsItsCheckedButton)
{
    const struct {
        Days stored;
        bool clickWorkday;
    } cases[] = {{Days{true, true, true, true, true, true, true}, false},
                 {Days{false, false, false, false, false, false, false}, true}};
    for (const auto& c : cases) {
        const std::uint32_t id = StoredPatient(kUsual, c.stored);
        auto patient = Patient(id);
        auto page = Page(patient.Get());
        for (int day = 0; day < B::kDays; ++day) {
            Click(*page, c.clickWorkday ? B::kWorkdayIds[day] : B::kDayOffIds[day]);
            EXPECT_EQ(Checked(*page, B::kWorkdayIds[day]), c.clickWorkday) << day;
            EXPECT_EQ(Checked(*page, B::kDayOffIds[day]), !c.clickWorkday) << day;
        }
        ASSERT_EQ(page->ValidatePage(), 0);
        page->ApplyToPatient();
        ASSERT_EQ(patient->Save(), S_OK);
        Days expected{};
        expected.fill(c.clickWorkday);
        EXPECT_EQ(Stored(id), std::make_pair(kUsual, expected));
    }
    EXPECT_EQ(ErrorLog(), "");
}

// What OK stores: the starts as typed or stepped, midnight included.
TEST_F(TimeBlocksPage, TheShownStartsAreStored)
{
    const std::uint32_t id = StoredPatient(kUsual, kWeek);
    auto patient = Patient(id);
    auto page = Page(patient.Get());
    SetEditText(*page, B::kStartIds[0], "6:05 AM");
    SetEditText(*page, B::kStartIds[6], "23:10:59"); // seconds are not shown, nor stored
    SetEditText(*page, B::kStartIds[7], "12:00 AM");
    QWidget* edit = Site(*page, B::kStartIds[3])->ControlWidget();
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Up);
    ASSERT_EQ(page->ValidatePage(), 0);
    page->ApplyToPatient();
    ASSERT_EQ(patient->Save(), S_OK);
    const Starts expected{HM(6, 5), HM(8, 0), HM(11, 0), HM(13, 0), HM(17, 0), HM(18, 30), HM(23, 10), HM(0, 0)};
    EXPECT_EQ(Stored(id), std::make_pair(expected, kWeek));
    EXPECT_EQ(ErrorLog(), "");
}

// Starts typed as digits alone, hours then minutes, are stored.
TEST_F(TimeBlocksPage, StartsTypedAsDigitsAreStored)
{
    const std::uint32_t id = StoredPatient(kUsual, kWeek);
    auto patient = Patient(id);
    auto page = Page(patient.Get());
    const std::pair<int, const char*> typed[] = {{0, "0600"}, {5, "1845"}, {6, "2215"}, {7, "0000"}};
    for (const auto& [block, text] : typed) {
        SetEditText(*page, B::kStartIds[block], "");
        Type(Site(*page, B::kStartIds[block]), text);
    }
    ASSERT_EQ(page->ValidatePage(), 0);
    page->ApplyToPatient();
    ASSERT_EQ(patient->Save(), S_OK);
    const Starts expected{HM(6, 0), HM(8, 0), HM(11, 0), HM(12, 30), HM(17, 0), HM(18, 45), HM(22, 15), HM(0, 0)};
    EXPECT_EQ(Stored(id), std::make_pair(expected, kWeek));
    EXPECT_EQ(ErrorLog(), "");
}

// A start that reads as no time is refused with the focus on it; starts the
// store refuses (two alike, out of order) with the focus on the night start.
// Nothing is stored either way.
TEST_F(TimeBlocksPage, StartsThatAreNoTimeOrOutOfOrderAreRefused)
{
    const struct {
        const char* name;
        int block;
        const char* typed;
        int focus;
        const char* told; // the refusal names the row of a start that is no time
    } cases[] = {
        {"an hour past the day", 2, "25:00", B::kStartIds[2], "Before Lunch: Please enter a valid time."},
        {"an empty start", 5, "", B::kStartIds[5], "After Dinner: Please enter a valid time."},
        {"words", 7, "midnight", B::kStartIds[7], "Night: Please enter a valid time."},
        {"digits past the day", 2, "2500", B::kStartIds[2], "Before Lunch: Please enter a valid time."},
        {"five digits", 4, "17000", B::kStartIds[4], "Before Dinner: Please enter a valid time."},
        {"two equal starts", 3, "11:00 AM", B::IDC_NIGHT_START, "Please enter a valid time."},
        {"out of order", 1, "4:00 PM", B::IDC_NIGHT_START, "Please enter a valid time."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint32_t id = StoredPatient(kUsual, kWeek);
        auto patient = Patient(id);
        auto page = Page(patient.Get());
        SetEditText(*page, B::kStartIds[c.block], c.typed);
        Told told;
        answers->Push(AnswerMessage(told));
        EXPECT_LT(page->ValidatePage(), 0);
        EXPECT_EQ(told.title, "Time");
        EXPECT_EQ(told.text, c.told);
        EXPECT_TRUE(HasFocus(*page, c.focus));
        ASSERT_EQ(patient->Save(), S_OK);
        EXPECT_EQ(Stored(id), std::make_pair(kUsual, kWeek));
    }
    EXPECT_EQ(answers->Unanswered(), 0u);
}

} // namespace
