/*
 * Edits the default diary entries of a patient's regimen, one entry per time block, and can send
 * them to a meter. LoadFromPatient fills m_regimen, LoadControls maps blocks to entries and
 * ShowTimeBlock puts one of them on the page. Edits go back into m_regimen through Validate, so it
 * must run before SaveToPatient, StoreInto or SendToMeter for the shown block's changes to count.
 * OnIdle keeps the duration edits in step with the exercise type. For a meter, PrepareSend must
 * fetch the time blocks before SendToMeter passes them on.
 */
#include "app/meter/CDlgDiaryDefaults.h"

#include "app/meter/DiaryDefaultSteps.h"
#include "app/meter/LocalisedObject.h"
#include "app/shell/views/RecordHolder.h"
#include "VelUtilities/CDlgOrvMessage.h"
#include "VelUtilities/CDlgOrvValidate.h"
#include "VelUtilities/COrvEditMask.h"
#include "VelUtilities/COrvMessageText.h"
#include "VelUtilities/CStrTimeBlock.h"
#include "VelUtilities/PelControls.h"
#include "common/errorlog/ErrorLog.h"
#include "data/common/MptErrors.h"
#include "platform/com/Activation.h"
#include "platform/com/Bstr.h"
#include "platform/com/Variant.h"
#include "platform/sys/Clock.h"
#include "platform/ui/ControlSite.h"
#include "platform/ui/Notifications.h"

#include <cmath>
#include <cstdlib>
#include <limits>

using namespace VELMETAPATIENTLib;
using platform::com::CheckHr;
using platform::com::Variant;
using D = CDlgDiaryDefaults;
namespace Edit = PelControlsLib::PelMEditDisp;
namespace Radio = PelControlsLib::PelRadioDisp;
namespace Combo = PelControlsLib::PelComboDisp;
namespace Stock = PelControlsLib::PelStockDisp;

namespace {

const int kDoseEdits[3] = {D::IDC_DOSE1, D::IDC_DOSE2, D::IDC_DOSE3};
const int kDoseLabels[3] = {D::IDC_INSULIN1_LABEL, D::IDC_INSULIN2_LABEL, D::IDC_INSULIN3_LABEL};
const int kExerciseRadios[4] = {D::IDC_EXERCISE_NONE, D::IDC_EXERCISE_EASY, D::IDC_EXERCISE_MEDIUM,
                                D::IDC_EXERCISE_HARD};
const int kEventCombos[4] = {D::IDC_EVENT_A, D::IDC_EVENT_B, D::IDC_EVENT_C, D::IDC_EVENT_D};
// Labels of the page's groups (texts "dialogs/1028.txt").
const unsigned kCarbLabel = 1210, kExerciseLabel = 1211, kDurationLabel = 1212, kEventsLabel = 1213;

double _S_REGIMEN::*const kDoses[4] = {&_S_REGIMEN::dIns1Dose, &_S_REGIMEN::dIns2Dose, &_S_REGIMEN::dIns3Dose,
                                       &_S_REGIMEN::dIns4Dose};
VELORVIADATALib::_E_EVENT _S_REGIMEN::*const kEvents[4] = {&_S_REGIMEN::eEventA, &_S_REGIMEN::eEventB,
                                                           &_S_REGIMEN::eEventC, &_S_REGIMEN::eEventD};
_E_VALIDATION _S_REGIMEN_VALIDATION::*const kDoseChecks[4] = {
    &_S_REGIMEN_VALIDATION::dIns1Dose, &_S_REGIMEN_VALIDATION::dIns2Dose, &_S_REGIMEN_VALIDATION::dIns3Dose,
    &_S_REGIMEN_VALIDATION::dIns4Dose};
_E_VALIDATION _S_REGIMEN_VALIDATION::*const kEventChecks[4] = {
    &_S_REGIMEN_VALIDATION::eEventA, &_S_REGIMEN_VALIDATION::eEventB, &_S_REGIMEN_VALIDATION::eEventC,
    &_S_REGIMEN_VALIDATION::eEventD};

// True for a value outside its limits, on either side, despite the name. DATA_VALID gives false,
// and so does any other code, which Report treats as an unexpected error.
bool InRange(_E_VALIDATION v) { return v == VELORVIADATALib::DATA_ABOVE_LIMIT || v == VELORVIADATALib::DATA_BELOW_LIMIT; }

// Reads an array a store hands out into a vector and frees it.
template <class T>
std::vector<T> TakeArray(T* items, std::int16_t count)
{
    // A null array gives an empty vector, and a negative count is taken as 0. The free is shallow,
    // so this suits records that own no memory of their own; insulin records go through
    // CRecordArrayHolder with a freeing function instead.
    std::vector<T> out(items, items ? items + std::max<std::int16_t>(count, 0) : items);
    CoTaskMemFree(items);
    return out;
}

} // namespace

CDlgDiaryDefaults::CDlgDiaryDefaults(S_APP_CONTEXT* context) : CMeterSetupPage(context, IDD)
{
    const platform::com::ComPtr<IUnknown> measurement =
        meter_dialogs::OpenLocalised(context, VELORVIADATALib::CLSID_CoMeasurement, "CoMeasurement");
    CheckHr(measurement.As(m_pPresentation), "CoMeasurement IPresentation");
    CheckHr(measurement.As(m_pUnitConv), "CoMeasurement IUnitConv");
    // The display parameters carry the precision, limits and steps that the masks, spin buttons
    // and range messages below use. CheckHr throws on failure, so a constructed page has all three
    // sets.
    CheckHr(m_pPresentation->GetMeasDisplayParameters(VELORVIADATALib::PARAM_CARBOHYDRATE, &m_carbParam));
    m_doseParam.eItem = VELORVIADATALib::ITEM_INSULIN_DOSE;
    CheckHr(m_pPresentation->GetItemDisplayParameters(&m_doseParam));
    m_durationParam.eItem = VELORVIADATALib::ITEM_EXER_DURATION;
    CheckHr(m_pPresentation->GetItemDisplayParameters(&m_durationParam));

    const platform::com::ComPtr<IUnknown> system =
        meter_dialogs::OpenLocalised(context, VELORVIADATALib::CLSID_CoOrviaData, "CoOrviaData");
    CheckHr(system.As(m_pInsulins), "CoOrviaData IInsulins");
    platform::com::ComPtr<VELORVIADATALib::IUnits> units;
    platform::com::ComPtr<VELORVIADATALib::IEvents> events;
    CheckHr(measurement.As(units), "CoMeasurement IUnits");
    CheckHr(system.As(events), "CoOrviaData IEvents");
    // Without a patient: the page names insulins itself.
    m_formatter.Initialize({units.Get(), m_pPresentation.Get(), events.Get(), m_pInsulins.Get(), nullptr});
    CFormatOrvData::S_DD_UNIT_LABELS labels;
    m_formatter.GetUnitLabels(labels);
    m_carbUnit = labels.carbUnit;
}

CDlgDiaryDefaults::~CDlgDiaryDefaults() = default;

void CDlgDiaryDefaults::LoadFromPatient(IUnknown* patient)
{
    m_pRegimen = Require<IRegimen>(patient);
    _S_REGIMEN* entries = nullptr;
    std::int16_t count = 0;
    const HRESULT hr = m_pRegimen->GetAllRegimenDefaults(&entries, &count);
    // Taken over before hr is checked, so the array is freed even when the call fails and CheckHr
    // throws.
    m_regimen = TakeArray(entries, count);
    CheckHr(hr, "GetAllRegimenDefaults");
    if (IsBuilt()) LoadControls();
}

bool CDlgDiaryDefaults::SaveToPatient()
{
    if (!m_pRegimen) platform::com::ThrowComError(E_POINTER);
    CheckHr(m_pRegimen->PutAllRegimenDefaults(m_regimen.data(), static_cast<std::int16_t>(m_regimen.size())),
            "PutAllRegimenDefaults");
    return true;
}

void CDlgDiaryDefaults::StoreInto(IUnknown* patient)
{
    auto regimen = Require<IRegimen>(patient);
    // The store gets a copy, so whatever it may write into the array cannot reach m_regimen.
    // Unlike SaveToPatient, this writes to the patient passed in and leaves m_pRegimen as it is.
    std::vector<_S_REGIMEN> copy = m_regimen;
    CheckHr(regimen->PutAllRegimenDefaults(copy.data(), static_cast<std::int16_t>(copy.size())),
            "PutAllRegimenDefaults");
}

// ---- controls

platform::ui::ControlSite* CDlgDiaryDefaults::Control(int id) const
{
    // Controls are found by their id, written in decimal as the object name; an id without such a
    // child gives null.
    return findChild<platform::ui::ControlSite*>(QString::number(id));
}

std::string CDlgDiaryDefaults::Text(int id) const { return meter_dialogs::Text(Control(id)); }

void CDlgDiaryDefaults::SetMask(int id, const std::string& mask)
{
    if (auto* edit = Control(id)) edit->Driver().Put(Edit::EditMask, Variant(mask));
}

void CDlgDiaryDefaults::WriteFitting(int id, const std::string& text)
{
    platform::ui::ControlSite* edit = Control(id);
    if (!edit) return;
    // The edit's own mask is set aside while a mask sized to the text is in force, then put back.
    // The text is thus written under a mask of its own length, while later typing is held to the
    // usual one.
    const Variant kept = edit->Driver().Get(Edit::EditMask);
    SetMask(id, COrvEditMask::CreateEditMask(int(text.size()), COrvEditMask::CHARSET_X));
    meter_dialogs::SetText(edit, text);
    edit->Driver().Put(Edit::EditMask, kept);
}

bool CDlgDiaryDefaults::IsChecked(int id) const
{
    const Variant checked = Control(id)->Driver().Get(Radio::Checked);
    return checked.vt == VT_BOOL && checked.boolVal != VARIANT_FALSE;
}

void CDlgDiaryDefaults::Check(int id, bool checked) { Control(id)->Driver().Put(Radio::Checked, Variant(checked)); }

void CDlgDiaryDefaults::Enable(int id, bool enabled) { meter_dialogs::Enable(Control(id), enabled); }

bool CDlgDiaryDefaults::IsEnabled(int id) const { return meter_dialogs::IsEnabled(Control(id)); }

double CDlgDiaryDefaults::ValueOf(const std::string& text) const
{
    platform::com::Bstr bstr(text);
    double value = 0;
    // NaN stands for text that cannot be read as a number; 0 would pass for a real entry.
    if (FAILED(m_pPresentation->GetValueFromText(bstr.Get(), &value))) return std::numeric_limits<double>::quiet_NaN();
    return value;
}

std::string CDlgDiaryDefaults::DoseText(double value) const
{
    platform::com::Bstr text;
    CheckHr(m_pPresentation->GetItemDisplayText(VELORVIADATALib::ITEM_INSULIN_DOSE, value, text.GetAddress()));
    return text.ToUtf8();
}

std::string CDlgDiaryDefaults::CarbText(double value, bool standardUnit)
{
    // standardUnit tells which unit the value is in: true for the stored amount, false for a value
    // already in the display unit, as StepCarbs has. An empty result is shown as 0.
    const std::string text = m_formatter.FormatCarbohydrates(value, standardUnit);
    return text.empty() ? "0" : text;
}

std::string CDlgDiaryDefaults::NumberText(double value, short precision) const
{
    platform::com::Bstr text;
    CheckHr(m_pPresentation->GetNumberAsDisplayText(value, precision, text.GetAddress()));
    return text.ToUtf8();
}

bool CDlgDiaryDefaults::BuildControls()
{
    using PelControlsLib::CLSID_PelCombo;
    using PelControlsLib::CLSID_PelMEdit;
    using PelControlsLib::CLSID_PelRadio;
    using PelControlsLib::CLSID_PelText;
    auto label = [this](unsigned id, const QRect& rect, const std::string& text) {
        platform::ui::ControlSite* site = HostControl(id, CLSID_PelText, rect);
        if (!site) return false;
        site->Driver().Put(Stock::BackColor, Variant(LONG(GetBackColor())));
        meter_dialogs::SetCaption(site, text);
        return true;
    };
    auto radio = [this](unsigned id, const QRect& rect, short group) {
        platform::ui::ControlSite* site = HostControl(id, CLSID_PelRadio, rect);
        if (!site) return static_cast<platform::ui::ControlSite*>(nullptr);
        site->Driver().Put(Stock::BackColor, Variant(LONG(GetBackColor())));
        site->Driver().Put(Radio::GroupId, Variant(group));
        meter_dialogs::SetCaption(site, DialogText(id));
        return site;
    };
    auto spinEdit = [this](int id, const QRect& rect) {
        platform::ui::ControlSite* site = HostControl(unsigned(id), CLSID_PelMEdit, rect);
        if (!site) return false;
        site->Driver().Put(Edit::SpinButton, Variant(true));
        // Button 0 counts as up and any other as down. An id that is not carbs, hours or minutes
        // is taken as a dose edit. OnIdle runs straight after the step, so a step that reaches the
        // hour limit also fixes the minutes at once.
        site->Events().On(Edit::ClickSpin, [this, id](SHORT button) {
            const bool up = button == 0;
            if (id == IDC_CARBS) StepCarbs(up);
            else if (id == IDC_HOURS) StepHours(up);
            else if (id == IDC_MINUTES) StepMinutes(up);
            else StepDose(id, up);
            OnIdle();
        });
        return true;
    };

    // Blocks are numbered from 1 and the array from 0: block 3 uses kBlockRadios[2] and sits at y
    // = 10 + 2 * 26 = 62.
    for (int block = 1; block <= 8; ++block) {
        platform::ui::ControlSite* site =
            radio(unsigned(kBlockRadios[block - 1]), QRect(10, 10 + (block - 1) * 26, 160, 22), 1);
        if (!site) return false;
        char name[102] = {};
        CStrTimeBlock::GetTimeBlockName(block, name, sizeof name);
        meter_dialogs::SetCaption(site, name);
        // ShowTimeBlock checks a radio itself with m_handlersEnabled off; without that test it
        // would come back into SelectTimeBlock and validate again. A radio that reports being
        // unchecked is ignored.
        site->Events().On(Radio::ChangeValue, [this, block](bool checked) {
            if (checked && m_handlersEnabled) SelectTimeBlock(block);
        });
    }
    // Blank captions are placeholders: LoadControls fills in the insulin names and the carb unit,
    // OnIdle the title.
    if (!label(IDC_TITLE, QRect(190, 10, 400, 22), " ")) return false;
    for (int i = 0; i < 3; ++i) {
        if (!label(unsigned(kDoseLabels[i]), QRect(190, 42 + i * 28, 150, 22), " ")) return false;
        if (!spinEdit(kDoseEdits[i], QRect(350, 42 + i * 28, 90, 22))) return false;
    }
    if (!label(kCarbLabel, QRect(190, 130, 150, 22), DialogText(kCarbLabel))) return false;
    if (!spinEdit(IDC_CARBS, QRect(350, 130, 90, 22))) return false;
    if (!label(IDC_CARB_UNIT, QRect(450, 130, 80, 22), " ")) return false;
    if (!label(kExerciseLabel, QRect(190, 162, 150, 22), DialogText(kExerciseLabel))) return false;
    // Group 2 keeps these radios apart from the time blocks in group 1, so choosing an exercise
    // type leaves the block selected.
    for (int type = 0; type < 4; ++type)
        if (!radio(unsigned(kExerciseRadios[type]), QRect(190 + type * 100, 186, 96, 22), 2)) return false;
    if (!label(kDurationLabel, QRect(190, 216, 150, 22), DialogText(kDurationLabel))) return false;
    if (!spinEdit(IDC_HOURS, QRect(350, 216, 56, 22)) || !spinEdit(IDC_MINUTES, QRect(412, 216, 56, 22))) return false;
    if (!label(kEventsLabel, QRect(190, 248, 150, 22), DialogText(kEventsLabel))) return false;
    for (int i = 0; i < 4; ++i)
        if (!HostControl(unsigned(kEventCombos[i]), CLSID_PelCombo, QRect(190 + (i % 2) * 200, 272 + (i / 2) * 28, 190, 22)))
            return false;
    setMinimumSize(600, 340);
    return true;
}

void CDlgDiaryDefaults::LoadControls()
{
    // Entries need not come in block order, so later code finds them by block number through this
    // map. If two entries name the same block, the later one wins.
    m_blockIndex.clear();
    for (std::size_t i = 0; i < m_regimen.size(); ++i) m_blockIndex[m_regimen[i].eTimeBlock] = i;
    // A block without an entry cannot be chosen; the page starts on the last block that has one.
    m_currentBlock = 0;
    // With entries for blocks 1, 2 and 4, radios 3 and 5 to 8 are disabled and the page opens on
    // 4. With no entries m_currentBlock stays 0; ShowTimeBlock then shows nothing and Validate
    // returns S_OK.
    for (int block = 1; block <= 8; ++block) {
        const bool known = m_blockIndex.count(block) != 0;
        Enable(kBlockRadios[block - 1], known);
        if (known) m_currentBlock = block;
    }
    SetMask(IDC_HOURS, COrvEditMask::CreateEditMask(12.0, 0, COrvEditMask::CHARSET_HASH));
    SetMask(IDC_MINUTES, COrvEditMask::CreateEditMask(55.0, 0, COrvEditMask::CHARSET_HASH));
    meter_dialogs::SetCaption(Control(IDC_CARB_UNIT), m_carbUnit);
    SetMask(IDC_CARBS, COrvEditMask::CreateEditMask(m_carbParam.dMaxLimit, m_carbParam.nPrecision,
                                                    m_carbParam.nPrecision > 0 ? COrvEditMask::CHARSET_D
                                                                               : COrvEditMask::CHARSET_HASH));

    // Events: "none" first, then the patient's events.
    auto events = Require<IPatientEvents>(m_pRegimen.Get());
    VELORVIADATALib::_E_EVENT* ids = nullptr;
    std::int16_t count = 0;
    const HRESULT read = events->GetEvents(&ids, &count);
    const std::vector<VELORVIADATALib::_E_EVENT> patientEvents = TakeArray(ids, count);
    CheckHr(read, "GetEvents");
    // The no-event item is added first, with data 0: ShowTimeBlock falls back to it and
    // ReadControls reads it as no event. Clearing keeps a second load from adding the events
    // again.
    for (int combo : kEventCombos) {
        const auto driver = Control(combo)->Driver();
        driver.Call(Combo::Clear);
        driver.Call(Combo::AddItem, {Variant(ProgramString(IDS_NO_EVENT)), Variant(LONG(0))});
        driver.Call(Combo::SelectItem, {Variant(LONG(0))});
        for (VELORVIADATALib::_E_EVENT event : patientEvents)
            driver.Call(Combo::AddItem, {Variant(m_formatter.GetEventText(event)), Variant(LONG(event))});
    }

    // Insulins: a dose edit for each of the patient's insulins.
    auto insulins = Require<IPatientInsulins>(m_pRegimen.Get());
    std::int32_t uses = 0;
    CRecordArrayHolder<_S_PATIENT_INSULIN, FreePatientInsulin> held;
    CheckHr(insulins->GetInsulinsInfo(&uses, held.Receive(), held.ReceiveCount()), "GetInsulinsInfo");
    // The page has three dose edits. Missing insulins become INSULIN_NONE, and a fourth or later
    // one is not shown; the fourth dose stays in the entry as loaded, since ReadControls fills
    // just the first three.
    for (int i = 0; i < 3; ++i) {
        const VELORVIADATALib::_E_INSULIN insulin = i < held.Count() ? held[std::int16_t(i)].eInsulin
                                                                      : VELORVIADATALib::INSULIN_NONE;
        platform::com::Bstr name, abbreviation;
        const bool named = SUCCEEDED(m_pInsulins->GetInsulinName(insulin, name.GetAddress(), abbreviation.GetAddress()));
        meter_dialogs::SetCaption(Control(kDoseLabels[i]), (named ? name.ToUtf8() : std::string("???")) + ":");
        const bool used = insulin != VELORVIADATALib::INSULIN_NONE;
        if (used) {
            SetMask(kDoseEdits[i], COrvEditMask::CreateEditMask(m_doseParam.dMaxLimit, m_doseParam.nPrecision,
                                                                COrvEditMask::CHARSET_D));
        } else {
            meter_dialogs::SetText(Control(kDoseEdits[i]), "");
            Enable(kDoseLabels[i], false);
        }
        // The enabled state doubles as the mark of a used insulin: ShowTimeBlock, ReadControls and
        // NormaliseDose pass over a disabled edit, so its stored dose is neither shown nor
        // overwritten.
        Enable(kDoseEdits[i], used);
    }
    ShowTimeBlock();
}

void CDlgDiaryDefaults::ShowTimeBlock()
{
    const auto found = m_blockIndex.find(m_currentBlock);
    if (found == m_blockIndex.end()) return;
    const _S_REGIMEN& entry = m_regimen[found->second];
    // Off just while the radio is checked, so that showing a block does not start another block
    // change.
    m_handlersEnabled = false;
    Check(kBlockRadios[m_currentBlock - 1], true);
    m_handlersEnabled = true;
    if (entry.eExerciseType >= 0 && entry.eExerciseType <= 3) Check(kExerciseRadios[entry.eExerciseType], true);
    // The duration is stored in minutes: 95 gives 95 / 60 = 1 hour and 95 % 60 = 35 minutes. The
    // texts are also saved because the edits are disabled while there is no exercise; OnIdle
    // writes them when it enables the edits.
    m_savedHours = diary_steps::TwoDigits(entry.nExerciseDuration / 60);
    m_savedMinutes = diary_steps::TwoDigits(entry.nExerciseDuration % 60);
    if (IsEnabled(IDC_HOURS)) {
        WriteFitting(IDC_HOURS, m_savedHours);
        WriteFitting(IDC_MINUTES, m_savedMinutes);
    }
    WriteFitting(IDC_CARBS, CarbText(entry.gCarbohydrates, true));
    for (int i = 0; i < 4; ++i) {
        const auto driver = Control(kEventCombos[i])->Driver();
        const LONG items = driver.Call(Combo::GetCount).lVal;
        LONG chosen = 0;
        // An event that is not in the list leaves chosen at 0, the no-event item.
        for (LONG item = 0; item < items; ++item)
            if (driver.Call(Combo::GetItemData, {Variant(item)}).lVal == entry.*kEvents[i]) chosen = item;
        driver.Call(Combo::SelectItem, {Variant(chosen)});
    }
    for (int i = 0; i < 3; ++i)
        if (IsEnabled(kDoseEdits[i])) WriteFitting(kDoseEdits[i], DoseText(entry.*kDoses[i]));
}

void CDlgDiaryDefaults::SelectTimeBlock(int block)
{
    // m_currentBlock still names the block being left, so Validate stores and checks that block's
    // edits. On failure it is unchanged and ShowTimeBlock checks the old radio again, undoing the
    // user's choice.
    if (Validate() >= 0) m_currentBlock = block;
    ShowTimeBlock();
    OnIdle();
}

// ---- validation

void CDlgDiaryDefaults::ReadControls(_S_REGIMEN& entry)
{
    entry.eExerciseType = VELMETAPATIENTLib::_E_EXERCISE(0);
    for (int type = 0; type < 4; ++type)
        if (IsChecked(kExerciseRadios[type])) {
            entry.eExerciseType = static_cast<VELMETAPATIENTLib::_E_EXERCISE>(type);
            break;
        }
    // atoi gives 0 for a blank edit, so with no exercise, where OnIdle empties both edits, the
    // entry gets 0. With 2 hours and 15 minutes it gets 15 + 60 * 2 = 135.
    entry.nExerciseDuration =
        static_cast<std::int16_t>(std::atoi(Text(IDC_MINUTES).c_str()) + 60 * std::atoi(Text(IDC_HOURS).c_str()));
    for (int i = 0; i < 4; ++i) {
        const auto driver = Control(kEventCombos[i])->Driver();
        const LONG selected = driver.Call(Combo::GetSelectedIndex).lVal;
        entry.*kEvents[i] = static_cast<VELORVIADATALib::_E_EVENT>(
            selected < 0 ? 0 : driver.Call(Combo::GetItemData, {Variant(selected)}).lVal);
    }
    for (int i = 0; i < 3; ++i)
        if (IsEnabled(kDoseEdits[i])) entry.*kDoses[i] = ValueOf(Text(kDoseEdits[i]));
}

void CDlgDiaryDefaults::CarbsOutOfRange()
{
    CDlgOrvValidate(this).DoModal(MSG_VALUE_OUT_OF_RANGE, false,
                                  {NumberText(m_carbParam.dMinLimit, m_carbParam.nPrecision),
                                   NumberText(m_carbParam.dMaxLimit, m_carbParam.nPrecision), m_carbUnit});
    if (auto* edit = Control(IDC_CARBS)) edit->setFocus();
}

HRESULT CDlgDiaryDefaults::Validate()
{
    const auto found = m_blockIndex.find(m_currentBlock);
    if (found == m_blockIndex.end()) return S_OK;
    // Works on a copy of the entry, so a refused carb amount leaves m_regimen as it was, with the
    // other edits not stored either.
    _S_REGIMEN entry = m_regimen[found->second];
    ReadControls(entry);
    // Carbohydrates in grams: a value that is no number or does not fit the
    // entry's 16-bit field is out of range, never cut into another amount.
    double grams = ValueOf(Text(IDC_CARBS));
    // The edit holds the display unit, the entry whole standard units: 12.7 after conversion is
    // cut to 12.
    if (std::isfinite(grams)) {
        double standard = 0;
        CheckHr(m_pUnitConv->ToStandard(VELORVIADATALib::PARAM_CARBOHYDRATE, m_carbParam.eUnit, grams, &standard));
        grams = std::trunc(standard);
    }
    // Tested while still a double, since casting a value outside the 16-bit range is undefined.
    // 40000 is refused because the maximum is 32767; NaN from ValueOf or an infinite conversion
    // result is caught here too.
    if (!std::isfinite(grams) || grams < std::numeric_limits<std::int16_t>::min() ||
        grams > std::numeric_limits<std::int16_t>::max()) {
        CarbsOutOfRange();
        return E_FAIL;
    }
    entry.gCarbohydrates = static_cast<std::int16_t>(grams);
    // Stored before the check because ValidateRegimen takes the whole array. If it then finds
    // invalid data, the typed values stay in m_regimen and on the page for correction.
    m_regimen[found->second] = entry;

    std::vector<_S_REGIMEN_VALIDATION> validation(m_regimen.size());
    const HRESULT hr = m_pRegimen->ValidateRegimen(m_regimen.data(), validation.data(),
                                                   static_cast<std::int16_t>(m_regimen.size()));
    if (SUCCEEDED(hr)) return S_OK;
    // E_MPT_INVALID_DATA is the one failure whose details are looked up in validation; any other
    // is thrown rather than shown as a field error.
    if (hr != E_MPT_INVALID_DATA) platform::com::ThrowComError(hr, "ValidateRegimen");
    return Report(validation);
}

HRESULT CDlgDiaryDefaults::Report(const std::vector<_S_REGIMEN_VALIDATION>& validation)
{
    const SYSTEMTIME now = platform::sys::GetLocalTime();
    auto log = [&now](const char* text) { WriteErrorLogWithTime(kLogTitle, text, now); };
    auto unexpected = [this] {
        CDlgOrvMessage(this).DoModal(MSG_SETUP_UNEXPECTED_ERROR,
                                     CDlgOrvMessage::DLG_CONTINUE | CDlgOrvMessage::DLG_ICON_ERROR);
    };
    auto focus = [this](int id) {
        if (auto* edit = Control(id)) edit->setFocus();
    };
    bool marked = false;
    // A bad dose or a carb amount outside its limits ends the report at once, with the focus on
    // its edit if it has one. Other errors are logged and marked across all entries, then share
    // one general message at the end.
    for (const _S_REGIMEN_VALIDATION& entry : validation) {
        for (int i = 0; i < 4; ++i) {
            const _E_VALIDATION v = entry.*kDoseChecks[i];
            if (v == VELORVIADATALib::DATA_VALID) continue;
            if (InRange(v)) {
                CDlgOrvValidate(this).DoModal(MSG_VALUE_OUT_OF_RANGE, false,
                                              {NumberText(m_doseParam.dMinLimit, m_doseParam.nPrecision),
                                               NumberText(m_doseParam.dMaxLimit, m_doseParam.nPrecision), ""});
            } else {
                unexpected();
                log("An unexpected error occurred in an insulin field.  Please make sure these fields contain valid "
                    "values.");
            }
            if (i < 3) focus(kDoseEdits[i]);
            return E_FAIL;
        }
        if (InRange(entry.gCarbohydrates)) {
            CarbsOutOfRange();
            return E_FAIL;
        }
        if (entry.gCarbohydrates != VELORVIADATALib::DATA_VALID) {
            log("An unexpected error occurred with the Carbohydrates field.  Please make sure this field is properly "
                "specified.");
            marked = true;
        }
        if (entry.eExerciseType != VELORVIADATALib::DATA_VALID) {
            log("An unexpected error occurred with the Exercise Type field.  Please make sure an Exercise Type is "
                "selected.");
            marked = true;
        }
        if (entry.nExerciseDuration != VELORVIADATALib::DATA_VALID) {
            // A duration outside its limits is not logged, but marking it keeps the closing line
            // about no error being uncovered out of the log.
            if (!InRange(entry.nExerciseDuration))
                log("An unexpected error occurred with the Exercise Hours/Minutes fields.  Please make sure these "
                    "values are properly specified.");
            marked = true;
        }
        for (int i = 0; i < 4; ++i)
            if (entry.*kEventChecks[i] != VELORVIADATALib::DATA_VALID) {
                log("An unexpected error occurred with one of the Event fields.  Please make sure an Event is "
                    "specified.");
                marked = true;
            }
    }
    if (!marked) log("An unexpected error was reported, but no error was uncovered.");
    unexpected();
    return E_FAIL;
}

// ---- steps and idle

void CDlgDiaryDefaults::StepCarbs(bool up)
{
    double value = ValueOf(Text(IDC_CARBS));
    if (!std::isfinite(value)) value = 0;
    // The value and the limits from m_carbParam are in the display unit, so the result is written
    // with standardUnit false. Text that is no number steps from 0.
    value = diary_steps::StepValue(value, up, m_carbParam.dIncrement, m_carbParam.dMinLimit, m_carbParam.dMaxLimit);
    WriteFitting(IDC_CARBS, CarbText(value, false));
}

void CDlgDiaryDefaults::StepDose(int id, bool up)
{
    double value = ValueOf(Text(id));
    if (!std::isfinite(value)) value = 0;
    value = diary_steps::StepValue(value, up, m_doseParam.dIncrement, m_doseParam.dMinLimit, m_doseParam.dMaxLimit);
    WriteFitting(id, DoseText(value));
}

void CDlgDiaryDefaults::StepHours(bool up)
{
    const int hours = diary_steps::StepHours(std::atoi(Text(IDC_HOURS).c_str()), up, m_durationParam.dMinLimit,
                                             m_durationParam.dMaxLimit);
    WriteFitting(IDC_HOURS, diary_steps::TwoDigits(hours));
}

void CDlgDiaryDefaults::StepMinutes(bool up)
{
    const int minutes = diary_steps::StepMinutes(std::atoi(Text(IDC_MINUTES).c_str()), up, m_durationParam.dIncrement,
                                                 m_durationParam.dMinLimit, m_durationParam.dMaxLimit);
    WriteFitting(IDC_MINUTES, diary_steps::TwoDigits(minutes));
}

void CDlgDiaryDefaults::NormaliseDose(int id)
{
    if (!IsEnabled(id)) return;
    const double value = ValueOf(Text(id));
    // Rewrites the dose in its display form; text that is no number is left for the user to mend.
    if (std::isfinite(value)) WriteFitting(id, DoseText(value));
}

void CDlgDiaryDefaults::OnIdle()
{
    if (!IsBuilt()) return;
    const diary_steps::DurationLimits limits =
        diary_steps::LimitsOf(m_durationParam.dMaxLimit, m_durationParam.dIncrement);
    if (IsChecked(IDC_EXERCISE_NONE)) {
        // The texts are saved just on the change to no exercise. On the next idle call the edits
        // are already disabled and blank, and saving again would lose the duration.
        if (IsEnabled(IDC_HOURS)) {
            m_savedHours = Text(IDC_HOURS);
            m_savedMinutes = Text(IDC_MINUTES);
            Enable(IDC_HOURS, false);
            Enable(IDC_MINUTES, false);
        }
        meter_dialogs::SetText(Control(IDC_HOURS), "");
        meter_dialogs::SetText(Control(IDC_MINUTES), "");
    } else {
        // Leaving no exercise brings the saved duration back, whether it was typed earlier or set
        // by ShowTimeBlock for a newly chosen block.
        if (!IsEnabled(IDC_HOURS)) {
            WriteFitting(IDC_HOURS, m_savedHours);
            WriteFitting(IDC_MINUTES, m_savedMinutes);
            Enable(IDC_HOURS, true);
            Enable(IDC_MINUTES, true);
        }
        // At the hour limit the minutes are set to minuteRemainder and disabled. The IsEnabled
        // test does this once rather than on each idle call; lowering the hours enables them again
        // in the branch below.
        if (std::atoi(Text(IDC_HOURS).c_str()) >= limits.hourLimit) {
            WriteFitting(IDC_HOURS, diary_steps::TwoDigits(limits.hourLimit));
            if (IsEnabled(IDC_MINUTES)) {
                WriteFitting(IDC_MINUTES, diary_steps::TwoDigits(limits.minuteRemainder));
                Enable(IDC_MINUTES, false);
            }
        } else if (!IsEnabled(IDC_MINUTES)) {
            Enable(IDC_MINUTES, true);
        }
        const double minutes = ValueOf(Text(IDC_MINUTES));
        if (std::isfinite(minutes) && minutes > limits.minuteLimit)
            WriteFitting(IDC_MINUTES, diary_steps::TwoDigits(limits.minuteLimit));
    }
    char name[102] = {};
    CStrTimeBlock::GetTimeBlockName(m_currentBlock, name, sizeof name);
    meter_dialogs::SetCaption(Control(IDC_TITLE), COrvMessageText::ExpandInserts(ProgramString(IDS_TITLE), {name}));
}

bool CDlgDiaryDefaults::event(QEvent* event)
{
    if (event->type() == platform::ui::NotifyEvent::EventType()) {
        const auto& header = static_cast<platform::ui::NotifyEvent*>(event)->Header();
        // A dose edit that loses the focus is put into display form and the event ends here;
        // everything else goes on to the base page.
        if (header.code == platform::ui::NM_KILLFOCUS &&
            (header.idFrom == IDC_DOSE1 || header.idFrom == IDC_DOSE2 || header.idFrom == IDC_DOSE3)) {
            NormaliseDose(int(header.idFrom));
            return true;
        }
    }
    return CMeterSetupPage::event(event);
}

// ---- send

void CDlgDiaryDefaults::PrepareSend()
{
    auto blocks = Require<VELMETAPATIENTLib::ITimeBlocks>(m_pRegimen.Get());
    _S_TIME_BLOCK* records = nullptr;
    std::int16_t count = 0;
    const HRESULT hr = blocks->GetTimeBlocks(&records, &count);
    // Cleared first so that a repeated send does not pile up blocks. The records are taken and
    // freed before CheckHr can throw.
    m_timeBlocks.clear();
    for (const _S_TIME_BLOCK& block : TakeArray(records, count))
        m_timeBlocks.push_back({static_cast<VELMETERLib::_E_TIME_BLOCK>(block.eTimeBlk), block.dtStartTime});
    CheckHr(hr, "GetTimeBlocks");
}

void CDlgDiaryDefaults::SendToMeter(VELMETERLib::ISetup* setup)
{
    if (!setup) platform::com::ThrowComError(E_POINTER);
    // The meter object's record has the store's layout.
    static_assert(sizeof(VELMETERLib::_S_REGIMEN) == sizeof(_S_REGIMEN));
    std::vector<VELMETERLib::_S_REGIMEN> entries(m_regimen.size());
    // A plain byte copy: the assertion above tests the size, but the two types must also keep
    // their fields in the same order.
    std::memcpy(entries.data(), m_regimen.data(), sizeof(_S_REGIMEN) * m_regimen.size());
    // One count covers both arrays, so PrepareSend must have run and m_timeBlocks must hold at
    // least as many records as m_regimen.
    CheckHr(setup->PutRegimen(entries.data(), m_timeBlocks.data(), static_cast<std::int16_t>(entries.size())),
            "PutRegimen");
}
