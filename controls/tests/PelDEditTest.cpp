#include "PelControlsFixture.h"
#include "PelTestDialog.h"
#include "PelTestValues.h"

#include "PelControls/PelControlsIds.h"
#include "platform/com/ComError.h"
#include "platform/com/ControlInterfaces.h"
#include "platform/com/PropertyBag.h"
#include "platform/sys/Clock.h"
#include "platform/ui/ControlHost.h"
#include "platform/ui/ControlSite.h"
#include "platform/ui/ModalAnswers.h"
#include "platform/ui/WindowHandles.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QDialog>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

using namespace platform;
using namespace PelControlsLib;

namespace {

// A dialog that records the bound notices of its controls and may veto one.
class NoticeDialog : public PelTestDialog, public ui::ControlHost {
public:
    std::vector<DISPID> changed;
    DISPID veto = 1000;
    void OnControlChanged(int, DISPID id) override { changed.push_back(id); }
    bool OnControlRequestEdit(int, DISPID id) override { return id != veto; }
};

// Sets the user's default locale (the pictures' source) for one test.
class ScopedUserLocale {
public:
    explicit ScopedUserLocale(const char* name)
    {
        if (const char* old = std::getenv("LC_ALL")) old_ = old, had_ = true;
        setenv("LC_ALL", name, 1);
    }
    ~ScopedUserLocale()
    {
        if (had_)
            setenv("LC_ALL", old_.c_str(), 1);
        else
            unsetenv("LC_ALL");
    }

private:
    std::string old_;
    bool had_ = false;
};

class PelDEditTest : public PelControlsFixture {
protected:
    void SetUp() override
    {
        PelControlsFixture::SetUp();
        dialog.resize(300, 200);
        site = new ui::ControlSite(&dialog, 1001);
        site->setGeometry(10, 10, 120, 22);
        ASSERT_EQ(site->Create("PelControls.PelDEdit.1"), S_OK);
        other = new QWidget(&dialog);
        other->setFocusPolicy(Qt::StrongFocus);
        other->setGeometry(10, 100, 50, 20);
        dialog.show();
        edit = site->Driver();
        dialog.changed.clear();
    }
    QWidget* Window() const { return site->ControlWidget(); }
    std::string Text() const { return TextOf(edit.Get(PelDEditDisp::Text)); }
    DATE Value() const { return edit.Get(PelDEditDisp::Value).date; }
    SHORT Get(const char* name) const { return edit.Get(name).iVal; }
    bool IsValid() const { return edit.Call("IsValid").lVal != 0; }
    void Focus()
    {
        Window()->setFocus();
        QApplication::processEvents();
    }
    void Leave()
    {
        other->setFocus();
        QApplication::processEvents();
    }
    void Type(const char* keys) { QTest::keyClicks(Window(), keys); }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(Window(), key, modifiers); }
    // Presses and releases the drop button (the date form's right end).
    void ClickDrop() { QTest::mouseClick(Window(), Qt::LeftButton, {}, QPoint(Window()->width() - 10, 11)); }

    ScopedUserLocale user{"en_GB.UTF-8"}; // dd/MM/yyyy and HH:mm:ss
    NoticeDialog dialog;
    ui::ControlSite* site = nullptr;
    QWidget* other = nullptr;
    com::DispatchDriver edit;
};

const DATE kMarch5 = sys::MakeDate(2001, 3, 5);

TEST_F(PelDEditTest, ANewControlShowsAnEmptyDate)
{
    EXPECT_EQ(Text(), "00/00/0000");
    EXPECT_FALSE(IsValid());
    EXPECT_EQ(edit.Get(PelDEditDisp::Value).vt, VT_DATE);
    EXPECT_EQ(Value(), 0.0);
    EXPECT_EQ(edit.IdOf("Format"), PelDEditDisp::FormatType);
    EXPECT_EQ(edit.IdOf("Value"), PelDEditDisp::Value);
    edit.Put(PelDEditDisp::_Value, com::Variant::FromDate(kMarch5));
    EXPECT_EQ(edit.Get(PelDEditDisp::_Value).date, kMarch5);
}

// Properties set in order, then what the control shows and holds.
struct SetCase {
    const char* name;
    std::vector<std::pair<const char*, com::Variant>> sets;
    const char* text;
    bool valid;
    DATE value;
    SHORT hour, minute;
};

class Setting : public PelDEditTest, public ::testing::WithParamInterface<SetCase> {};

TEST_P(Setting, ShowsAndValidatesTheFields)
{
    const SetCase& c = GetParam();
    for (const auto& [name, value] : c.sets) edit.Put(name, value);
    EXPECT_EQ(Text(), c.text);
    EXPECT_EQ(IsValid(), c.valid);
    EXPECT_NEAR(Value(), c.value, 1e-9);
    EXPECT_EQ(Get("Hour"), c.hour);
    EXPECT_EQ(Get("Minute"), c.minute);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Setting,
    ::testing::Values(
        SetCase{"DateWithATime", {{"Value", com::Variant::FromDate(sys::MakeDate(2001, 3, 5, 14, 30))}},
                "05/03/2001", true, sys::MakeDate(2001, 3, 5, 14, 30), 14, 30},
        SetCase{"PureTimeInTheTimeForm",
                {{"FormatType", com::Variant(SHORT(1))}, {"Value", com::Variant::FromDate(0.75)}},
                "18:00", true, 0.75, 18, 0},
        SetCase{"HalfADayInTheDateForm", {{"Value", com::Variant::FromDate(0.5)}}, "00/00/0000", true, 0.5, 12, 0},
        SetCase{"MidnightInTheDateForm", {{"Value", com::Variant::FromDate(0.0)}}, "00/00/0000", false, 0.0, 0, 0},
        SetCase{"SecondsAreNotRebuilt",
                {{"Value", com::Variant::FromDate(kMarch5)}, {"Second", com::Variant(SHORT(30))}},
                "05/03/2001", true, kMarch5, 0, 0},
        SetCase{"February31",
                {{"Year", com::Variant(SHORT(2001))}, {"Month", com::Variant(SHORT(2))}, {"Day", com::Variant(SHORT(31))}},
                "31/02/2001", false, 0.0, 0, 0},
        SetCase{"Year1799",
                {{"Day", com::Variant(SHORT(1))}, {"Month", com::Variant(SHORT(1))}, {"Year", com::Variant(LONG(1799))}},
                "01/01/1799", false, sys::MakeDate(1799, 1, 1), 0, 0},
        SetCase{"FieldsAsText",
                {{"Day", com::Variant("5")}, {"Month", com::Variant(3.0)}, {"Year", com::Variant("2001")}},
                "05/03/2001", true, kMarch5, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PelDEditTest, YearsOutsideTheCalendarAreNoDate)
{
    for (LONG year : {0L, 99L, 10000L, -5L}) {
        edit.Put("Day", com::Variant(SHORT(1)));
        edit.Put("Month", com::Variant(SHORT(1)));
        edit.Put("Year", com::Variant(year));
        EXPECT_FALSE(IsValid()) << year;
        EXPECT_EQ(Value(), 0.0) << year;
        EXPECT_EQ(Get("Year"), year);
    }
}

// The user's locale, and how 2001-03-05 09:05 shows in the date and time forms.
struct LocaleCase {
    const char* name;
    const char* locale;
    const char* date;
    const char* time;
};

class Locales : public PelDEditTest, public ::testing::WithParamInterface<LocaleCase> {};

TEST_P(Locales, ShowTheValueInTheirPictures)
{
    const ScopedUserLocale locale(GetParam().locale);
    const DATE value = sys::MakeDate(2001, 3, 5, 9, 5);
    edit.Put("Value", com::Variant::FromDate(value));
    edit.Put("FormatType", com::Variant(SHORT(1)));
    EXPECT_EQ(Text(), GetParam().time);
    edit.Put("FormatType", com::Variant(SHORT(0)));
    EXPECT_EQ(Text(), GetParam().date);
    EXPECT_EQ(Value(), value);
    EXPECT_TRUE(IsValid());
}

INSTANTIATE_TEST_SUITE_P(Cases, Locales,
                         ::testing::Values(LocaleCase{"English", "en_US.UTF-8", "03/05/2001", "09:05 AM"},
                                           LocaleCase{"German", "de_DE.UTF-8", "05.03.2001", "09:05"},
                                           LocaleCase{"Italian", "it_IT.UTF-8", "05/03/2001", "09.05"},
                                           LocaleCase{"Japanese", "ja_JP.UTF-8", "2001/03/05", "09:05"},
                                           LocaleCase{"Dutch", "nl_NL.UTF-8", "05-03-2001", "09:05"},
                                           LocaleCase{"Swedish", "sv_SE.UTF-8", "2001-03-05", "09:05"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PelDEditTest, APureTimeLeavesTheDateFieldsEmpty)
{
    edit.Put("Value", com::Variant::FromDate(0.25));
    EXPECT_EQ(Get("Year"), 0);
    EXPECT_EQ(Get("Month"), 0);
    EXPECT_EQ(Get("Day"), 0);
    EXPECT_EQ(Get("Hour"), 6);
}

// A value that cannot be taken: the error, and nothing stored changes.
struct RefusalCase {
    const char* name;
    const char* property;
    com::Variant value;
    HRESULT error;
};

class Refusing : public PelDEditTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusing, KeepsTheValue)
{
    const RefusalCase& c = GetParam();
    edit.Put("Value", com::Variant::FromDate(sys::MakeDate(2001, 3, 5, 10, 20)));
    try {
        edit.Put(c.property, c.value);
        ADD_FAILURE() << "taken";
    } catch (const com::ComError& e) {
        EXPECT_EQ(e.Code(), c.error);
    }
    EXPECT_EQ(Value(), sys::MakeDate(2001, 3, 5, 10, 20));
    EXPECT_EQ(Get("Day"), 5);
    EXPECT_EQ(Text(), "05/03/2001");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Refusing,
    ::testing::Values(RefusalCase{"LetterForDay", "Day", com::Variant("x"), DISP_E_TYPEMISMATCH},
                      RefusalCase{"HugeDay", "Day", com::Variant(LONG(100000)), DISP_E_OVERFLOW},
                      RefusalCase{"NotANumber", "Value", com::Variant(std::numeric_limits<double>::quiet_NaN()),
                                  DISP_E_OVERFLOW},
                      RefusalCase{"NaNDate", "Value", com::Variant::FromDate(std::numeric_limits<double>::quiet_NaN()),
                                  DISP_E_OVERFLOW},
                      RefusalCase{"Infinite", "Value", com::Variant::FromDate(std::numeric_limits<double>::infinity()),
                                  DISP_E_OVERFLOW},
                      RefusalCase{"PastYear9999", "Value", com::Variant(3e6), DISP_E_OVERFLOW},
                      RefusalCase{"BeforeYear100", "Value", com::Variant::FromDate(-700000.0), DISP_E_OVERFLOW},
                      RefusalCase{"TextForValue", "Value", com::Variant("x"), DISP_E_TYPEMISMATCH}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PelDEditTest, ValueAndTextChangesAreNoticedAndTheFormatCanBeVetoed)
{
    edit.Put("Value", com::Variant::FromDate(kMarch5));
    EXPECT_NE(std::find(dialog.changed.begin(), dialog.changed.end(), PelDEditDisp::Value), dialog.changed.end());
    EXPECT_NE(std::find(dialog.changed.begin(), dialog.changed.end(), PelDEditDisp::Text), dialog.changed.end());
    dialog.veto = PelDEditDisp::FormatType;
    dialog.changed.clear();
    edit.Put("Format", com::Variant(SHORT(1)));
    EXPECT_EQ(Get("FormatType"), 0);
    EXPECT_TRUE(dialog.changed.empty()); // a refused format changes nothing, the text neither
    dialog.veto = 1000;
    edit.Put("Format", com::Variant(SHORT(1)));
    EXPECT_EQ(Get("FormatType"), 1);
}

TEST_F(PelDEditTest, TextTheControlSetsItselfIsNotReadBack)
{
    // The seconds survive the text the value shows.
    const DATE withSeconds = sys::MakeDate(2001, 3, 5, 10, 20, 45);
    edit.Put("Value", com::Variant::FromDate(withSeconds));
    EXPECT_EQ(Value(), withSeconds);
    EXPECT_EQ(Get("Second"), 45);
    edit.Put("ForceFourDigitYears", com::Variant(false));
    EXPECT_EQ(Value(), withSeconds);
}

TEST_F(PelDEditTest, TypingADateAndLeavingShowsItFormatted)
{
    Focus();
    Key(Qt::Key_Home);
    Key(Qt::Key_End, Qt::ShiftModifier);
    Type("5/3/2001");
    Leave();
    EXPECT_EQ(Text(), "05/03/2001");
    EXPECT_EQ(Value(), kMarch5);
    EXPECT_TRUE(IsValid());

    // Typing replaces the selection: a lone day, the rest cleared.
    Focus();
    Key(Qt::Key_Home);
    Key(Qt::Key_End, Qt::ShiftModifier);
    Type("7");
    EXPECT_EQ(Text(), "07/00/0000");
    Leave();
    EXPECT_EQ(Text(), "07/00/0000");
    EXPECT_EQ(Get("Day"), 7);
    EXPECT_FALSE(IsValid());
}

// Typing digits into the shown date or time: they fill the fields in the
// locale's order, each field taking its places and moving on; the value
// follows at once.
struct TypingCase {
    const char* name;
    const char* locale;
    short format;     // 0 date, 1 time
    DATE start;       // the value before; 0 none (00/00/0000)
    int rights;       // Right presses after the focus selected the first field
    const char* typed;
    const char* shown;
    DATE value; // 0: no valid value
};

class Typing : public PelDEditTest, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(Typing, FillsTheFieldsInTheLocalesOrder)
{
    const TypingCase& c = GetParam();
    const ScopedUserLocale locale(c.locale);
    edit.Put("FormatType", com::Variant(SHORT(1 - c.format)));
    edit.Put("FormatType", com::Variant(SHORT(c.format)));
    if (c.start != 0) edit.Put("Value", com::Variant::FromDate(c.start));
    Focus(); // selects the first field
    for (int i = 0; i < c.rights; ++i) Key(Qt::Key_Right);
    Type(c.typed);
    EXPECT_EQ(Text(), c.shown);
    EXPECT_EQ(IsValid(), c.value != 0);
    if (c.value != 0) {
        EXPECT_NEAR(Value(), c.value, 1e-9);
    }
    Leave();
    EXPECT_EQ(Text(), c.shown);
}

const DATE kApril23 = sys::MakeDate(1961, 4, 23);
const DATE kDec15 = sys::MakeDate(2026, 12, 15);
INSTANTIATE_TEST_SUITE_P(
    Cases, Typing,
    ::testing::Values(TypingCase{"UsDigitsIntoAnEmptyDate", "en_US.UTF-8", 0, 0, 0, "04231961", "04/23/1961", kApril23},
                      TypingCase{"UsDigitsOverToday", "en_US.UTF-8", 0, kDec15, 0, "04231961", "04/23/1961", kApril23},
                      TypingCase{"UsWithSeparators", "en_US.UTF-8", 0, 0, 0, "4/23/1961", "04/23/1961", kApril23},
                      TypingCase{"UsSeparatorAfterAFullField", "en_US.UTF-8", 0, 0, 0, "04/23/1961", "04/23/1961",
                                 kApril23},
                      TypingCase{"UsTheDayAlone", "en_US.UTF-8", 0, kDec15, 1, "3", "12/03/2026",
                                 sys::MakeDate(2026, 12, 3)},
                      TypingCase{"UsTheYearAlone", "en_US.UTF-8", 0, kApril23, 2, "1962", "04/23/1962",
                                 sys::MakeDate(1962, 4, 23)},
                      TypingCase{"UkDayFirst", "en_GB.UTF-8", 0, 0, 0, "23041961", "23/04/1961", kApril23},
                      TypingCase{"SwedishYearFirst", "sv_SE.UTF-8", 0, 0, 0, "19610423", "1961-04-23", kApril23},
                      TypingCase{"AnImpossibleDayIsNoDate", "en_GB.UTF-8", 0, 0, 0, "31022001", "31/02/2001", 0},
                      TypingCase{"UkTime", "en_GB.UTF-8", 1, 0, 0, "0945", "09:45", sys::MakeDate(1899, 12, 30, 9, 45)}),
    [](const auto& info) { return std::string(info.param.name); });

// A field typed into, left and come back to, or stepped, starts afresh.
TEST_F(PelDEditTest, TypingAfterLeavingOrSteppingStartsTheFieldAfresh)
{
    edit.Put("Value", com::Variant::FromDate(kMarch5));
    Focus(); // the day
    Type("4");
    EXPECT_EQ(Text(), "04/03/2001");
    Leave();
    Focus(); // the day again
    Type("2");
    EXPECT_EQ(Text(), "02/03/2001");
    Key(Qt::Key_Up);
    Type("9");
    EXPECT_EQ(Text(), "09/03/2001");
}

TEST_F(PelDEditTest, UpOnAnEmptyYearGivesTheFirstYear)
{
    Focus();
    Key(Qt::Key_End);
    Key(Qt::Key_Up);
    EXPECT_EQ(Get("Year"), 1800);
    EXPECT_EQ(Text(), "00/00/1800");
    Key(Qt::Key_Left); // the month
    Key(Qt::Key_Up);
    EXPECT_EQ(Get("Month"), 1);
}

TEST_F(PelDEditTest, TheTimeFormTakesTypedDigitsAndStepsWithArrowsAndSpinButtons)
{
    edit.Put("Value", com::Variant::FromDate(sys::MakeDate(2001, 3, 5, 14, 30)));
    edit.Put("FormatType", com::Variant(SHORT(1)));
    EXPECT_EQ(Text(), "14:30");
    Focus(); // selects the hour
    Type("9");
    EXPECT_EQ(Text(), "09:30");
    EXPECT_EQ(Get("Hour"), 9);
    Key(Qt::Key_Backspace);
    EXPECT_EQ(Text(), "00:30");
    Type("14"); // a full hour moves on to the minute
    EXPECT_EQ(Text(), "14:30");
    Key(Qt::Key_Left); // the hour again
    Key(Qt::Key_Up);
    EXPECT_EQ(Get("Hour"), 15);
    Key(Qt::Key_Right); // the minute
    const int right = Window()->width() - 2 - 8;
    QTest::mouseClick(Window(), Qt::LeftButton, {}, QPoint(right, 15)); // the lower spin button
    EXPECT_EQ(Get("Minute"), 29);
    QTest::mouseClick(Window(), Qt::LeftButton, {}, QPoint(right, 5)); // the upper one
    EXPECT_EQ(Get("Minute"), 30);
    EXPECT_NEAR(Value(), sys::MakeDate(2001, 3, 5, 15, 30), 1e-9);

    // Back in the date form the right end is the drop button again.
    edit.Put("FormatType", com::Variant(SHORT(0)));
    ui::ScopedModalAnswers answers;
    answers->Push(ui::ModalAnswers::EndWith(2));
    ClickDrop();
    EXPECT_EQ(answers->Waiting(), 0u);
    EXPECT_EQ(answers->Unanswered(), 0u);
}

// Ctrl+A selects the whole text in either form, so what is typed next
// starts the date or time afresh from its first field.
TEST_F(PelDEditTest, CtrlASelectsTheWholeTextSoTypingReplacesIt)
{
    const struct {
        short format;
        DATE start;
        const char* typed;
        const char* shown;
    } cases[] = {{0, kMarch5, "23041961", "23/04/1961"},
                 {1, sys::MakeDate(2001, 3, 5, 14, 30), "0945", "09:45"}};
    for (const auto& c : cases) {
        edit.Put("FormatType", com::Variant(SHORT(c.format)));
        edit.Put("Value", com::Variant::FromDate(c.start));
        Focus();
        Key(Qt::Key_Right); // the caret in the second field
        Key(Qt::Key_A, Qt::ControlModifier);
        Type(c.typed);
        EXPECT_EQ(Text(), c.shown) << c.format;
        Leave();
    }
}

// On a 12-hour clock the first letter of a designator ("a", "p", either
// case) puts the time in that half of the day, wherever the caret is, and
// selects the designator; other letters and a 24-hour clock change nothing.
struct DesignatorCase {
    const char* name;
    const char* locale;
    int rights; // Right presses after the focus selected the hour
    DATE start; // 0: no time yet
    const char* typed;
    const char* shown;
    int hour;
};

void PrintTo(const DesignatorCase& c, std::ostream* out) { *out << c.name; }

class Designators : public PelDEditTest, public ::testing::WithParamInterface<DesignatorCase> {};

TEST_P(Designators, SetTheHalfOfTheDay)
{
    const DesignatorCase& c = GetParam();
    const ScopedUserLocale locale(c.locale);
    edit.Put("FormatType", com::Variant(SHORT(0)));
    edit.Put("FormatType", com::Variant(SHORT(1)));
    if (c.start != 0) edit.Put("Value", com::Variant::FromDate(c.start));
    Focus();
    for (int i = 0; i < c.rights; ++i) Key(Qt::Key_Right);
    Type(c.typed);
    EXPECT_EQ(Text(), c.shown);
    EXPECT_EQ(Get("Hour"), c.hour);
    Leave();
    EXPECT_EQ(Text(), c.shown);
}

const DATE kMorning = sys::MakeDate(2001, 3, 5, 9, 45);
const DATE kEvening = sys::MakeDate(2001, 3, 5, 21, 45);

// Alt and a character is a dialog's access key, never typing: neither a
// designator's letter nor a digit changes the time or the date.
TEST_F(PelDEditTest, AltAndACharacterLeavesTheValue)
{
    const ScopedUserLocale locale("en_US.UTF-8");
    for (short format : {1, 0}) {
        edit.Put("FormatType", com::Variant(SHORT(format)));
        edit.Put("Value", com::Variant::FromDate(kMorning));
        const std::string shown = Text();
        Focus();
        Key(Qt::Key_P, Qt::AltModifier);
        Key(Qt::Key_7, Qt::AltModifier);
        EXPECT_EQ(Text(), shown) << format;
        EXPECT_NEAR(Value(), kMorning, 1e-9) << format;
        Leave();
    }
}
INSTANTIATE_TEST_SUITE_P(
    Cases, Designators,
    ::testing::Values(DesignatorCase{"PInTheHour", "en_US.UTF-8", 0, kMorning, "p", "09:45 PM", 21},
                      DesignatorCase{"AInTheMinute", "en_US.UTF-8", 1, kEvening, "a", "09:45 AM", 9},
                      DesignatorCase{"CapitalPOnTheTag", "en_US.UTF-8", 2, kMorning, "P", "09:45 PM", 21},
                      DesignatorCase{"PTwiceStaysPm", "en_US.UTF-8", 0, kMorning, "pp", "09:45 PM", 21},
                      DesignatorCase{"AKeepsTheMorning", "en_US.UTF-8", 0, kMorning, "a", "09:45 AM", 9},
                      DesignatorCase{"OtherLettersDoNothing", "en_US.UTF-8", 0, kMorning, "xq", "09:45 AM", 9},
                      DesignatorCase{"DigitsThenP", "en_US.UTF-8", 0, kMorning, "0730p", "07:30 PM", 19},
                      DesignatorCase{"A24HourClockHasNoHalves", "en_GB.UTF-8", 0, kMorning, "p", "09:45", 9}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the calendar

QCalendarWidget* MonthView(QDialog& popup) { return popup.findChild<QCalendarWidget*>("240"); }

// Clicks day `day` of the month the calendar shows.
void ClickDay(QCalendarWidget* calendar, int day)
{
    auto* view = calendar->findChild<QTableView*>();
    ASSERT_NE(view, nullptr);
    QAbstractItemModel* model = view->model();
    for (int row = 0; row < model->rowCount(); ++row)
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex index = model->index(row, column);
            // Days of the neighbouring months show only 1..13 or 23..31.
            if (model->data(index).toString() != QString::number(day)) continue;
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
            return;
        }
    ADD_FAILURE() << "no day " << day;
}

TEST_F(PelDEditTest, TheCalendarOpensBelowTheControlAndAClickOutsideKeepsTheValue)
{
    edit.Put("Value", com::Variant::FromDate(sys::MakeDate(2001, 3, 5, 10, 20)));
    ui::ScopedModalAnswers answers;
    QPoint shownAt, expected = Window()->mapToGlobal(QPoint(0, Window()->height()));
    int month = 0;
    answers->Push([&](QDialog& popup) {
        shownAt = popup.pos();
        month = MonthView(popup)->monthShown();
        QTest::mouseClick(&popup, Qt::LeftButton, {}, QPoint(-5, -5));
    });
    ClickDrop();
    EXPECT_EQ(answers->Unanswered(), 0u);
    EXPECT_EQ(shownAt, expected);
    EXPECT_EQ(month, 3);
    EXPECT_EQ(Value(), sys::MakeDate(2001, 3, 5, 10, 20));
}

TEST_F(PelDEditTest, ADayChosenAfterMovingOnAMonthSetsItAtMidnight)
{
    const sys::ScopedClock clock(sys::MakeDate(2026, 12, 14, 9, 0));
    edit.Put("Day", com::Variant(SHORT(31)));
    edit.Put("Month", com::Variant(SHORT(2))); // no date: the calendar opens on today's month
    ui::ScopedModalAnswers answers;
    int month = 0, year = 0;
    bool openAfterMoving = false;
    answers->Push([&](QDialog& popup) {
        QCalendarWidget* calendar = MonthView(popup);
        month = calendar->monthShown();
        year = calendar->yearShown();
        QTest::mouseClick(calendar->findChild<QToolButton*>("qt_calendar_nextmonth"), Qt::LeftButton);
        openAfterMoving = popup.isVisible() && popup.result() == 0;
        ClickDay(calendar, 15);
    });
    ClickDrop();
    EXPECT_EQ(answers->Unanswered(), 0u);
    EXPECT_EQ(month, 12);
    EXPECT_EQ(year, 2026);
    EXPECT_TRUE(openAfterMoving);
    EXPECT_EQ(Value(), sys::MakeDate(2027, 1, 15));
    EXPECT_EQ(Text(), "15/01/2027");
    EXPECT_EQ(Get("Hour"), 0);
}

// ---- stored states

// A state of an older version: what it holds and what loads from it.
struct StateCase {
    const char* name;
    com::BagVersion version;
    SHORT format;
    ULONG borderColor;  // stored 0x123456; older states give the default 0
    bool fourDigits;    // stored false; older states give true
};

class OlderStates : public PelDEditTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(OlderStates, LoadWhatTheirVersionKept)
{
    const StateCase& c = GetParam();
    com::PropertyBag bag;
    bag.SetVersion(c.version);
    bag.Write("Format", com::Variant(SHORT(1)));
    bag.Write("Value", com::Variant(sys::MakeDate(2001, 3, 5, 14, 30)));
    bag.Write("BorderColor", com::Variant(LONG(0x123456)));
    bag.Write("ForceFourDigitYears", com::Variant(false));
    com::ComPtr<com::IPersistBag> persist;
    ASSERT_EQ(site->Control()->QueryInterface(com::IPersistBag::Iid, persist.ReleaseAndGetVoidAddress()), S_OK);
    ASSERT_EQ(persist->LoadFromBag(bag), S_OK);
    EXPECT_EQ(Get("FormatType"), c.format);
    EXPECT_EQ(edit.Get("BorderColor").ulVal, c.borderColor);
    EXPECT_EQ(edit.Get("ForceFourDigitYears").boolVal != 0, c.fourDigits);
    EXPECT_EQ(Text(), c.format ? "14:30" : "00/00/0000");
}

INSTANTIATE_TEST_SUITE_P(Versions, OlderStates,
                         ::testing::Values(StateCase{"V1_3", {1, 3}, 0, 0, true},
                                           StateCase{"V1_5", {1, 5}, 1, 0, true},
                                           StateCase{"V1_6", {1, 6}, 1, 0x123456, true},
                                           StateCase{"V1_12", {1, 12}, 1, 0x123456, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PelDEditTest, ALoadInDesignModeShowsTheMask)
{
    dialog.userMode = false;
    site->AmbientPropertyChanged(ui::DISPID_AMBIENT_USERMODE);
    com::PropertyBag bag;
    bag.SetVersion({1, 12});
    bag.Write("Value", com::Variant(kMarch5));
    com::ComPtr<com::IPersistBag> persist;
    ASSERT_EQ(site->Control()->QueryInterface(com::IPersistBag::Iid, persist.ReleaseAndGetVoidAddress()), S_OK);
    ASSERT_EQ(persist->LoadFromBag(bag), S_OK);
    EXPECT_EQ(Text(), "##/##/####");
    EXPECT_EQ(Value(), kMarch5);
    EXPECT_EQ(Get("Day"), 5);
}

TEST_F(PelDEditTest, AStoredValueThatIsNoDateLoadsAsNone)
{
    com::PropertyBag bag;
    bag.SetVersion({1, 12});
    bag.Write("Value", com::Variant(std::numeric_limits<double>::infinity()));
    com::ComPtr<com::IPersistBag> persist;
    ASSERT_EQ(site->Control()->QueryInterface(com::IPersistBag::Iid, persist.ReleaseAndGetVoidAddress()), S_OK);
    ASSERT_EQ(persist->LoadFromBag(bag), S_OK);
    EXPECT_EQ(Value(), 0.0);
    EXPECT_EQ(Text(), "00/00/0000");

    com::PropertyBag saved;
    edit.Put("Value", com::Variant::FromDate(kMarch5));
    ASSERT_EQ(persist->SaveToBag(saved), S_OK);
    ASSERT_NE(saved.Find("Value"), nullptr);
    EXPECT_EQ(saved.Find("Value")->dblVal, kMarch5);
}

// ---- the property page

class PelDEditPageTest : public PelDEditTest {
protected:
    void SetUp() override
    {
        PelDEditTest::SetUp();
        ASSERT_EQ(CoCreateInstance(CLSID_PelDEditPropPage, nullptr, CLSCTX_INPROC_SERVER, IPropertyPage::Iid,
                                   page.ReleaseAndGetVoidAddress()),
                  S_OK);
        IUnknown* objects[] = {site->Control()};
        ASSERT_EQ(page->SetObjects(1, objects), S_OK);
        const gdi::RECT bounds{0, 0, 250, 220};
        ASSERT_EQ(page->Activate(ui::WindowHandle(&frame), &bounds, TRUE), S_OK);
    }
    void TearDown() override
    {
        if (page) page->Deactivate();
        PelDEditTest::TearDown();
    }
    template <class W>
    W* Item(int id) const
    {
        return frame.findChild<W*>(QString::number(id));
    }

    QWidget frame;
    com::ComPtr<IPropertyPage> page;
};

TEST_F(PelDEditPageTest, ShowsTheFieldsAndAnAppliedMonthRebuildsTheValue)
{
    edit.Put("Value", com::Variant::FromDate(sys::MakeDate(2001, 1, 5, 14, 30, 15)));
    page->SetObjects(0, nullptr);
    IUnknown* objects[] = {site->Control()};
    ASSERT_EQ(page->SetObjects(1, objects), S_OK);
    ASSERT_NE(Item<QComboBox>(238), nullptr);
    EXPECT_EQ(Item<QComboBox>(238)->itemText(1), "DTFORMAT_TIME");
    EXPECT_EQ(Item<QLineEdit>(241)->text(), "1");
    EXPECT_EQ(Item<QLineEdit>(244)->text(), "2001");
    EXPECT_TRUE(Item<QCheckBox>(226)->isChecked());
    Item<QLineEdit>(241)->setText("3");
    ASSERT_EQ(page->Apply(), S_OK);
    EXPECT_EQ(Value(), sys::MakeDate(2001, 3, 5, 14, 30)); // rebuilt without the seconds
    EXPECT_EQ(Text(), "05/03/2001");

    Item<QComboBox>(238)->setCurrentIndex(1);
    ASSERT_EQ(page->Apply(), S_OK);
    EXPECT_EQ(Get("FormatType"), 1);
    EXPECT_EQ(Text(), "14:30");
}

TEST_F(PelDEditPageTest, ANumberThatDoesNotParseIsRefused)
{
    edit.Put("Value", com::Variant::FromDate(kMarch5));
    ui::ScopedModalAnswers answers;
    answers->Push(ui::ModalAnswers::Click(QMessageBox::Ok));
    Item<QLineEdit>(243)->setText("3x");
    EXPECT_NE(page->Apply(), S_OK);
    EXPECT_EQ(answers->Unanswered(), 0u);
    EXPECT_EQ(Get("Day"), 5);
    EXPECT_EQ(Value(), kMarch5);
}

} // namespace
