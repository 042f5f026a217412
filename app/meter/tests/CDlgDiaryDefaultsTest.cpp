// The meter set-up's diary defaults page on the patient and system stores:
// steps through the spin buttons, the duration rules, leaving a block with
// refused values, the patient's insulins, carbohydrates in another unit,
// the validation report over chosen store answers, the send and the store
// into another patient object.
#include "PatientInsulinsStub.h"
#include "RecordingSetup.h"
#include "SetupPageFixture.h"

#include "app/meter/CDlgDiaryDefaults.h"
#include "data/common/MptErrors.h"
#include "platform/com/ComObject.h"
#include "testing/FreshProcess.h"
#include "testing/ScopedEnv.h"

#include <QApplication>

namespace {

using namespace meter_testing;
using D = CDlgDiaryDefaults;
using VELMETAPATIENTLib::_S_REGIMEN;
using VELMETAPATIENTLib::_S_REGIMEN_VALIDATION;
using VELORVIADATALib::_E_VALIDATION;

// The page with an exercise duration of at most 240 minutes in steps of 15.
class ShortDurationPage : public D {
public:
    explicit ShortDurationPage(S_APP_CONTEXT* context) : D(context)
    {
        // 240 minutes is exactly four hours, so at 04 the only minutes that fit are 00: 04:15
        // would already be 255. Steps of 15 leave 00, 15, 30 and 45 below that. The first test's
        // table of steps rests on both numbers.
        m_durationParam.dMaxLimit = 240;
        m_durationParam.dIncrement = 15;
    }
};

// Helpers that read or change a patient's store directly, and others that drive the page's
// controls by key and focus. The tests change the store before they call Show, so the page opens
// on the prepared values.
class DiaryPage : public SetupPageFixture {
protected:
    // Twelve-gram units typed on an Italian desktop, stored as grams.
    void EnterItalianCarbohydrates();
    // Works on whichever patient object is passed, so the same helper reads the open patient, a
    // reopened one or a separate copy. The returned pointer holds its own reference.
    platform::com::ComPtr<VELMETAPATIENTLib::IRegimen> Regimen(IUnknown* patient)
    {
        platform::com::ComPtr<VELMETAPATIENTLib::IRegimen> regimen;
        EXPECT_EQ(patient->QueryInterface(VELMETAPATIENTLib::IRegimen::Iid, regimen.ReleaseAndGetVoidAddress()), S_OK);
        return regimen;
    }
    // The store allocates the array and the caller must free it, so the entries are copied into a
    // vector first. Tests index the result by block number less one: [7] is block 8.
    std::vector<_S_REGIMEN> Stored(IUnknown* patient)
    {
        _S_REGIMEN* entries = nullptr;
        std::int16_t n = 0;
        EXPECT_EQ(Regimen(patient)->GetAllRegimenDefaults(&entries, &n), S_OK);
        std::vector<_S_REGIMEN> list(entries, entries + n);
        CoTaskMemFree(entries);
        return list;
    }
    // Gives the open patient's entry of `block` through `change` and saves.
    void ChangeStored(int block, const std::function<void(_S_REGIMEN&)>& change)
    {
        // The whole list is read, altered and put back, because the put takes the defaults of the
        // blocks together. The save then carries the change to the database, where a reopened
        // patient finds it. A failed ASSERT here leaves only this helper; the calling test runs
        // on.
        std::vector<_S_REGIMEN> list = Stored(env.patient.Get());
        for (_S_REGIMEN& entry : list)
            if (entry.eTimeBlock == block) change(entry);
        ASSERT_EQ(Regimen(env.patient.Get())->PutAllRegimenDefaults(list.data(), std::int16_t(list.size())), S_OK);
        ASSERT_EQ(env.patient->Save(), S_OK);
    }
    // The patient's three insulins (INSULIN_NONE leaves a slot unused).
    void Insulins(VELORVIADATALib::_E_INSULIN a, VELORVIADATALib::_E_INSULIN b, VELORVIADATALib::_E_INSULIN c)
    {
        platform::com::ComPtr<VELMETAPATIENTLib::IPatientInsulins> insulins;
        ASSERT_EQ(env.patient.As(insulins), S_OK);
        // Slots are numbered from 1 and go with the dose edits of the same number: INSULIN_NONE as
        // `b` is what leaves IDC_DOSE2 empty and disabled in the test of the unused slot.
        VELMETAPATIENTLib::_S_PATIENT_INSULIN held[3] = {{1, a, nullptr}, {2, b, nullptr}, {3, c, nullptr}};
        ASSERT_EQ(insulins->PutInsulinsInfo(1, held, 3), S_OK);
        ASSERT_EQ(env.patient->Save(), S_OK);
    }
    static void Spin(const QWidget& page, int id, Qt::Key key)
    {
        // The key goes to the control's inner window, not to the site widget around it, and the
        // focus is set there first as it would be for a user.
        QWidget* window = Site(page, id)->ControlWidget();
        window->setFocus();
        QTest::keyClick(window, key);
    }
    // Gives the edit the focus and takes it away again, so that the page sees the edit being left.
    // `id` must not be IDC_CARBS, since the focus would then not move at all. The sheet has to be
    // the active window beforehand.
    static void FocusOff(QWidget& page, int id)
    {
        Site(page, id)->ControlWidget()->setFocus();
        Site(page, D::IDC_CARBS)->ControlWidget()->setFocus();
        QApplication::processEvents();
    }
    static bool Focused(const QWidget& page, int id)
    {
        // The focus may rest on the site itself or on a widget inside it, and both count. With no
        // focus widget in the application the answer is false.
        const QWidget* focus = QApplication::focusWidget();
        return focus && (focus == Site(page, id) || Site(page, id)->isAncestorOf(focus));
    }
};

TEST_F(DiaryPage, DurationStepsAndRulesAtAMaximumOfFourHours)
{
    // 200 minutes show as 03:20. The 20 is deliberately no multiple of 15, so the first step up
    // shows whether the page goes to the next multiple, 30, or merely adds 15 and lands on 35.
    ChangeStored(8, [](_S_REGIMEN& e) {
        e.eExerciseType = VELMETAPATIENTLib::_E_EXERCISE(1);
        e.nExerciseDuration = 180 + 20;
    });
    D& page = Show(std::make_unique<ShortDurationPage>(&context));
    EXPECT_EQ(page.CurrentTimeBlock(), 8);
    EXPECT_EQ(Text(page, D::IDC_HOURS), "03");
    EXPECT_EQ(Text(page, D::IDC_MINUTES), "20");
    struct Step {
        int edit;
        Qt::Key key;
        const char* hours;
        const char* minutes;
        bool minutesEnabled;
    };
    // Each step starts from what the one before it left, so the order matters. Going from 03:30 up
    // to 04 drops the 30 minutes, as 270 would pass the maximum of 240, and coming back down gives
    // 03:00, not 03:30.
    const Step steps[] = {
        {D::IDC_MINUTES, Qt::Key_Up, "03", "30", true}, // a typed 20 steps up to 30
        {D::IDC_MINUTES, Qt::Key_Up, "03", "45", true},
        {D::IDC_MINUTES, Qt::Key_Up, "03", "45", true}, // and stops at 45
        {D::IDC_MINUTES, Qt::Key_Down, "03", "30", true},
        {D::IDC_HOURS, Qt::Key_Up, "04", "00", false}, // at the maximum: 00 and greyed
        {D::IDC_HOURS, Qt::Key_Up, "04", "00", false},
        {D::IDC_HOURS, Qt::Key_Down, "03", "00", true},
    };
    for (const Step& s : steps) {
        Spin(page, s.edit, s.key);
        // The idle pass is run by hand here, so that the texts and the enabled state are up to
        // date before they are read.
        page.OnIdle();
        EXPECT_EQ(Text(page, D::IDC_HOURS), s.hours);
        EXPECT_EQ(Text(page, D::IDC_MINUTES), s.minutes);
        EXPECT_EQ(Enabled(page, D::IDC_MINUTES), s.minutesEnabled);
    }
    SetText(page, D::IDC_MINUTES, "20");
    // Downwards a typed 20 also goes to the nearest multiple, 15, and not to 20 - 15 = 5.
    Spin(page, D::IDC_MINUTES, Qt::Key_Down);
    EXPECT_EQ(Text(page, D::IDC_MINUTES), "15");

    // Greyed at the maximum: the minutes paint otherwise than when enabled.
    Spin(page, D::IDC_HOURS, Qt::Key_Up);
    page.OnIdle();
    const QImage greyed = Site(page, D::IDC_MINUTES)->grab().toImage();
    // Only the enabled state is changed between the two pictures; the text stays 00. A difference
    // between them therefore comes from the greying alone.
    meter_dialogs::Enable(Site(page, D::IDC_MINUTES), true);
    EXPECT_NE(Site(page, D::IDC_MINUTES)->grab().toImage(), greyed);
}

// 95 minutes show as 01:35. Choosing no exercise empties both edits, so the value that returns
// with another type must have been kept by the page and not read from the edits. It returns for
// types other than the stored one too.
TEST_F(DiaryPage, ExerciseNoneEmptiesTheDurationAndAnotherTypeRestoresIt)
{
    ChangeStored(8, [](_S_REGIMEN& e) {
        e.eExerciseType = VELMETAPATIENTLib::_E_EXERCISE(2);
        e.nExerciseDuration = 95;
    });
    D& page = Show(std::make_unique<D>(&context));
    struct Step {
        int radio;
        const char* hours;
        const char* minutes;
        bool enabled;
    };
    for (const Step& s : {Step{D::IDC_EXERCISE_NONE, "", "", false}, Step{D::IDC_EXERCISE_HARD, "01", "35", true},
                          Step{D::IDC_EXERCISE_NONE, "", "", false}, Step{D::IDC_EXERCISE_EASY, "01", "35", true}}) {
        Click(page, s.radio);
        page.OnIdle();
        EXPECT_EQ(Text(page, D::IDC_HOURS), s.hours) << s.radio;
        EXPECT_EQ(Text(page, D::IDC_MINUTES), s.minutes) << s.radio;
        EXPECT_EQ(Enabled(page, D::IDC_HOURS), s.enabled) << s.radio;
        EXPECT_EQ(Enabled(page, D::IDC_MINUTES), s.enabled) << s.radio;
    }
}

TEST_F(DiaryPage, CarbohydrateAndDoseStepsClampAtTheirLimits)
{
    // The first slot needs an insulin, because a slot without one has its dose edit disabled and
    // could not be stepped.
    Insulins(VELORVIADATALib::INSULIN_REGULAR, VELORVIADATALib::INSULIN_NONE, VELORVIADATALib::INSULIN_NONE);
    // Both values start one step below their limits: 254 + 1 = 255 and 127.8 + 0.1 = 127.9. The
    // second step up in the table must then change nothing, and the step down must leave from the
    // limit itself.
    ChangeStored(8, [](_S_REGIMEN& e) {
        e.gCarbohydrates = 254;
        e.dIns1Dose = 127.8;
    });
    D& page = Show(std::make_unique<D>(&context));
    struct Step {
        int edit;
        Qt::Key key;
        const char* text;
    };
    const Step steps[] = {
        {D::IDC_CARBS, Qt::Key_Up, "255"},   {D::IDC_CARBS, Qt::Key_Up, "255"},
        {D::IDC_CARBS, Qt::Key_Down, "254"}, {D::IDC_DOSE1, Qt::Key_Up, "127.9"},
        {D::IDC_DOSE1, Qt::Key_Up, "127.9"}, {D::IDC_DOSE1, Qt::Key_Down, "127.8"},
    };
    for (const Step& s : steps) {
        Spin(page, s.edit, s.key);
        EXPECT_EQ(Text(page, s.edit), s.text) << s.edit;
    }
    SetText(page, D::IDC_CARBS, "0");
    Spin(page, D::IDC_CARBS, Qt::Key_Down);
    EXPECT_EQ(Text(page, D::IDC_CARBS), "0");
    // Leaving a dose edit writes the dose as a dose text.
    sheet->activateWindow();
    // Qt gives the keyboard focus only to widgets of the active window. Without this wait FocusOff
    // might run too early, and the dose text would stay as typed.
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet.get()));
    SetText(page, D::IDC_DOSE1, "4");
    FocusOff(page, D::IDC_DOSE1);
    EXPECT_EQ(Text(page, D::IDC_DOSE1), "4.0");
}

// A refused value must hold the page where it is: block 8 stays current, its radio is checked
// again and the focus returns to the carbohydrates. Once the value is valid, the same click goes
// through and the amount reaches the store.
TEST_F(DiaryPage, LeavingABlockWithCarbohydratesOutOfRangeKeepsIt)
{
    sheet = nullptr;
    D& page = Show(std::make_unique<D>(&context));
    sheet->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet.get()));
    // 300 g is beyond the store's limit; 99999 g beyond the entry's 16-bit field.
    for (const char* text : {"300", "99999"}) {
        SCOPED_TRACE(text);
        Site(page, D::IDC_CARBS)->Driver().Put(PelControlsLib::PelMEditDisp::EditMask, platform::com::Variant(""));
        SetText(page, D::IDC_CARBS, text);
        const std::size_t runs = answers->Runs().size();
        // The answer has to be queued before the click, because the message is modal and runs
        // inside it. The count taken just before shows that exactly one message came up.
        answers->Push(ModalAnswers::EndWith(kContinue));
        Click(page, D::kBlockRadios[0]);
        ASSERT_EQ(answers->Runs().size(), runs + 1);
        EXPECT_EQ(answers->Runs().back().id, D::MSG_VALUE_OUT_OF_RANGE);
        EXPECT_EQ(answers->Runs().back().inserts, (std::vector<std::string>{"0", "255", "g"}));
        EXPECT_EQ(page.CurrentTimeBlock(), 8);
        EXPECT_TRUE(Checked(page, D::kBlockRadios[7]));
        EXPECT_FALSE(Checked(page, D::kBlockRadios[0]));
        EXPECT_TRUE(Focused(page, D::IDC_CARBS));
        // Never cut into another amount.
        EXPECT_NE(page.Regimen()[7].gCarbohydrates, std::int16_t(99999 & 0xFFFF));
    }
    SetText(page, D::IDC_CARBS, "40");
    Click(page, D::kBlockRadios[0]);
    EXPECT_EQ(page.CurrentTimeBlock(), 1);
    // SaveToPatient moves the page's values into the patient object and Save writes that object
    // out. Reading through a reopened patient shows that both steps took effect.
    ASSERT_TRUE(page.SaveToPatient());
    ASSERT_EQ(env.patient->Save(), S_OK);
    EXPECT_EQ(Stored(Reopened().Get())[7].gCarbohydrates, 40);
}

// The second slot has no insulin, so its dose of 6 is not shown, and the fourth dose has no edit
// to show it. Both must survive an edit of the first dose and a save, which fails if the page
// rebuilds an entry from its visible edits alone.
TEST_F(DiaryPage, AnUnusedInsulinSlotIsEmptyAndDisabledAndItsDoseKept)
{
    Insulins(VELORVIADATALib::INSULIN_REGULAR, VELORVIADATALib::INSULIN_NONE, VELORVIADATALib::INSULIN_NPH);
    ChangeStored(8, [](_S_REGIMEN& e) {
        e.dIns1Dose = 4;
        e.dIns2Dose = 6;
        e.dIns3Dose = 8;
        e.dIns4Dose = 2.5;
    });
    D& page = Show(std::make_unique<D>(&context));
    EXPECT_FALSE(Enabled(page, D::IDC_DOSE2));
    EXPECT_FALSE(Enabled(page, D::IDC_INSULIN2_LABEL));
    EXPECT_EQ(Text(page, D::IDC_DOSE2), "");
    EXPECT_TRUE(Enabled(page, D::IDC_DOSE1));
    EXPECT_EQ(Text(page, D::IDC_DOSE1), "4.0");
    EXPECT_EQ(Text(page, D::IDC_DOSE3), "8.0");
    SetText(page, D::IDC_DOSE1, "5.5");
    ASSERT_EQ(page.Validate(), S_OK);
    ASSERT_TRUE(page.SaveToPatient());
    ASSERT_EQ(env.patient->Save(), S_OK);
    const _S_REGIMEN night = Stored(Reopened().Get())[7];
    EXPECT_DOUBLE_EQ(night.dIns1Dose, 5.5);
    EXPECT_DOUBLE_EQ(night.dIns2Dose, 6);
    EXPECT_DOUBLE_EQ(night.dIns4Dose, 2.5);

    // The send carries the fourth dose as loaded and the patient's block start times.
    page.PrepareSend();
    auto meter = NewRecordingSetup();
    page.SendToMeter(meter.Get());
    ASSERT_EQ(meter->regimen.size(), 8u);
    EXPECT_DOUBLE_EQ(meter->regimen[7].dIns4Dose, 2.5);
    EXPECT_DOUBLE_EQ(meter->regimen[7].dIns1Dose, 5.5);
    platform::com::ComPtr<VELMETAPATIENTLib::ITimeBlocks> blocks;
    ASSERT_EQ(env.patient.As(blocks), S_OK);
    VELMETAPATIENTLib::_S_TIME_BLOCK* records = nullptr;
    std::int16_t n = 0;
    ASSERT_EQ(blocks->GetTimeBlocks(&records, &n), S_OK);
    // The count is asserted before the loop, so a meter that received fewer blocks ends the test
    // here and is not indexed past its end.
    ASSERT_EQ(meter->timeBlocks.size(), std::size_t(n));
    for (std::int16_t i = 0; i < n; ++i) {
        EXPECT_EQ(meter->timeBlocks[std::size_t(i)].eTimeBlk, records[i].eTimeBlk);
        EXPECT_DOUBLE_EQ(meter->timeBlocks[std::size_t(i)].dtStartTime, records[i].dtStartTime);
    }
    CoTaskMemFree(records);
}

// Italian is the language of the whole process, as for the program: the
// modules keep the first language they are given.
TEST_F(DiaryPage, CarbohydratesInTwelveGramUnitsAreStoredAsGrams)
{
    beacon::testing::InFreshProcess([this] { EnterItalianCarbohydrates(); });
}

void DiaryPage::EnterItalianCarbohydrates()
{
    // The locale and the language id (1040 is Italian) are both set before the page is made from
    // the context, so that it starts with Italian units.
    beacon::testing::ScopedEnv locale("LC_ALL", "it_IT.UTF-8");
    context.lcid = 1040;
    D& page = Show(std::make_unique<D>(&context));
    struct Case {
        const char* text;
        std::int16_t grams;
    };
    // One unit is 12 g: 2 gives 24 and 21 gives 252. The store's limit of 255 g is no whole number
    // of units, so 21 is the largest that fits, and the refusal below names 21 and not 255.
    for (const Case& c : {Case{"2", 24}, Case{"21", 252}, Case{"0", 0}}) {
        SetText(page, D::IDC_CARBS, c.text);
        ASSERT_EQ(page.Validate(), S_OK) << c.text;
        EXPECT_EQ(page.Regimen()[7].gCarbohydrates, c.grams) << c.text;
    }
    // 22 units are 264 g: refused with the limits in the display unit.
    SetText(page, D::IDC_CARBS, "22");
    answers->Push(ModalAnswers::EndWith(kContinue));
    EXPECT_EQ(page.Validate(), E_FAIL);
    ASSERT_FALSE(answers->Runs().empty());
    EXPECT_EQ(answers->Runs().back().id, D::MSG_VALUE_OUT_OF_RANGE);
    EXPECT_EQ(answers->Runs().back().inserts,
              (std::vector<std::string>{"0", "21", meter_dialogs::Caption(Site(page, D::IDC_CARB_UNIT))}));
}

TEST_F(DiaryPage, StoreIntoAnotherPatientCarriesThePagesValuesOnly)
{
    D& page = Show(std::make_unique<D>(&context));
    SetText(page, D::IDC_CARBS, "60");
    Click(page, D::IDC_EXERCISE_MEDIUM);
    page.OnIdle();
    SetText(page, D::IDC_HOURS, "01");
    SetText(page, D::IDC_MINUTES, "30");
    ASSERT_EQ(page.Validate(), S_OK);
    auto printed = NewPatient();
    // The values go into a separate patient, where 01:30 arrives as 90 minutes. The open patient
    // is neither written nor saved, so its reopened entry must still hold zeros.
    page.CopyToPatient(platform::com::ComPtr<IUnknown>(printed.Get()));
    const _S_REGIMEN copy = Stored(printed.Get())[7];
    EXPECT_EQ(copy.gCarbohydrates, 60);
    EXPECT_EQ(copy.eExerciseType, 2);
    EXPECT_EQ(copy.nExerciseDuration, 90);
    const _S_REGIMEN open = Stored(Reopened().Get())[7];
    EXPECT_EQ(open.gCarbohydrates, 0);
    EXPECT_EQ(open.nExerciseDuration, 0);
}

// ---- the validation report over chosen answers of the store

// A patient whose regimen check answers what the test chose; its other
// interfaces answer as a new patient's.
class ChosenRegimen : public platform::com::ComObjectRoot,
                      public VELMETAPATIENTLib::IRegimen,
                      public VELMETAPATIENTLib::IPatientEvents,
                      public PatientInsulinsStub,
                      public VELMETAPATIENTLib::ITimeBlocks {
public:
    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        // IPatientInsulins is listed although the class gets it through PatientInsulinsStub: the
        // map names the interfaces that can be asked for, not the direct bases.
        return platform::com::InterfaceMapOf<ChosenRegimen, VELMETAPATIENTLib::IRegimen,
                                             VELMETAPATIENTLib::IPatientEvents, VELMETAPATIENTLib::IPatientInsulins,
                                             VELMETAPATIENTLib::ITimeBlocks>();
    }
    // One verdict per block, at block number less one. They start zeroed, which the page takes as
    // nothing marked; a test marks single fields before the page validates.
    std::vector<_S_REGIMEN_VALIDATION> answer = std::vector<_S_REGIMEN_VALIDATION>(8);
    // The check fails even when no field is marked, which is how the "nothing marked" case gets a
    // refusal with no field to blame.
    HRESULT result = E_MPT_INVALID_DATA;
    ChosenRegimen()
    {
        // An insulin in each of the three slots keeps the dose edits enabled, so that they can
        // take the focus when a dose is refused.
        insulins.assign(3, VELORVIADATALib::INSULIN_REGULAR);
    }

    // The array is allocated with CoTaskMemAlloc because the caller frees it, as Stored does. The
    // entries are empty but for their block numbers, 1 to 8 in order.
    HRESULT GetAllRegimenDefaults(_S_REGIMEN** out, std::int16_t* n) override
    {
        *out = static_cast<_S_REGIMEN*>(CoTaskMemAlloc(8 * sizeof(_S_REGIMEN)));
        for (int i = 0; i < 8; ++i) {
            (*out)[i] = _S_REGIMEN{};
            (*out)[i].eTimeBlock = static_cast<VELORVIADATALib::_E_TIME_BLOCK>(i + 1);
        }
        *n = 8;
        return S_OK;
    }
    HRESULT PutAllRegimenDefaults(_S_REGIMEN*, std::int16_t) override { return S_OK; }
    HRESULT ValidateRegimen(_S_REGIMEN*, _S_REGIMEN_VALIDATION* valid, std::int16_t n) override
    {
        // The page's own entries are ignored, so the verdict depends on the test alone. `n` must
        // not exceed the eight entries of `answer`.
        std::copy(answer.begin(), answer.begin() + n, valid);
        return result;
    }
    // No criteria are given here, so the limits shown in the report, such as 0 to 255, do not come
    // from this object's regimen criteria.
    HRESULT GetValidationCriteria(VELMETAPATIENTLib::_S_REGIMEN_CRITERIA*) override { return E_NOTIMPL; }
    HRESULT GetEvents(VELORVIADATALib::_E_EVENT** out, std::int16_t* n) override
    {
        *out = nullptr;
        *n = 0;
        return S_OK;
    }
    HRESULT PutEvents(VELORVIADATALib::_E_EVENT*, std::int16_t) override { return E_NOTIMPL; }
    HRESULT ValidateEvents(VELORVIADATALib::_E_EVENT*, _E_VALIDATION*, std::int16_t) override { return E_NOTIMPL; }
    HRESULT GetValidationCriteria(VELMETAPATIENTLib::_S_EVENT_CRITERIA*) override { return E_NOTIMPL; }
    HRESULT GetTimeBlocks(VELMETAPATIENTLib::_S_TIME_BLOCK**, std::int16_t*) override { return E_NOTIMPL; }
    HRESULT PutTimeBlocks(VELMETAPATIENTLib::_S_TIME_BLOCK*, std::int16_t) override { return E_NOTIMPL; }
    HRESULT ValidateTimeBlocks(VELMETAPATIENTLib::_S_TIME_BLOCK*, VELMETAPATIENTLib::_S_TIME_BLOCK_VALIDATION*,
                               std::int16_t) override
    {
        return E_NOTIMPL;
    }
    HRESULT GetValidationCriteria(VELMETAPATIENTLib::_S_TIME_BLOCK_CRITERIA*) override { return E_NOTIMPL; }
};

TEST_F(DiaryPage, TheReportTellsTheFirstRefusedFieldAndLogsTheUnexpected)
{
    constexpr auto Above = VELORVIADATALib::DATA_ABOVE_LIMIT;
    // A verdict other than the above-limit one, which the page logs as unexpected and does not
    // report as a range.
    constexpr auto Odd = _E_VALIDATION(3);
    const std::string insulin =
        "An unexpected error occurred in an insulin field.  Please make sure these fields contain valid values.";
    const std::string carbs = "An unexpected error occurred with the Carbohydrates field.  Please make sure this field "
                              "is properly specified.";
    const std::string type = "An unexpected error occurred with the Exercise Type field.  Please make sure an "
                             "Exercise Type is selected.";
    const std::string duration = "An unexpected error occurred with the Exercise Hours/Minutes fields.  Please make "
                                 "sure these values are properly specified.";
    const std::string event =
        "An unexpected error occurred with one of the Event fields.  Please make sure an Event is specified.";
    const std::string none = "An unexpected error was reported, but no error was uncovered.";
    struct Case {
        const char* what;
        std::function<void(std::vector<_S_REGIMEN_VALIDATION>&)> answer;
        std::uint32_t message;
        std::vector<std::string> inserts; // of an out-of-range message
        int focus;                        // 0: none asked
        std::vector<std::string> log;
    };
    // An odd verdict is logged and the search goes on, so odd carbohydrates in block 2 are logged
    // while the message is about the dose in block 5. A duration above its limit gets the general
    // message and no log line. The fourth dose has no edit, so its message moves no focus.
    const Case cases[] = {
        {"dose 1 above", [](auto& v) { v[7].dIns1Dose = Above; }, D::MSG_VALUE_OUT_OF_RANGE, {"0.0", "127.9", ""},
         D::IDC_DOSE1, {}},
        {"dose 2 odd", [&](auto& v) { v[2].dIns2Dose = Odd; }, D::MSG_SETUP_UNEXPECTED_ERROR, {}, D::IDC_DOSE2, {insulin}},
        {"dose 4 above", [](auto& v) { v[0].dIns4Dose = Above; }, D::MSG_VALUE_OUT_OF_RANGE, {"0.0", "127.9", ""}, 0, {}},
        {"carbohydrates above", [](auto& v) { v[3].gCarbohydrates = Above; }, D::MSG_VALUE_OUT_OF_RANGE,
         {"0", "255", "g"}, D::IDC_CARBS, {}},
        {"carbohydrates odd, then a dose above", [](auto& v) {
             v[1].gCarbohydrates = Odd;
             v[4].dIns3Dose = Above;
         },
         D::MSG_VALUE_OUT_OF_RANGE, {"0.0", "127.9", ""}, D::IDC_DOSE3, {carbs}},
        {"odd type, duration above, odd duration and event",
         [](auto& v) {
             v[0].eExerciseType = Odd;
             v[1].nExerciseDuration = Above;
             v[2].nExerciseDuration = Odd;
             v[5].eEventC = Odd;
         },
         D::MSG_SETUP_UNEXPECTED_ERROR, {}, 0, {type, duration, event}},
        {"duration above only", [](auto& v) { v[6].nExerciseDuration = Above; }, D::MSG_SETUP_UNEXPECTED_ERROR, {}, 0,
         {}},
        {"nothing marked", [](auto&) {}, D::MSG_SETUP_UNEXPECTED_ERROR, {}, 0, {none}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto patient = NewComObject<ChosenRegimen>();
        c.answer(patient->answer);
        // The object has several interface bases, each with its own IUnknown, so a direct
        // conversion to IUnknown would be ambiguous. The cast picks one of them.
        D& page = Show(std::make_unique<D>(&context), static_cast<VELMETAPATIENTLib::IRegimen*>(patient.Get()));
        sheet->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(sheet.get()));
        // The focus is parked on the last block's radio. Cases that ask for no focus expect to
        // find it still there after the message.
        Site(page, D::kBlockRadios[7])->ControlWidget()->setFocus();
        const std::size_t runs = answers->Runs().size();
        const std::size_t logged = env.Log().size();
        answers->Push(ModalAnswers::EndWith(kContinue));
        EXPECT_EQ(page.Validate(), E_FAIL);
        ASSERT_EQ(answers->Runs().size(), runs + 1);
        EXPECT_EQ(answers->Runs().back().id, c.message);
        if (c.message == D::MSG_VALUE_OUT_OF_RANGE) {
            EXPECT_EQ(answers->Runs().back().inserts, c.inserts);
        } else {
            EXPECT_EQ(answers->Runs().back().type, 0x20004u);
        }
        EXPECT_TRUE(c.focus ? Focused(page, c.focus) : Focused(page, D::kBlockRadios[7]));
        std::vector<std::string> log = env.Log();
        // The log grows over the cases, so the lines written before this one are cut off and only
        // its own are compared.
        log.erase(log.begin(), log.begin() + std::ptrdiff_t(logged));
        std::vector<std::string> expected;
        for (const std::string& line : c.log) expected.push_back(std::string(D::kLogTitle) + "\t" + line);
        EXPECT_EQ(log, expected);
    }
}

} // namespace

namespace {

// The page opens on block 8, so the click on block 1 has to load that block's 30 minutes. They
// must then vanish with no exercise and return with a type. Other tests call OnIdle themselves; if
// only this one fails, look at how the sheet passes the idle pass on.
TEST_F(DiaryPage, TheIdlePassAfterAClickBringsTheDurationAndTitleUpToDate)
{
    ChangeStored(1, [](_S_REGIMEN& e) {
        e.eExerciseType = VELMETAPATIENTLib::_E_EXERCISE(1);
        e.nExerciseDuration = 30;
    });
    D& page = Show(std::make_unique<D>(&context));
    // No call of the page's own: the sheet passes the pass to it after each input.
    Click(page, D::kBlockRadios[0]);
    QApplication::processEvents();
    EXPECT_EQ(page.CurrentTimeBlock(), 1);
    EXPECT_EQ(meter_dialogs::Caption(Site(page, D::IDC_TITLE)), "Diary Defaults for Before Breakfast");
    Click(page, D::IDC_EXERCISE_NONE);
    QApplication::processEvents();
    EXPECT_EQ(Text(page, D::IDC_HOURS), "");
    EXPECT_FALSE(Enabled(page, D::IDC_MINUTES));
    Click(page, D::IDC_EXERCISE_EASY);
    QApplication::processEvents();
    EXPECT_EQ(Text(page, D::IDC_MINUTES), "30");
    EXPECT_TRUE(Enabled(page, D::IDC_HOURS));
}

} // namespace
