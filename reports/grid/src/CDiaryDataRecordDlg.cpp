#include "reports/grid/src/CDiaryDataRecordDlg.h"

#include "reports/common/COrvControlModuleExt.h"
#include "reports/grid/src/CRptCmnDiaryData.h"
#include "reports/grid/src/ExBGRecordValidation.h"
#include "reports/grid/src/GridResources.h"

#include "VelUtilities/CDlgOrvMessage.h"
#include "VelUtilities/CDlgOrvValidate.h"
#include "VelUtilities/COrvEditMask.h"
#include "VelUtilities/DiaryEntrySteps.h"
#include "common/errorlog/ErrorLog.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComError.h"
#include "platform/com/Variant.h"
#include "platform/locale/DialogTable.h"
#include "platform/sys/COleDateTime.h"
#include "platform/sys/OleDate.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalRunner.h"

#include <QLabel>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <utility>

using namespace VELMETAPATIENTLib;
using namespace VELORVIADATALib;
namespace com = platform::com;
using D = CDiaryDataRecordDlg;

namespace {

// The keys go to the control inside a site: a focused site takes none, so
// digits typed into a field focused that way went nowhere.
void FocusControl(platform::ui::ControlSite& site)
{
    QWidget* control = site.ControlWidget();
    (control ? control : static_cast<QWidget*>(&site))->setFocus();
}

constexpr int kDoseIds[3] = {D::IDC_DOSE1, D::IDC_DOSE2, D::IDC_DOSE3};
constexpr int kInsulinIds[3] = {D::IDC_INSULIN1, D::IDC_INSULIN2, D::IDC_INSULIN3};
constexpr int kEventIds[4] = {D::IDC_EVENT1, D::IDC_EVENT2, D::IDC_EVENT3, D::IDC_EVENT4};
// The meal time blocks in the order the list shows them: night first.
constexpr std::int32_t kTimeBlockOrder[8] = {8, 1, 2, 3, 4, 5, 6, 7};
// Labels of the template's texts (ids of this dialog's own).
enum : unsigned {
    kDateLabel = 1200, kTimeLabel, kBlockLabel, kBgLabel, kControlLabel, kInsulinLabel, kDoseLabel, kCarbLabel,
    kExerciseLabel, kDurationLabel, kEventsLabel
};
// The message of a refusal no field explains: Continue with the error icon.
constexpr std::uint32_t kErrorContinue = CDlgOrvMessage::DLG_CONTINUE | CDlgOrvMessage::DLG_ICON_ERROR;

platform::gdi::RECT Rect(int left, int top, int width, int height) { return {left, top, left + width, top + height}; }

bool OutOfRange(_E_VALIDATION v) { return v == DATA_ABOVE_LIMIT || v == DATA_BELOW_LIMIT; }

std::string WithoutBlanks(const std::string& text)
{
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\t') out += c;
    return out;
}

COrvEditMask::E_CHAR_SET NumberCharSet(std::int16_t precision)
{
    return precision < 1 ? COrvEditMask::CHARSET_HASH : COrvEditMask::CHARSET_D;
}

int Field(const com::Variant& value)
{
    com::Variant copy(value);
    return SUCCEEDED(copy.ChangeType(VT_I4)) ? static_cast<int>(copy.lVal) : -1;
}

} // namespace

CDiaryDataRecordDlg::CDiaryDataRecordDlg(CRptCmnDiaryData& model, platform::gdi::HPALETTE palette, QWidget* parent)
    : CDiaryDataRecordDlg(model, -1, palette, parent)
{
}

CDiaryDataRecordDlg::CDiaryDataRecordDlg(CRptCmnDiaryData& model, long index, platform::gdi::HPALETTE palette,
                                         QWidget* parent)
    : CDlgOrvBase(palette, ThisControlModule().GetLocale(), kDiaryRecordTemplate, parent, kDiaryRecordHelpContext,
                  HF_APPLICATION),
      model_(model), index_(index)
{
    const auto labels = model_.GetUnitLabels();
    bgUnit_ = labels.first;
    carbUnit_ = labels.second;
    bgLimits_ = model_.GetMeasDisplayParameters(PARAM_BG);
    carbLimits_ = model_.GetMeasDisplayParameters(PARAM_CARBOHYDRATE);
    doseLimits_ = model_.GetItemDisplayParameters(ITEM_INSULIN_DOSE);
    durationLimits_ = model_.GetItemDisplayParameters(ITEM_EXER_DURATION);
}

CDiaryDataRecordDlg::~CDiaryDataRecordDlg()
{
    // The edits going may still report a lost focus: nothing reacts now.
    built_ = false;
}

CWndWrapperBase* CDiaryDataRecordDlg::Control(unsigned id) const
{
    const auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

int CDiaryDataRecordDlg::DoModal()
{
    if (!built_ && !BuildControls()) return platform::ui::IDCANCEL;
    if (!OnInitDialog()) return platform::ui::IDCANCEL;
    const int answer = platform::ui::RunModal(*this);
    if (storeError_) std::rethrow_exception(std::exchange(storeError_, nullptr));
    return answer;
}

void CDiaryDataRecordDlg::reject() { done(platform::ui::IDCANCEL); }

bool CDiaryDataRecordDlg::BuildControls()
{
    using namespace VelUtilities;
    const auto texts = platform::locale::ReadDialogTable(ThisControlModule().GetResourceInstance(),
                                                         kDiaryRecordTemplate)
                           .value_or(std::map<std::uint32_t, std::string>());
    auto text = [&texts](unsigned id) {
        const auto it = texts.find(id);
        return it == texts.end() ? std::string() : it->second;
    };
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    auto place = [&](CWndWrapperBase& control, unsigned id, const platform::gdi::RECT& rect) {
        if (!control.Create(nullptr, text(id).c_str(), style, rect, this, id)) return false;
        control.setObjectName(QString::number(id));
        controls_[id] = &control;
        return true;
    };
    auto label = [&](unsigned id, int left, int top, int width) {
        auto* widget = new QLabel(QString::fromStdString(text(id)), this);
        widget->setObjectName(QString::number(id));
        widget->setGeometry(left, top + 4, width, 20);
    };
    auto spinEdit = [&](std::unique_ptr<CPelMEdit>& edit, unsigned id, const platform::gdi::RECT& rect) {
        edit = std::make_unique<CPelMEdit>();
        if (!place(*edit, id, rect)) return false;
        edit->SetSpinButton(true);
        edit->SetFocusHook([this, id](bool gotFocus) {
            if (!gotFocus) LeaveEdit(id);
        });
        return true;
    };
    auto combo = [&](std::unique_ptr<CPelCombo>& box, unsigned id, const platform::gdi::RECT& rect) {
        box = std::make_unique<CPelCombo>();
        return place(*box, id, rect);
    };
    auto radio = [&](std::unique_ptr<CPelRadio>& button, unsigned id, short group, const platform::gdi::RECT& rect) {
        button = std::make_unique<CPelRadio>();
        if (!place(*button, id, rect)) return false;
        button->SetGroupId(group);
        button->SetCaption(text(id));
        return true;
    };
    auto push = [&](std::unique_ptr<CPelPush>& button, unsigned id, int top) {
        button = std::make_unique<CPelPush>();
        if (!place(*button, id, Rect(520, top, 90, 26))) return false;
        button->SetCaption(text(id));
        return true;
    };
    auto unitText = [&](std::unique_ptr<CPelText>& unit, unsigned id, int top) {
        unit = std::make_unique<CPelText>();
        return place(*unit, id, Rect(216, top + 2, 90, 22));
    };
    try {
        label(kDateLabel, 12, 12, 110);
        date_ = std::make_unique<CPelDEdit>();
        if (!place(*date_, IDC_DATE, Rect(126, 12, 130, 26))) return false;
        label(kTimeLabel, 270, 12, 60);
        time_ = std::make_unique<CPelDEdit>();
        if (!place(*time_, IDC_TIME, Rect(334, 12, 110, 26))) return false;
        time_->SetFormatType(1);
        label(kBlockLabel, 12, 46, 110);
        if (!combo(mealBlock_, IDC_MEAL_BLOCK, Rect(126, 46, 220, 26))) return false;
        label(kBgLabel, 12, 80, 110);
        if (!spinEdit(bg_, IDC_BG, Rect(126, 80, 84, 26)) || !unitText(bgUnitText_, IDC_BG_UNIT, 80)) return false;
        label(kControlLabel, 12, 112, 110);
        for (int level = 0; level < 4; ++level)
            if (!radio(controlLevels_[level], unsigned(IDC_CONTROL_NONE + level), 1,
                       Rect(126 + level * 90, 112, 86, 24)))
                return false;
        // The dose column's heading has a line of its own below the
        // control-solution levels, clear of their buttons.
        constexpr int kInsulinTop = 164;
        label(kDoseLabel, 354, kInsulinTop - 26, 90);
        label(kInsulinLabel, 12, kInsulinTop, 110);
        for (int k = 0; k < 3; ++k) {
            if (!combo(insulins_[k], unsigned(kInsulinIds[k]), Rect(126, kInsulinTop + k * 32, 220, 26)) ||
                !spinEdit(doses_[k], unsigned(kDoseIds[k]), Rect(354, kInsulinTop + k * 32, 90, 26)))
                return false;
        }
        constexpr int kCarbTop = kInsulinTop + 100;
        label(kCarbLabel, 12, kCarbTop, 110);
        if (!spinEdit(carbs_, IDC_CARBS, Rect(126, kCarbTop, 84, 26)) ||
            !unitText(carbUnitText_, IDC_CARB_UNIT, kCarbTop))
            return false;
        label(kExerciseLabel, 12, kCarbTop + 34, 110);
        for (int type = 0; type < 4; ++type)
            if (!radio(exercises_[type], unsigned(IDC_EXERCISE_NONE + type), 2,
                       Rect(126 + type * 90, kCarbTop + 34, 86, 24)))
                return false;
        label(kDurationLabel, 12, kCarbTop + 66, 110);
        if (!spinEdit(hours_, IDC_HOURS, Rect(126, kCarbTop + 66, 64, 26)) ||
            !spinEdit(minutes_, IDC_MINUTES, Rect(196, kCarbTop + 66, 64, 26)))
            return false;
        label(kEventsLabel, 12, kCarbTop + 100, 110);
        for (int e = 0; e < 4; ++e)
            if (!combo(events_[e], unsigned(kEventIds[e]),
                       Rect(126 + (e % 2) * 196, kCarbTop + 100 + (e / 2) * 32, 190, 26)))
                return false;
        if (!push(store_, IDC_STORE, 12) || !push(cancel_, IDC_CANCEL, 46) || !push(help_, IDC_HELP, 80)) return false;
    } catch (const com::ComError& error) {
        LogError(error.Code(), (std::string("CDiaryDataRecordDlg controls: ") + error.what()).c_str(), nullptr);
        return false;
    }

    using namespace PelControlsLib;
    store_->Events().On(PelStockDisp::Click, [this] { OnStore(); });
    cancel_->Events().On(PelStockDisp::Click, [this] { done(platform::ui::IDCANCEL); });
    help_->Events().On(PelStockDisp::Click, [this] { DisplayHelp(0); });
    bg_->Events().On(PelMEditDisp::ClickSpin, [this](SHORT button) { StepBg(button == 0); });
    bg_->Events().On(PelMEditDisp::Change, [this] { EnableControlLevels(); });
    carbs_->Events().On(PelMEditDisp::ClickSpin, [this](SHORT button) {
        carbsTouched_ = true;
        StepCarbs(button == 0);
    });
    carbs_->Events().On(PelMEditDisp::Change, [this] {
        if (!settingText_) carbsTouched_ = true;
    });
    for (int k = 0; k < 3; ++k) {
        doses_[k]->Events().On(PelMEditDisp::ClickSpin, [this, k](SHORT button) { StepDose(k, button == 0); });
        insulins_[k]->Events().On(PelComboDisp::SelChange, [this, k](LONG) { OnInsulinChanged(k); });
    }
    hours_->Events().On(PelMEditDisp::ClickSpin, [this](SHORT button) { StepHours(button == 0); });
    hours_->Events().On(PelMEditDisp::Change, [this] {
        if (!inDurationUpdate_) UpdateExerciseDuration();
    });
    minutes_->Events().On(PelMEditDisp::ClickSpin, [this](SHORT button) { StepMinutes(button == 0); });
    minutes_->Events().On(PelMEditDisp::Change, [this] {
        if (!inDurationUpdate_ && WithoutBlanks(minutes_->Get_Text()).size() > 1) NormaliseMinutes();
    });
    exercises_[0]->Events().On(PelRadioDisp::ChangeValue, [this](bool) { UpdateExerciseDuration(); });
    setFixedSize(624, 440);
    built_ = true;
    return true;
}

bool CDiaryDataRecordDlg::OnInitDialog()
{
    try {
        setWindowTitle(QString::fromStdString(CRptCmnDiaryData::ModuleString(index_ < 0 ? 133 : 134, 2047)));
        const bool adding = index_ < 0;
        date_->SetEnabled(adding);
        time_->SetEnabled(adding);
        bg_->SetEnabled(adding);
        FillRecord();
        FillTimeBlocks();
        FillBloodGlucose();
        FillInsulins();
        carbUnitText_->SetCaption(carbUnit_);
        carbs_->SetEditMask(COrvEditMask::CreateEditMask(carbLimits_.dMaxLimit, carbLimits_.nPrecision,
                                                         NumberCharSet(carbLimits_.nPrecision)));
        SetTextUnmasked(*carbs_, model_.FormatCarbValue(record_.dCarbValue, false));
        const int type = record_.eExercise >= 1 && record_.eExercise <= 3 ? int(record_.eExercise) : 0;
        for (int t = 0; t < 4; ++t) exercises_[t]->SetChecked(t == type);
        savedHours_ = diary_steps::TwoDigits(record_.nExerMinutes / 60);
        savedMinutes_ = diary_steps::TwoDigits(record_.nExerMinutes % 60);
        hours_->SetEditMask(COrvEditMask::CreateEditMask(double(int(durationLimits_.dMaxLimit) / 60),
                                                         durationLimits_.nPrecision, COrvEditMask::CHARSET_HASH));
        minutes_->SetEditMask(COrvEditMask::CreateEditMask(60.0, durationLimits_.nPrecision, COrvEditMask::CHARSET_HASH));
        {
            const bool wasInside = inDurationUpdate_;
            inDurationUpdate_ = true;
            SetTextUnmasked(*hours_, savedHours_);
            SetTextUnmasked(*minutes_, savedMinutes_);
            inDurationUpdate_ = wasInside;
        }
        UpdateExerciseDuration();
        FillEvents();
        // Only the user's own changes count as touching the carbohydrates.
        carbsTouched_ = false;
    } catch (const com::ComError& error) {
        LogError(error.Code(), (std::string("CDiaryDataRecordDlg: ") + error.what()).c_str(), nullptr);
        return false;
    }
    if (parentWidget()) move(parentWidget()->mapToGlobal(parentWidget()->rect().center()) - rect().center());
    FocusControl(index_ < 0 ? static_cast<platform::ui::ControlSite&>(*date_) : *mealBlock_);
    return true;
}

void CDiaryDataRecordDlg::FillRecord()
{
    record_ = index_ < 0 ? model_.GetDefaultRecord() : model_.ReadRecord(index_);
    initial_ = record_;
    model_.ToDisplayUnits(record_);
    const COleDateTime when(record_.dtDateTime);
    date_->SetYear(com::Variant(LONG(when.GetYear())));
    date_->SetMonth(com::Variant(LONG(when.GetMonth())));
    date_->SetDay(com::Variant(LONG(when.GetDay())));
    time_->SetHour(com::Variant(LONG(when.GetHour())));
    time_->SetMinute(com::Variant(LONG(when.GetMinute())));
}

void CDiaryDataRecordDlg::FillTimeBlocks()
{
    mealBlock_->Clear();
    if (index_ < 0) mealBlock_->AddItem("", 0);
    for (std::int32_t block : kTimeBlockOrder) mealBlock_->AddItem(CRptCmnDiaryData::GetTimeBlockName(block), block);
    SelectData(*mealBlock_, record_.eMealTag);
}

void CDiaryDataRecordDlg::FillBloodGlucose()
{
    bgUnitText_->SetCaption(bgUnit_);
    const std::string text = model_.FormatBGValue(record_.bGValue, record_.eMeterRange, false);
    // A meter's HI or LO is no number the mask could hold.
    if (text != CRptCmnDiaryData::ModuleString(165, 10) && text != CRptCmnDiaryData::ModuleString(166, 10))
        SetBgMask();
    SetTextUnmasked(*bg_, text);
    const int level = record_.eControl >= 1 && record_.eControl <= 3 ? int(record_.eControl) : 0;
    for (int l = 0; l < 4; ++l) controlLevels_[l]->SetChecked(l == level);
    EnableControlLevels();
}

void CDiaryDataRecordDlg::SetBgMask()
{
    bg_->SetEditMask(
        COrvEditMask::CreateEditMask(bgLimits_.dMaxLimit, bgLimits_.nPrecision, NumberCharSet(bgLimits_.nPrecision)));
}

void CDiaryDataRecordDlg::EnableControlLevels()
{
    const bool reading = !WithoutBlanks(bg_->Get_Text()).empty();
    for (const auto& level : controlLevels_) level->SetEnabled(reading);
}

void CDiaryDataRecordDlg::FillInsulins()
{
    com::ComPtr<IInsulins> insulins;
    const com::ComPtr<IUnknown> system = model_.GetOrvDataInterface();
    if (!system || FAILED(system->QueryInterface(IInsulins::Iid, insulins.ReleaseAndGetVoidAddress())) || !insulins)
        throw com::ComError(E_POINTER, "the system data has no insulins");
    _S_INSULIN* list = nullptr;
    std::int16_t count = 0;
    const HRESULT read = insulins->GetAllInsulins(&list, &count);
    std::vector<std::pair<std::string, LONG>> names;
    for (std::int16_t i = 0; list && i < count; ++i) {
        names.emplace_back(com::BstrToUtf8(list[i].pszInsName), LONG(list[i].eInsulin));
        SysFreeString(list[i].pszInsName);
        SysFreeString(list[i].pszInsAbbr);
    }
    CoTaskMemFree(list);
    com::CheckHr(read, "the insulin list");
    for (_S_INS_DOSE& dose : record_.insDoses)
        com::CheckHr(insulins->ConvertOldInsulin(&dose.eInsulin), "an insulin of the record");
    for (int k = 0; k < 3; ++k) {
        insulins_[k]->Clear();
        for (const auto& [name, id] : names) insulins_[k]->AddItem(name, id);
        SelectData(*insulins_[k], record_.insDoses[k].eInsulin);
        UpdateDoseEdit(k);
    }
}

void CDiaryDataRecordDlg::FillEvents()
{
    const std::vector<_E_EVENT> patientEvents = model_.GetPatientEvents();
    for (int e = 0; e < 4; ++e) {
        const CPelCombo& box = *events_[e];
        box.Clear();
        box.AddItem(model_.GetEventText(_E_EVENT(0)), 0);
        bool listed = record_.eEvents[e] == 0;
        for (_E_EVENT event : patientEvents) {
            box.AddItem(model_.GetEventText(event), LONG(event));
            listed = listed || event == record_.eEvents[e];
        }
        // An event the patient no longer lists still shows as stored.
        if (!listed) box.AddItem(model_.GetEventText(record_.eEvents[e]), LONG(record_.eEvents[e]));
        SelectData(box, record_.eEvents[e]);
    }
}

void CDiaryDataRecordDlg::SetTextUnmasked(const CPelMEdit& edit, const std::string& text)
{
    const std::string kept = edit.GetEditMask();
    edit.SetEditMask(COrvEditMask::CreateEditMask(int(QString::fromStdString(text).size()), COrvEditMask::CHARSET_X));
    const bool wasSetting = settingText_;
    settingText_ = true;
    edit.Set_Text(text);
    settingText_ = wasSetting;
    edit.SetEditMask(kept);
}

void CDiaryDataRecordDlg::UpdateDoseEdit(int k)
{
    _S_INS_DOSE& dose = record_.insDoses[k];
    const bool hasInsulin = dose.eInsulin != 0;
    doses_[k]->SetEnabled(hasInsulin);
    if (!hasInsulin) dose.dDose = 0;
    doses_[k]->SetEditMask(COrvEditMask::CreateEditMask(doseLimits_.dMaxLimit, doseLimits_.nPrecision,
                                                        NumberCharSet(doseLimits_.nPrecision)));
    SetTextUnmasked(*doses_[k], model_.FormatDose(dose.dDose));
}

void CDiaryDataRecordDlg::OnInsulinChanged(int k)
{
    record_.insDoses[k].eInsulin = static_cast<_E_INSULIN>(SelectedData(*insulins_[k]));
    record_.insDoses[k].dDose = model_.ParseNumber(doses_[k]->Get_Text());
    UpdateDoseEdit(k);
}

void CDiaryDataRecordDlg::StepBg(bool up)
{
    const double value = diary_steps::StepValue(model_.ParseNumber(bg_->Get_Text()), up, bgLimits_.dIncrement,
                                                bgLimits_.dMinLimit, bgLimits_.dMaxLimit);
    SetTextUnmasked(*bg_, model_.FormatBGValue(value, MTRANGE_IN_RANGE, false));
    EnableControlLevels();
}

void CDiaryDataRecordDlg::StepCarbs(bool up)
{
    const double value = diary_steps::StepValue(model_.ParseNumber(carbs_->Get_Text()), up, carbLimits_.dIncrement,
                                                carbLimits_.dMinLimit, carbLimits_.dMaxLimit);
    SetTextUnmasked(*carbs_, model_.FormatCarbValue(value, false));
}

void CDiaryDataRecordDlg::StepDose(int k, bool up)
{
    const double value = diary_steps::StepValue(model_.ParseNumber(doses_[k]->Get_Text()), up, doseLimits_.dIncrement,
                                                doseLimits_.dMinLimit, doseLimits_.dMaxLimit);
    SetTextUnmasked(*doses_[k], model_.FormatDose(value));
}

void CDiaryDataRecordDlg::StepHours(bool up)
{
    const int hours = diary_steps::StepHours(std::atoi(hours_->Get_Text().c_str()), up, durationLimits_.dMinLimit,
                                             durationLimits_.dMaxLimit);
    SetTextUnmasked(*hours_, diary_steps::TwoDigits(hours));
    UpdateExerciseDuration();
}

void CDiaryDataRecordDlg::StepMinutes(bool up)
{
    const int minutes = diary_steps::StepMinutes(std::atoi(minutes_->Get_Text().c_str()), up,
                                                 durationLimits_.dIncrement, durationLimits_.dMinLimit,
                                                 durationLimits_.dMaxLimit);
    const bool wasInside = inDurationUpdate_;
    inDurationUpdate_ = true;
    SetTextUnmasked(*minutes_, diary_steps::TwoDigits(minutes));
    inDurationUpdate_ = wasInside;
}

int CDiaryDataRecordDlg::MinuteLimit() const
{
    return diary_steps::LimitsOf(durationLimits_.dMaxLimit, durationLimits_.dIncrement).minuteLimit;
}

void CDiaryDataRecordDlg::NormaliseMinutes()
{
    const int step = std::max(1, int(durationLimits_.dIncrement));
    int minutes = std::atoi(minutes_->Get_Text().c_str());
    minutes = std::min(minutes - minutes % step, MinuteLimit());
    const std::string text = diary_steps::TwoDigits(minutes);
    if (text == minutes_->Get_Text()) return;
    const bool wasInside = inDurationUpdate_;
    inDurationUpdate_ = true;
    SetTextUnmasked(*minutes_, text);
    inDurationUpdate_ = wasInside;
}

void CDiaryDataRecordDlg::LeaveEdit(unsigned id)
{
    if (!built_) return;
    try {
        switch (id) {
        case IDC_BG: {
            const std::string text = WithoutBlanks(bg_->Get_Text());
            if (text.empty()) break;
            const double value = model_.ParseNumber(text);
            bg_->SetEditMask("");
            SetTextUnmasked(*bg_, model_.FormatBGValue(value, MTRANGE_IN_RANGE, false));
            SetBgMask();
            break;
        }
        case IDC_DOSE1:
        case IDC_DOSE2:
        case IDC_DOSE3: {
            const int k = id == IDC_DOSE1 ? 0 : id == IDC_DOSE2 ? 1 : 2;
            SetTextUnmasked(*doses_[k], model_.FormatDose(model_.ParseNumber(doses_[k]->Get_Text())));
            break;
        }
        case IDC_CARBS:
            SetTextUnmasked(*carbs_, model_.FormatCarbValue(model_.ParseNumber(carbs_->Get_Text()), false));
            break;
        case IDC_HOURS:
            if (hours_->GetEnabled())
                SetTextUnmasked(*hours_, diary_steps::TwoDigits(std::atoi(hours_->Get_Text().c_str())));
            break;
        case IDC_MINUTES:
            if (minutes_->GetEnabled()) NormaliseMinutes();
            break;
        default: break;
        }
    } catch (const com::ComError& error) {
        // Only the shown text stays as typed; Store reads it again.
        LogError(error.Code(), (std::string("CDiaryDataRecordDlg leaving a field: ") + error.what()).c_str(), nullptr);
    }
}

void CDiaryDataRecordDlg::UpdateExerciseDuration()
{
    const bool wasInside = inDurationUpdate_;
    inDurationUpdate_ = true;
    const diary_steps::DurationLimits limits =
        diary_steps::LimitsOf(durationLimits_.dMaxLimit, durationLimits_.dIncrement);
    if (IsChecked(IDC_EXERCISE_NONE)) {
        if (hours_->GetEnabled()) {
            savedHours_ = hours_->Get_Text();
            savedMinutes_ = minutes_->Get_Text();
            hours_->SetEnabled(false);
            minutes_->SetEnabled(false);
        }
        hours_->Set_Text("");
        minutes_->Set_Text("");
    } else {
        if (!hours_->GetEnabled()) {
            SetTextUnmasked(*hours_, savedHours_);
            SetTextUnmasked(*minutes_, savedMinutes_);
            hours_->SetEnabled(true);
            minutes_->SetEnabled(true);
        }
        if (std::atoi(hours_->Get_Text().c_str()) >= limits.hourLimit) {
            SetTextUnmasked(*hours_, diary_steps::TwoDigits(limits.hourLimit));
            SetTextUnmasked(*minutes_, diary_steps::TwoDigits(limits.minuteRemainder));
            minutes_->SetEnabled(false);
        } else if (!minutes_->GetEnabled()) {
            minutes_->SetEnabled(true);
        }
    }
    inDurationUpdate_ = wasInside;
}

bool CDiaryDataRecordDlg::IsChecked(unsigned id) const
{
    const auto* radio = dynamic_cast<const CPelRadio*>(Control(id));
    return radio && radio->GetChecked();
}

long CDiaryDataRecordDlg::SelectedData(const CPelCombo& combo) const
{
    const LONG selected = combo.GetSelectedIndex();
    return selected < 0 ? 0 : combo.GetItemData(selected);
}

void CDiaryDataRecordDlg::SelectData(const CPelCombo& combo, long data) const
{
    const LONG count = combo.GetCount();
    for (LONG item = 0; item < count; ++item)
        if (combo.GetItemData(item) == data) {
            combo.SelectItem(item);
            return;
        }
}

void CDiaryDataRecordDlg::ReadControls()
{
    const int second = COleDateTime(record_.dtDateTime).GetSecond();
    record_.dtDateTime = platform::sys::MakeDate(Field(date_->GetYear()), Field(date_->GetMonth()),
                                                 Field(date_->GetDay()), Field(time_->GetHour()),
                                                 Field(time_->GetMinute()), second < 0 ? 0 : second);
    record_.eMealTag = static_cast<_E_TIME_BLOCK>(SelectedData(*mealBlock_));
    for (int k = 0; k < 3; ++k) {
        record_.insDoses[k].eInsulin = static_cast<_E_INSULIN>(SelectedData(*insulins_[k]));
        record_.insDoses[k].dDose = model_.ParseNumber(doses_[k]->Get_Text());
    }
    for (int e = 0; e < 4; ++e) record_.eEvents[e] = static_cast<_E_EVENT>(SelectedData(*events_[e]));
    record_.bGValue = model_.ParseNumber(bg_->Get_Text());
    record_.dCarbValue = model_.ParseNumber(carbs_->Get_Text());
    record_.eControl = _E_CONTROL(0);
    for (int level = 1; level < 4; ++level)
        if (controlLevels_[level]->GetChecked()) record_.eControl = _E_CONTROL(level);
    record_.eExercise = _E_EXERCISE(0);
    for (int type = 1; type < 4; ++type)
        if (exercises_[type]->GetChecked()) record_.eExercise = _E_EXERCISE(type);
    record_.nExerMinutes = static_cast<std::int16_t>(std::atoi(hours_->Get_Text().c_str()) * 60 +
                                                     std::atoi(minutes_->Get_Text().c_str()));
}

void CDiaryDataRecordDlg::OnStore()
{
    if (!date_->IsValid()) {
        CDlgOrvValidate(this).DoModal(MSG_DATE_INVALID, false);
        FocusControl(*date_);
        return;
    }
    if (!time_->IsValid()) {
        CDlgOrvValidate(this).DoModal(MSG_TIME_INVALID, false);
        FocusControl(*time_);
        return;
    }
    ReadControls();
    model_.ToStandardUnits(record_);
    if (index_ >= 0) {
        // What the dialog shows is rounded to the display unit: an untouched
        // value keeps what is stored.
        record_.bGValue = initial_.bGValue;
        if (!carbsTouched_) record_.dCarbValue = initial_.dCarbValue;
    }
    try {
        model_.ValidateRecord(record_);
    } catch (const ExBGRecordValidation& refused) {
        ShowValidation(refused.Validation());
        return;
    }
    if (storeRecord_) {
        try {
            // Refused: told by the store, and what was typed stays for another try.
            if (!storeRecord_(record_)) return;
        } catch (...) {
            // An error cannot cross the event loop: DoModal raises it.
            storeError_ = std::current_exception();
            done(platform::ui::IDCANCEL);
            return;
        }
    }
    done(platform::ui::IDOK);
}

void CDiaryDataRecordDlg::ShowOutOfRange(std::uint32_t message, double minimum, double maximum,
                                         std::int16_t precision, const std::string& unit)
{
    CDlgOrvValidate(this).DoModal(
        message, false, {model_.FormatNumber(minimum, precision), model_.FormatNumber(maximum, precision), unit});
}

void CDiaryDataRecordDlg::ShowValidation(const _S_DIARY_DATA_VALIDATION& validation)
{
    if (OutOfRange(validation.bGValue)) {
        ShowOutOfRange(MSG_BG_VALUE_OUT_OF_RANGE, bgLimits_.dMinLimit, bgLimits_.dMaxLimit, bgLimits_.nPrecision,
                       bgUnit_);
        FocusControl(*bg_);
        return;
    }
    bool shown = false;
    for (int d = 0; d < 4; ++d) {
        if (!OutOfRange(validation.insDoses[d].dDose)) continue;
        ShowOutOfRange(MSG_VALUE_OUT_OF_RANGE, doseLimits_.dMinLimit, doseLimits_.dMaxLimit, doseLimits_.nPrecision,
                       "");
        shown = true;
        // The fourth dose has no field here: the checks go on.
        if (d < 3) {
            FocusControl(*doses_[d]);
            return;
        }
    }
    if (OutOfRange(validation.dCarbValue)) {
        ShowOutOfRange(MSG_VALUE_OUT_OF_RANGE, carbLimits_.dMinLimit, carbLimits_.dMaxLimit, carbLimits_.nPrecision,
                       carbUnit_);
        FocusControl(*carbs_);
        return;
    }
    if (!shown) CDlgOrvMessage(this).DoModal(MSG_SETUP_UNEXPECTED_ERROR, kErrorContinue);
}
