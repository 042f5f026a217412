// The diary record dialog on the fixture patient, offscreen, answered as a
// user would: what it shows when adding and editing, the rules between its
// fields, stepping and clamping, the checks before a record is stored and
// what reaches the store.
#include "reports/grid/src/CDiaryDataRecordDlg.h"
#include "reports/grid/src/CRptCmnDiaryData.h"
#include "reports/grid/tests/DiaryFixture.h"

#include "app/shell/tests/PelControlsRegistration.h"
#include "platform/sys/COleDateTime.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalAnswers.h"

#include <QApplication>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace VELMETAPATIENTLib;
using namespace VELORVIADATALib;
using diary_testing::DiaryFixture;
using D = CDiaryDataRecordDlg;
namespace ui = platform::ui;

namespace {

constexpr std::uint32_t kUnexpected = 0x4F2F0034;

CPelMEdit& Edit(const D& dialog, unsigned id) { return dynamic_cast<CPelMEdit&>(*dialog.Control(id)); }
CPelCombo& Combo(const D& dialog, unsigned id) { return dynamic_cast<CPelCombo&>(*dialog.Control(id)); }
CPelRadio& Radio(const D& dialog, unsigned id) { return dynamic_cast<CPelRadio&>(*dialog.Control(id)); }
CPelDEdit& DateEdit(const D& dialog, unsigned id) { return dynamic_cast<CPelDEdit&>(*dialog.Control(id)); }
int Number(platform::com::Variant value) { return SUCCEEDED(value.ChangeType(VT_I4)) ? int(value.lVal) : -1; }
std::string Text(const D& dialog, unsigned id) { return Edit(dialog, id).Get_Text(); }
bool Enabled(const D& dialog, unsigned id) { return dialog.Control(id)->ControlWidget()->isEnabled(); }

// A key on a control as the user presses it (the arrows step the masked
// edits and move the lists' selection).
void Key(const D& dialog, unsigned id, Qt::Key key)
{
    QWidget* window = dialog.Control(id)->ControlWidget();
    window->setFocus();
    QTest::keyClick(window, key);
}

// Typing into an edit: the text as the user leaves it, then the focus moves on.
void Type(const D& dialog, unsigned id, const std::string& text)
{
    dialog.Control(id)->ControlWidget()->setFocus();
    Edit(dialog, id).Set_Text(text);
    dialog.Control(D::IDC_MEAL_BLOCK)->ControlWidget()->setFocus();
    QApplication::processEvents();
}

// The dialog's focus (its window need not be the active one): in the
// control itself, where the keys are taken, not merely on its site.
bool HasFocus(const D& dialog, unsigned id)
{
    const QWidget* focus = dialog.focusWidget();
    const QWidget* control = dialog.Control(id)->ControlWidget();
    return focus && control && (focus == control || control->isAncestorOf(focus));
}

class RecordDialog : public DiaryFixture {
protected:
    void SetUp() override
    {
        shell_testing::RegisterControls();
        DiaryFixture::SetUp();
        ASSERT_TRUE(model->GetRecordset());
    }

    // Runs the dialog (index -1 adds); `act` works on it as the user would and
    // may end it. Further answers (the messages it shows) come from `then`.
    template <class Dialog = D>
    int Run(long index, const std::function<void(D&)>& act, std::vector<ui::ModalAnswers::Answer> then = {})
    {
        ui::ScopedModalAnswers answers;
        answers->Push([&act](QDialog& shown) {
            D& dialog = dynamic_cast<D&>(shown);
            act(dialog);
            if (dialog.isVisible()) dialog.done(ui::IDCANCEL);
        });
        for (auto& answer : then) answers->Push(std::move(answer));
        Dialog dialog(*model, index, nullptr, nullptr);
        const int result = dialog.DoModal();
        dialog.GetRecord(record);
        runs = answers->Runs();
        unanswered = answers->Unanswered();
        return result;
    }
    // The ids of the messages shown (the record dialog's own run left out).
    std::vector<std::uint32_t> Messages() const
    {
        std::vector<std::uint32_t> ids;
        for (std::size_t i = 1; i < runs.size(); ++i) ids.push_back(runs[i].id);
        return ids;
    }
    // The first stored record matching `match`, by index.
    long Find(const std::function<bool(const _S_DIARY_DATA&)>& match)
    {
        for (long i = 0; i < model->GetRecordCount(); ++i)
            if (match(model->ReadRecord(i))) return i;
        ADD_FAILURE() << "no such fixture record";
        return 0;
    }

    _S_DIARY_DATA record{};
    std::vector<ui::ModalAnswers::Record> runs;
    std::size_t unanswered = 0;
};

TEST_F(RecordDialog, AddingStartsFromTheDefaultRecordWithEverythingOpen)
{
    const _S_DIARY_DATA defaults = model->GetDefaultRecord();
    EXPECT_EQ(Run(-1,
                  [&](D& d) {
                      EXPECT_EQ(d.windowTitle().toStdString(), "Add Diary Record");
                      for (unsigned id : {D::IDC_DATE, D::IDC_TIME, D::IDC_BG}) EXPECT_TRUE(Enabled(d, id)) << id;
                      const COleDateTime when(defaults.dtDateTime);
                      EXPECT_EQ(Number(DateEdit(d, D::IDC_DATE).GetDay()), when.GetDay());
                      EXPECT_EQ(Number(DateEdit(d, D::IDC_TIME).GetMinute()), when.GetMinute());
                      // The empty time block first, then night and the day's blocks.
                      CPelCombo& blocks = Combo(d, D::IDC_MEAL_BLOCK);
                      ASSERT_EQ(blocks.GetCount(), 9);
                      EXPECT_EQ(blocks.GetItemData(0), 0);
                      EXPECT_EQ(blocks.GetItemData(1), 8);
                      EXPECT_EQ(blocks.GetItemData(2), 1);
                      EXPECT_EQ(Text(d, D::IDC_BG), "");
                      // No reading: no control-solution level to choose.
                      for (unsigned id = D::IDC_CONTROL_NONE; id < D::IDC_CONTROL_NONE + 4; ++id)
                          EXPECT_FALSE(Enabled(d, id)) << id;
                      EXPECT_TRUE(Radio(d, D::IDC_EXERCISE_NONE).GetChecked());
                      EXPECT_EQ(Text(d, D::IDC_HOURS), "");
                      EXPECT_FALSE(Enabled(d, D::IDC_HOURS));
                      EXPECT_EQ(Combo(d, D::IDC_EVENT1).GetSelectedText(), "(None)");
                  }),
              ui::IDCANCEL);
}

// Every label and control lies whole inside the dialog, and none covers
// another: each text is read beside the field it names.
TEST_F(RecordDialog, NoLabelOrControlCoversAnother)
{
    Run(-1, [](D& d) {
        std::vector<const QWidget*> parts;
        for (const QWidget* child : d.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!child->isHidden()) parts.push_back(child);
        ASSERT_FALSE(parts.empty());
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const QRect a = parts[i]->geometry();
            EXPECT_TRUE(d.rect().contains(a)) << parts[i]->objectName().toStdString();
            for (std::size_t j = i + 1; j < parts.size(); ++j)
                EXPECT_FALSE(a.intersects(parts[j]->geometry()))
                    << parts[i]->objectName().toStdString() << " covers " << parts[j]->objectName().toStdString();
        }
    });
}

// A new record is typed from the first key: the dialog opens with the
// keyboard in the date, so digits typed at once fill it.
TEST_F(RecordDialog, AddingTakesTheTypedDateFromTheFirstKey)
{
    int month = 0, day = 0, year = 0;
    bool inDate = false;
    Run(-1, [&](D& d) {
        d.activateWindow();
        if (!QTest::qWaitForWindowActive(&d)) return;
        inDate = HasFocus(d, D::IDC_DATE);
        if (QWidget* focus = QApplication::focusWidget()) QTest::keyClicks(focus, "03072025");
        month = Number(DateEdit(d, D::IDC_DATE).GetMonth());
        day = Number(DateEdit(d, D::IDC_DATE).GetDay());
        year = Number(DateEdit(d, D::IDC_DATE).GetYear());
    });
    EXPECT_TRUE(inDate);
    EXPECT_EQ(month, 3);
    EXPECT_EQ(day, 7);
    EXPECT_EQ(year, 2025);
}

TEST_F(RecordDialog, EditingLocksDateTimeAndReadingAndShowsTheStoredRecord)
{
    // 18:00 on the last day: 50 mg/dL, 8 units of regular insulin, 75 g.
    const long index = Find([](const _S_DIARY_DATA& r) { return r.dCarbValue == 75 && r.bGValue == 50; });
    EXPECT_EQ(Run(index,
                  [&](D& d) {
                      EXPECT_EQ(d.windowTitle().toStdString(), "Edit Diary Record");
                      for (unsigned id : {D::IDC_DATE, D::IDC_TIME, D::IDC_BG}) EXPECT_FALSE(Enabled(d, id)) << id;
                      EXPECT_EQ(Number(DateEdit(d, D::IDC_TIME).GetHour()), 18);
                      EXPECT_EQ(Text(d, D::IDC_BG), "50");
                      EXPECT_EQ(Text(d, D::IDC_DOSE1), "8.0");
                      EXPECT_TRUE(Enabled(d, D::IDC_DOSE1));
                      EXPECT_FALSE(Enabled(d, D::IDC_DOSE3)); // no insulin in the third dose
                      EXPECT_EQ(Text(d, D::IDC_CARBS), "75");
                      // Editing offers no empty time block.
                      EXPECT_EQ(Combo(d, D::IDC_MEAL_BLOCK).GetCount(), 8);
                      EXPECT_EQ(Combo(d, D::IDC_MEAL_BLOCK).GetItemData(Combo(d, D::IDC_MEAL_BLOCK).GetSelectedIndex()),
                                TMBLK_BEFORE_DINNER);
                  }),
              ui::IDCANCEL);
}

// A meter's HI and LO readings are no numbers: their texts show without a
// numeric mask.
TEST_F(RecordDialog, AMeterHighOrLowReadingShowsItsTextUnmasked)
{
    // A meter's download brings them: a reading above and one below its range.
    platform::com::ComPtr<IMeterData> meter;
    ASSERT_EQ(fixture->Patient()->QueryInterface(IMeterData::Iid, meter.ReleaseAndGetVoidAddress()), S_OK);
    _S_DIARY_DATA readings[2]{};
    readings[0].dtDateTime = platform::sys::MakeDate(2024, 12, 31, 3, 0, 0);
    readings[0].eMeterRange = MTRANGE_HIGH_RANGE;
    readings[1].dtDateTime = platform::sys::MakeDate(2024, 12, 31, 3, 30, 0);
    readings[1].eMeterRange = MTRANGE_LOW_RANGE;
    ASSERT_EQ(meter->InitMeterDownload(), S_OK);
    ASSERT_EQ(meter->PutMeterBGMeas(readings, 2), S_OK);
    std::int32_t exceeded = 0;
    ASSERT_EQ(meter->MergeMeterData(MERGE_USE_NEW_DATA, &exceeded), S_OK);
    ASSERT_TRUE(model->GetRecordset());
    for (_E_METER_RANGE range : {MTRANGE_HIGH_RANGE, MTRANGE_LOW_RANGE}) {
        const long index = Find([range](const _S_DIARY_DATA& r) { return r.eMeterRange == range; });
        Run(index, [&](D& d) {
            EXPECT_EQ(Text(d, D::IDC_BG), range == MTRANGE_HIGH_RANGE ? "HI" : "LO");
            EXPECT_EQ(Edit(d, D::IDC_BG).GetEditMask(), "");
        });
    }
    // An ordinary reading gets the mask.
    Run(Find([](const _S_DIARY_DATA& r) { return r.bGValue == 110; }),
        [&](D& d) { EXPECT_NE(Edit(d, D::IDC_BG).GetEditMask(), ""); });
}

// Shown in mmol/L and in carbohydrate units of 20 g, the stored mg/dL
// reading and (unless the user changed them) the carbohydrates come back
// exactly as stored, not as the rounded display values.
TEST_F(RecordDialog, EditingInAnotherUnitKeepsWhatTheUserDidNotChange)
{
    struct Case {
        const char* carbs; // typed into the carbohydrates, or null
        double expectedCarbs;
    };
    const Case cases[] = {{nullptr, 75}, {"4", 80}};
    diary_testing::PutBgDisplayUnit(model->GetMeasInterface().Get(), UNIT_MMOL);
    diary_testing::PutDisplayUnit(model->GetMeasInterface().Get(), PARAM_CARBOHYDRATE, UNIT_CARB_CE_20);
    const long index = Find([](const _S_DIARY_DATA& r) { return r.dCarbValue == 75 && r.bGValue == 50; });
    const _S_DIARY_DATA stored = model->ReadRecord(index);
    for (const Case& c : cases) {
        EXPECT_EQ(Run(index,
                      [&](D& d) {
                          EXPECT_EQ(Text(d, D::IDC_BG), "2.8");
                          EXPECT_NE(Text(d, D::IDC_CARBS), "75");
                          // Passing through the carbohydrates is no change.
                          Type(d, D::IDC_DOSE1, Text(d, D::IDC_DOSE1));
                          d.Control(D::IDC_CARBS)->ControlWidget()->setFocus();
                          if (c.carbs) Type(d, D::IDC_CARBS, c.carbs);
                          d.Control(D::IDC_DOSE1)->ControlWidget()->setFocus();
                          QApplication::processEvents();
                          d.OnStore();
                      }),
                  ui::IDOK)
            << (c.carbs ? c.carbs : "untouched");
        EXPECT_EQ(record.bGValue, stored.bGValue);
        EXPECT_EQ(record.dCarbValue, c.expectedCarbs);
    }
    diary_testing::PutBgDisplayUnit(model->GetMeasInterface().Get(), UNIT_MGDL);
    diary_testing::PutDisplayUnit(model->GetMeasInterface().Get(), PARAM_CARBOHYDRATE, UNIT_CARB_GRAM);
}

TEST_F(RecordDialog, ADoseWithoutInsulinIsLockedAndStoredAsZero)
{
    const long index = Find([](const _S_DIARY_DATA& r) { return r.dCarbValue == 75 && r.bGValue == 50; });
    EXPECT_EQ(Run(index,
                  [&](D& d) {
                      CPelCombo& insulin = Combo(d, D::IDC_INSULIN1);
                      // The list's first entry is "no insulin" (id 0).
                      ASSERT_EQ(insulin.GetItemData(0), 0);
                      insulin.SelectItem(1);
                      Key(d, D::IDC_INSULIN1, Qt::Key_Up);
                      EXPECT_EQ(insulin.GetItemData(insulin.GetSelectedIndex()), 0);
                      EXPECT_FALSE(Enabled(d, D::IDC_DOSE1));
                      EXPECT_EQ(Text(d, D::IDC_DOSE1), "0.0");
                      d.OnStore();
                  }),
              ui::IDOK);
    EXPECT_EQ(record.insDoses[0].eInsulin, 0);
    EXPECT_EQ(record.insDoses[0].dDose, 0.0);
}

// A dose field showing 0.0 takes the number typed into it, whether the user
// clicked into it or came by Tab from the insulin: the shown zero is
// selected and replaced (not 0.04 for a 4).
TEST_F(RecordDialog, ATypedDoseReplacesTheShownZero)
{
    for (bool click : {true, false}) {
        Run(-1, [&](D& d) {
            d.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
            Combo(d, D::IDC_INSULIN1).SelectItem(1);
            Key(d, D::IDC_INSULIN1, Qt::Key_Down);
            ASSERT_TRUE(Enabled(d, D::IDC_DOSE1));
            ASSERT_EQ(Text(d, D::IDC_DOSE1), "0.0");
            QWidget* dose = d.Control(D::IDC_DOSE1)->ControlWidget();
            if (click)
                QTest::mouseClick(dose, Qt::LeftButton, {}, QPoint(dose->width() / 2, dose->height() / 2));
            else
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ASSERT_TRUE(HasFocus(d, D::IDC_DOSE1)) << click;
            QTest::keyClick(dose, Qt::Key_4);
            EXPECT_EQ(Text(d, D::IDC_DOSE1), "4") << click;
        });
    }
}

TEST_F(RecordDialog, NoExerciseEmptiesTheDurationAndExerciseBringsItBack)
{
    // Medium exercise for 45 minutes.
    const long index = Find([](const _S_DIARY_DATA& r) { return r.nExerMinutes == 45; });
    EXPECT_EQ(Run(index,
                  [&](D& d) {
                      EXPECT_EQ(Text(d, D::IDC_HOURS), "00");
                      EXPECT_EQ(Text(d, D::IDC_MINUTES), "45");
                      Radio(d, D::IDC_EXERCISE_NONE).SetChecked(true);
                      EXPECT_EQ(Text(d, D::IDC_HOURS), "");
                      EXPECT_EQ(Text(d, D::IDC_MINUTES), "");
                      EXPECT_FALSE(Enabled(d, D::IDC_HOURS));
                      EXPECT_FALSE(Enabled(d, D::IDC_MINUTES));
                      Radio(d, D::IDC_EXERCISE_NONE + 3).SetChecked(true);
                      EXPECT_EQ(Text(d, D::IDC_HOURS), "00");
                      EXPECT_EQ(Text(d, D::IDC_MINUTES), "45");
                      EXPECT_TRUE(Enabled(d, D::IDC_MINUTES));
                      d.OnStore();
                  }),
              ui::IDOK);
    EXPECT_EQ(record.eExercise, EXERCISE_HARD);
    EXPECT_EQ(record.nExerMinutes, 45);
}

// The dialog with the exercise duration in steps of 15 minutes.
class QuarterHourDialog : public D {
public:
    QuarterHourDialog(CRptCmnDiaryData& model, long index, platform::gdi::HPALETTE palette, QWidget* parent)
        : D(model, index, palette, parent)
    {
        durationLimits_.dIncrement = 15;
    }
};

struct Step {
    unsigned id;
    std::string before; // typed first; none when empty
    Qt::Key key;
    std::string after;
};

// Types each step's text, presses its arrow key and reads the field.
void StepThrough(D& d, const std::vector<Step>& steps)
{
    for (const Step& s : steps) {
        if (!s.before.empty()) Type(d, s.id, s.before);
        Key(d, s.id, s.key);
        EXPECT_EQ(Text(d, s.id), s.after) << s.id << " from " << s.before;
    }
}

// The spin buttons (the arrow keys) step each field by its increment within
// its limits; minutes off the step go down to it first, typed or stored.
TEST_F(RecordDialog, StepsStayWithinTheLimits)
{
    const _S_MEAS_DISPLAY_PARAM bg = model->GetMeasDisplayParameters(PARAM_BG);
    const _S_ITEM_DISPLAY_PARAM dose = model->GetItemDisplayParameters(ITEM_INSULIN_DOSE);
    const _S_ITEM_DISPLAY_PARAM duration = model->GetItemDisplayParameters(ITEM_EXER_DURATION);
    ASSERT_EQ(duration.dMaxLimit, 720); // 12 hours
    ASSERT_EQ(duration.dIncrement, 5);
    const std::string bgMax = model->FormatBGValue(bg.dMaxLimit, MTRANGE_IN_RANGE, false);
    const std::string doseMax = model->FormatDose(dose.dMaxLimit);
    // A stored exercise of 3 hours 20 minutes.
    _S_DIARY_DATA exercise = model->GetDefaultRecord();
    exercise.dtDateTime = platform::sys::MakeDate(2024, 12, 31, 7, 0, 0);
    exercise.eExercise = EXERCISE_EASY;
    exercise.nExerMinutes = 200;
    model->AddRecord(exercise, MERGE_UNKNOWN);
    ASSERT_TRUE(model->GetRecordset());
    const long stored = model->GetRecordIndex(exercise.dtDateTime);
    for (Qt::Key key : {Qt::Key_Up, Qt::Key_Down}) {
        Run<QuarterHourDialog>(stored, [&](D& d) {
            EXPECT_EQ(Text(d, D::IDC_MINUTES), "20");
            Key(d, D::IDC_MINUTES, key);
            EXPECT_EQ(Text(d, D::IDC_MINUTES), key == Qt::Key_Up ? "30" : "15");
        });
    }
    Run<QuarterHourDialog>(stored, [&](D& d) {
        StepThrough(d, {
                           {D::IDC_MINUTES, "", Qt::Key_Down, "15"},
                           {D::IDC_MINUTES, "", Qt::Key_Down, "00"},
                           {D::IDC_MINUTES, "", Qt::Key_Down, "00"},
                           {D::IDC_MINUTES, "45", Qt::Key_Up, "45"}, // the hour's last step
                           {D::IDC_MINUTES, "50", Qt::Key_Down, "30"}, // typed 50 is taken down to 45 first
                           {D::IDC_HOURS, "00", Qt::Key_Down, "00"},
                           {D::IDC_HOURS, "01", Qt::Key_Up, "02"},
                           {D::IDC_BG, bgMax, Qt::Key_Up, bgMax},
                           {D::IDC_BG, "5", Qt::Key_Down, "4"},
                           {D::IDC_CARBS, "0", Qt::Key_Down, "0"},
                           {D::IDC_CARBS, "254", Qt::Key_Up, "255"},
                           {D::IDC_CARBS, "255", Qt::Key_Up, "255"},
                       });
        // Hours at the limit: the minutes take the rest of the maximum and lock.
        Type(d, D::IDC_HOURS, "11");
        Type(d, D::IDC_MINUTES, "30");
        Key(d, D::IDC_HOURS, Qt::Key_Up);
        EXPECT_EQ(Text(d, D::IDC_HOURS), "12");
        EXPECT_EQ(Text(d, D::IDC_MINUTES), "00");
        EXPECT_FALSE(Enabled(d, D::IDC_MINUTES));
        Key(d, D::IDC_HOURS, Qt::Key_Up);
        EXPECT_EQ(Text(d, D::IDC_HOURS), "12");
        Key(d, D::IDC_HOURS, Qt::Key_Down);
        EXPECT_EQ(Text(d, D::IDC_HOURS), "11");
        EXPECT_TRUE(Enabled(d, D::IDC_MINUTES));
        // Typed hours past the limit are taken down to it.
        Type(d, D::IDC_HOURS, "99");
        EXPECT_EQ(Text(d, D::IDC_HOURS), "12");
        EXPECT_EQ(Text(d, D::IDC_MINUTES), "00");
        d.OnStore();
    });
    EXPECT_EQ(record.nExerMinutes, 720);
    // The store's own steps of 5 minutes; a dose at its limit.
    Run(stored, [&](D& d) {
        StepThrough(d, {
                           {D::IDC_MINUTES, "22", Qt::Key_Up, "25"}, // typed 22 is taken down to 20 first
                           {D::IDC_MINUTES, "55", Qt::Key_Up, "55"},
                       });
        CPelCombo& insulin = Combo(d, D::IDC_INSULIN1);
        insulin.SelectItem(0);
        Key(d, D::IDC_INSULIN1, Qt::Key_Down);
        StepThrough(d, {{D::IDC_DOSE1, doseMax, Qt::Key_Up, doseMax}, {D::IDC_DOSE1, "", Qt::Key_Down, "127.8"}});
    });
}

// Dates and times that are none: the message names the field, which takes
// the focus; nothing closes.
TEST_F(RecordDialog, AnInvalidDateOrTimeIsNamedAndKeepsTheDialogOpen)
{
    struct Case {
        const char* name;
        int year, month, day, hour, minute;
        std::vector<std::uint32_t> messages;
        unsigned focus; // 0: stored
    };
    const Case cases[] = {
        {"30February", 2024, 2, 30, 12, 0, {D::MSG_DATE_INVALID}, D::IDC_DATE},
        {"29FebruaryOfACommonYear", 2025, 2, 29, 12, 0, {D::MSG_DATE_INVALID}, D::IDC_DATE},
        {"Hour24", 2024, 3, 1, 24, 0, {D::MSG_TIME_INVALID}, D::IDC_TIME},
        {"Minute60", 2024, 3, 1, 23, 60, {D::MSG_TIME_INVALID}, D::IDC_TIME},
        {"BeforeTheDiaryBegins", 1799, 12, 31, 23, 59, {D::MSG_DATE_INVALID}, D::IDC_DATE},
        {"29FebruaryOfALeapYearAtMidnight", 2024, 2, 29, 0, 0, {}, 0},
        {"TheLastMinuteOfTheYear", 2024, 12, 31, 23, 59, {}, 0},
    };
    for (const Case& c : cases) {
        bool focused = false;
        EXPECT_EQ(Run(-1,
                      [&](D& d) {
                          CPelDEdit& date = DateEdit(d, D::IDC_DATE);
                          CPelDEdit& time = DateEdit(d, D::IDC_TIME);
                          date.SetYear(platform::com::Variant(LONG(c.year)));
                          date.SetMonth(platform::com::Variant(LONG(c.month)));
                          date.SetDay(platform::com::Variant(LONG(c.day)));
                          time.SetHour(platform::com::Variant(LONG(c.hour)));
                          time.SetMinute(platform::com::Variant(LONG(c.minute)));
                          Type(d, D::IDC_BG, "120");
                          d.OnStore();
                          focused = c.focus == 0 || HasFocus(d, c.focus);
                      },
                      {ui::ModalAnswers::EndWith(3)}),
                  c.focus == 0 ? ui::IDOK : ui::IDCANCEL)
            << c.name;
        EXPECT_EQ(Messages(), c.messages) << c.name;
        EXPECT_TRUE(focused) << c.name;
        if (c.focus == 0) {
            EXPECT_EQ(record.dtDateTime, platform::sys::MakeDate(c.year, c.month, c.day, c.hour, c.minute, 0)) << c.name;
        }
    }
}

// A record the store moved to a later second of its minute (a second
// reading in the same minute) is edited at its own date and time.
TEST_F(RecordDialog, EditingARecordOnALaterSecondKeepsItsTime)
{
    _S_DIARY_DATA first = model->GetDefaultRecord();
    first.dtDateTime = platform::sys::MakeDate(2024, 12, 31, 5, 7, 0);
    first.bGValue = 100;
    _S_DIARY_DATA second = first;
    second.bGValue = 250;
    model->AddRecord(first, MERGE_UNKNOWN);
    model->AddRecord(second, MERGE_UNKNOWN);
    ASSERT_TRUE(model->GetRecordset());
    const long index = Find([](const _S_DIARY_DATA& r) { return r.bGValue == 250; });
    const _S_DIARY_DATA stored = model->ReadRecord(index);
    ASSERT_NE(stored.dtDateTime, first.dtDateTime); // a later second
    for (int pass = 0; pass < 2; ++pass) {
        const char* carbs = pass == 0 ? "12" : "34";
        ASSERT_EQ(Run(model->GetRecordIndex(stored.dtDateTime),
                      [&](D& d) {
                          Type(d, D::IDC_CARBS, carbs);
                          d.OnStore();
                      }),
                  ui::IDOK);
        EXPECT_EQ(record.dtDateTime, stored.dtDateTime);
        ASSERT_NO_THROW(model->UpdateRecord(model->GetRecordIndex(stored.dtDateTime), record));
        ASSERT_TRUE(model->GetRecordset());
        EXPECT_EQ(model->ReadRecord(model->GetRecordIndex(stored.dtDateTime)).dCarbValue, std::atof(carbs));
    }
}

// The store's refusal, one message for the first field that explains it
// (the fourth dose has no field, so the carbohydrates are checked after it),
// and the general message only when no field did.
TEST_F(RecordDialog, ARefusedRecordNamesTheFirstFieldOutOfRange)
{
    const _S_MEAS_DISPLAY_PARAM bg = model->GetMeasDisplayParameters(PARAM_BG);
    const auto pair = [this](double low, double high, std::int16_t precision) {
        return std::vector<std::string>{model->FormatNumber(low, precision), model->FormatNumber(high, precision)};
    };
    struct Case {
        const char* name;
        std::function<void(_S_DIARY_DATA_VALIDATION&)> refuse;
        std::vector<std::uint32_t> messages;
        unsigned focus; // 0: none
    };
    const Case cases[] = {
        {"BloodGlucoseFirst",
         [](auto& v) {
             v.bGValue = DATA_ABOVE_LIMIT;
             v.dCarbValue = DATA_BELOW_LIMIT;
         },
         {D::MSG_BG_VALUE_OUT_OF_RANGE},
         D::IDC_BG},
        {"SecondDose", [](auto& v) { v.insDoses[1].dDose = DATA_BELOW_LIMIT; }, {D::MSG_VALUE_OUT_OF_RANGE}, D::IDC_DOSE2},
        {"FourthDoseThenCarbohydrates",
         [](auto& v) {
             v.insDoses[3].dDose = DATA_ABOVE_LIMIT;
             v.dCarbValue = DATA_ABOVE_LIMIT;
         },
         {D::MSG_VALUE_OUT_OF_RANGE, D::MSG_VALUE_OUT_OF_RANGE},
         D::IDC_CARBS},
        {"FourthDoseAlone", [](auto& v) { v.insDoses[3].dDose = DATA_ABOVE_LIMIT; }, {D::MSG_VALUE_OUT_OF_RANGE}, 0},
        {"NoFieldExplainsIt", [](auto& v) { v.eMealTag = DATA_INVALID_VALUE; }, {kUnexpected}, 0},
    };
    for (const Case& c : cases) {
        _S_DIARY_DATA_VALIDATION validation{};
        c.refuse(validation);
        bool focused = false;
        Run(-1,
            [&](D& d) {
                d.ShowValidation(validation);
                focused = c.focus == 0 || HasFocus(d, c.focus);
            },
            {ui::ModalAnswers::EndWith(3), ui::ModalAnswers::EndWith(3)});
        EXPECT_EQ(Messages(), c.messages) << c.name;
        EXPECT_TRUE(focused) << c.name;
        if (std::string(c.name) == "BloodGlucoseFirst") {
            std::vector<std::string> inserts = pair(bg.dMinLimit, bg.dMaxLimit, bg.nPrecision);
            inserts.push_back("mg/dL");
            EXPECT_EQ(runs.at(1).inserts, inserts);
        }
        if (std::string(c.name) == "NoFieldExplainsIt") {
            EXPECT_EQ(runs.at(1).type, 0x20004u);
        }
    }
}

// What the store is left with: an accepted add adds exactly its record, a
// refused one, a cancel and an invalid date add nothing.
TEST_F(RecordDialog, OnlyAnAcceptedRecordIsReturnedForStoring)
{
    const _S_MEAS_DISPLAY_PARAM bg = model->GetMeasDisplayParameters(PARAM_BG);
    const _S_MEAS_DISPLAY_PARAM carbs = model->GetMeasDisplayParameters(PARAM_CARBOHYDRATE);
    const _S_ITEM_DISPLAY_PARAM dose = model->GetItemDisplayParameters(ITEM_INSULIN_DOSE);
    const auto text = [this](double value, std::int16_t precision) { return model->FormatNumber(value, precision); };
    struct Case {
        const char* name;
        std::string bg, carbs, dose;
        int result;
        std::vector<std::uint32_t> messages;
    };
    const Case cases[] = {
        {"AtEveryUpperLimit", text(bg.dMaxLimit, 0), text(carbs.dMaxLimit, 0), text(dose.dMaxLimit, 1), ui::IDOK, {}},
        {"AtEveryLowerLimit", text(bg.dMinLimit, 0), text(carbs.dMinLimit, 0), text(dose.dMinLimit, 1), ui::IDOK, {}},
        {"CarbohydratesPastTheirLimit", "100", "256", "1", ui::IDCANCEL, {D::MSG_VALUE_OUT_OF_RANGE}},
        {"DosePastItsLimit", "100", "10", "128", ui::IDCANCEL, {D::MSG_VALUE_OUT_OF_RANGE}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(-1,
                      [&](D& d) {
                          Type(d, D::IDC_BG, c.bg);
                          Type(d, D::IDC_CARBS, c.carbs);
                          CPelCombo& insulin = Combo(d, D::IDC_INSULIN1);
                          insulin.SelectItem(0);
                          Key(d, D::IDC_INSULIN1, Qt::Key_Down);
                          Type(d, D::IDC_DOSE1, c.dose);
                          d.OnStore();
                      },
                      {ui::ModalAnswers::EndWith(3)}),
                  c.result)
            << c.name;
        EXPECT_EQ(Messages(), c.messages) << c.name;
        EXPECT_EQ(unanswered, 0u) << c.name;
        if (c.result == ui::IDOK) {
            EXPECT_EQ(record.bGValue, model->ParseNumber(c.bg)) << c.name;
        }
    }
}

} // namespace
