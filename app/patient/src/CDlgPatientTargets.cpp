/*
 * Edits a patient's three blood glucose targets (high, low and hypo) in the user's display unit
 * while the patient object keeps them in a standard unit. LoadControls reads the targets, converts
 * them and remembers each stored value with its text in m_loaded; RecordFromControls goes the
 * other way for applying, copying and validating. The measurement object created in LoadControls
 * does the conversion and number formatting, so the text helpers need a load that got that far.
 * ValidatePage keeps its result in members, and ShowValidationError must run after it to explain
 * that result.
 */
#include "app/patient/CDlgPatientTargets.h"

#include "app/patient/ApplyAppLocale.h"
#include "app/patient/src/DialogControls.h"
#include "app/patient/src/QueryIfAny.h"
#include "VelUtilities/CDlgOrvValidate.h"
#include "VelUtilities/COrvEditMask.h"
#include "VelUtilities/PelControls.h"
#include "common/errorlog/ErrorLog.h"
#include "data/common/MptErrors.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComError.h"
#include "platform/com/Variant.h"
#include "platform/locale/Locale.h"
#include "platform/ui/AmbientSource.h"
#include "platform/ui/ControlSite.h"
#include "platform/ui/Notifications.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

using namespace VELORVIADATALib;
using VELMETAPATIENTLib::_S_TARGET_INFO;
using VELMETAPATIENTLib::IPersonalGoals;
using platform::com::Variant;
using platform::ui::ControlSite;

namespace {

constexpr const char* kInitContext = "_com_error in CDlgPatientTargets::OnInitDialog";
constexpr const char* kApplyContext = "_com_error in CDlgPatientTargets::ApplyToPatient";
constexpr const char* kCopyContext = "_com_error in CDlgPatientTargets::CopyToPatient";
constexpr const char* kValidateContext = "_com_error in CDlgPatientTargets::ValidatePage";
constexpr const char* kEditContext = "_com_error in CDlgPatientTargets::OnKillFocus";
constexpr int kControlHeight = 22;

// Callers make the COM call inside the first argument and pass the string it fills as the second.
// Because text is a reference, it is read only in the body, after the call has filled it, whatever
// the order in which the arguments are evaluated.
std::string Text(HRESULT hr, platform::com::Bstr& text)
{
    platform::com::CheckHr(hr);
    return text.ToUtf8();
}

} // namespace

CDlgPatientTargets::CDlgPatientTargets(S_APP_CONTEXT* context, IUnknown* patient)
    : COrvPropertyPage(IDD, context ? context->hPalette : nullptr, context ? context->lcid : 0), m_pAppContext(context)
{
    // The base class is constructed before this test can run, which is why its arguments check
    // context for null themselves.
    if (!context) platform::com::ThrowComError(E_POINTER);
    // The pointer may end up null; loading, applying and validating then fail with E_NOINTERFACE.
    m_pGoals = patient_dialogs::QueryIfAny<IPersonalGoals>(patient);
    patient_dialogs::SetPageCaption(this, context->hResources, IDD);
}

CDlgPatientTargets::~CDlgPatientTargets() = default;

bool CDlgPatientTargets::OnInitDialog()
{
    // The layout is built only while the high edit does not exist, so a repeated call reloads the
    // values without creating the controls twice.
    if (!patient_dialogs::Site(this, IDC_HIGH) && !BuildLayout()) return false;
    // Set before loading: even after a failed load, which is only logged, ApplyToPatient reads the
    // controls and does not return early.
    m_bInitialized = true;
    try {
        LoadControls();
    } catch (const platform::com::ComError& error) {
        LogError(error.Code(), kInitContext, m_pAppContext->hErrorModule);
    }
    return true;
}

bool CDlgPatientTargets::BuildLayout()
{
    using namespace patient_dialogs;
    const platform::locale::MessageTable* log = m_pAppContext->hErrorModule;
    const std::map<std::uint32_t, std::string> texts = DialogTexts(m_pAppContext->hResources, IDD);
    auto text = [&texts](int id) {
        const auto it = texts.find(unsigned(id));
        return QString::fromStdString(it == texts.end() ? std::string() : it->second);
    };
    auto* levels = new QGridLayout;
    for (int level = 0; level < kLevels; ++level) {
        const int id = kEditIds[level];
        ControlSite* edit = HostControl(this, id, PelControlsLib::CLSID_PelMEdit, kInitContext, log);
        // The unit is hosted only if the edit was, so the single null test below covers a failure
        // of either.
        ControlSite* unit = edit ? HostControl(this, kUnitIds[level], PelControlsLib::CLSID_PelText, kInitContext, log)
                                 : nullptr;
        if (!unit) return false;
        // The measurement object writes and reads numbers with the user's
        // decimal separator: the edit takes that one, whatever the program's language.
        edit->SetSiteAmbient(platform::ui::DISPID_AMBIENT_LOCALEID,
                             Variant(LONG(platform::locale::UserDefaultLocale())));
        edit->Driver().Put(PelControlsLib::PelMEditDisp::SpinButton, Variant(true));
        // Button 0 steps up and any other value steps down.
        edit->Events().On(PelControlsLib::PelMEditDisp::ClickSpin, [this, id](SHORT button) { Step(id, button == 0); });
        edit->setFixedSize(90, kControlHeight);
        unit->setFixedSize(80, kControlHeight);
        auto* label = new QLabel(text(id), this);
        label->setObjectName("label" + QString::number(id));
        levels->addWidget(label, level, 0);
        levels->addWidget(edit, level, 1);
        levels->addWidget(unit, level, 2);
    }
    levels->setColumnStretch(3, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addLayout(levels);
    layout->addStretch();
    return true;
}

void CDlgPatientTargets::LoadControls()
{
    using patient_dialogs::Site;
    // Cleared first, so that if a later call throws, levels not yet filled count as not shown and
    // RecordFromControls does not hand back values from an earlier load.
    m_loaded = {};
    _S_TARGET_INFO target{};
    target.eMeasParam = PARAM_BG;
    CheckResult(m_pGoals ? m_pGoals->GetTarget(&target) : E_NOINTERFACE);
    m_pPresentation = CreateWithAppLocale<IPresentation>(m_pAppContext, CLSID_CoMeasurement);
    platform::com::ComPtr<IUnits> units;
    // The presentation, the unit names and the unit conversion are three interfaces of one
    // measurement object.
    CheckResult(m_pPresentation.As(units));
    CheckResult(m_pPresentation.As(m_pUnitConv));
    CheckResult(m_pPresentation->GetMeasDisplayParameters(PARAM_BG, &m_display));
    platform::com::Bstr abbreviation;
    m_unitAbbreviation = Text(units->GetUnitAbbr(m_display.eUnit, abbreviation.GetAddress()), abbreviation);
    for (int id : kUnitIds)
        Site(this, id)->Driver().Put(PelControlsLib::PelStockDisp::Caption, Variant(m_unitAbbreviation));
    // The order high, low, hypo is the level index shared with kEditIds and with the fields array
    // in RecordFromControls. Changing it in one place alone would store a target under the wrong
    // level.
    const double stored[kLevels] = {target.dHighLevel, target.dLowLevel, target.dHypoLevel};
    double shown[kLevels] = {};
    // All three values are converted before an edit is touched, so a failing conversion leaves the
    // edits as they were.
    for (int level = 0; level < kLevels; ++level)
        CheckResult(m_pUnitConv->FromStandard(PARAM_BG, stored[level], m_display.eUnit, &shown[level]));
    // Digits only without decimals; digits and the separator with them.
    const std::string mask = COrvEditMask::CreateEditMask(
        m_display.dMaxLimit, m_display.nPrecision,
        m_display.nPrecision == 0 ? COrvEditMask::CHARSET_HASH : COrvEditMask::CHARSET_D);
    for (int id : kEditIds) Site(this, id)->Driver().Put(PelControlsLib::PelMEditDisp::EditMask, Variant(mask));
    for (int level = 0; level < kLevels; ++level) {
        const std::string text = DisplayText(shown[level]);
        PutText(kEditIds[level], text);
        // Keeps the unrounded standard value beside the text made from it, for the comparison in
        // RecordFromControls.
        m_loaded[std::size_t(level)] = {stored[level], text, true};
    }
}

std::string CDlgPatientTargets::DisplayText(double value) const
{
    // The presentation is missing when loading failed before creating it; the caller then gets a
    // COM error to handle, not a null dereference.
    if (!m_pPresentation) platform::com::ThrowComError(E_POINTER);
    platform::com::Bstr text;
    return Text(m_pPresentation->GetMeasDisplayText(PARAM_BG, value, 0, MTRANGE_IN_RANGE, text.GetAddress()), text);
}

double CDlgPatientTargets::ValueOf(int controlId) const
{
    if (!m_pPresentation) platform::com::ThrowComError(E_POINTER);
    platform::com::Bstr text(patient_dialogs::EditText(*patient_dialogs::Site(this, controlId)));
    double value = 0;
    // Parsing goes through the same object that wrote the text, so both directions use the same
    // number format. A text it rejects leaves here as a ComError.
    CheckResult(m_pPresentation->GetValueFromText(text.Get(), &value));
    return value;
}

void CDlgPatientTargets::PutText(int controlId, const std::string& text) const
{
    // The edit's mask may not take the text (a value longer than the
    // maximum's): a mask of any characters as long as the text lets it in.
    const ControlSite* edit = patient_dialogs::Site(this, controlId);
    // The real mask is read first because it has to be put back once the text is in; without that
    // the edit would go on accepting any characters.
    const Variant mask = edit->Driver().Get(PelControlsLib::PelMEditDisp::EditMask);
    const int length = int(QString::fromStdString(text).size());
    edit->Driver().Put(PelControlsLib::PelMEditDisp::EditMask,
                       Variant(COrvEditMask::CreateEditMask(length, COrvEditMask::CHARSET_X)));
    patient_dialogs::SetEditText(*edit, text);
    edit->Driver().Put(PelControlsLib::PelMEditDisp::EditMask, mask);
}

int CDlgPatientTargets::LevelOf(int controlId) const
{
    // Gives 0 to 2 for the three edits and -1 for other ids, so callers also use it to test
    // whether an id belongs to a target.
    const auto* it = std::find(std::begin(kEditIds), std::end(kEditIds), controlId);
    return it == std::end(kEditIds) ? -1 : int(it - std::begin(kEditIds));
}

void CDlgPatientTargets::Step(int controlId, bool up)
{
    if (LevelOf(controlId) < 0 || !m_pPresentation) return;
    try {
        // With an increment of 1 and a maximum of 600, stepping up from 600 gives 601, which the
        // clamp brings back to 600. A typed 900 stepped down gives 899 and also lands on 600, so
        // one step is enough to return to the allowed range.
        double value = ValueOf(controlId) + (up ? m_display.dIncrement : -m_display.dIncrement);
        value = std::clamp(value, m_display.dMinLimit, m_display.dMaxLimit);
        PutText(controlId, DisplayText(value));
    } catch (const platform::com::ComError& error) {
        // The call comes from a control's event, so the error is logged here and the edit keeps
        // its text.
        LogError(error.Code(), kEditContext, m_pAppContext->hErrorModule);
    }
}

void CDlgPatientTargets::Reformat(int controlId)
{
    // Unlike Step, this lets a ComError out: ValidatePage turns it into the validation result,
    // while the focus handler logs it. Values are not clamped here, so one that is out of range
    // stays visible for validation to report.
    if (LevelOf(controlId) < 0 || !m_pPresentation || !patient_dialogs::Site(this, controlId)) return;
    PutText(controlId, DisplayText(ValueOf(controlId)));
}

_S_TARGET_INFO CDlgPatientTargets::RecordFromControls() const
{
    _S_TARGET_INFO record{};
    record.eMeasParam = PARAM_BG;
    double* fields[kLevels] = {&record.dHighLevel, &record.dLowLevel, &record.dHypoLevel};
    for (int level = 0; level < kLevels; ++level) {
        // Take a unit that needs no conversion and shows no decimals: a stored 180.4 appears as
        // 180. While the edit reads 180, even after being changed and typed back, 180.4 is
        // returned; if it reads 181, the text is parsed and 181 is returned.
        const Loaded& loaded = m_loaded[std::size_t(level)];
        const int id = kEditIds[level];
        // A level shown and left as it was keeps its stored value: reading
        // back its rounded text would move it at every OK.
        if (loaded.shown && patient_dialogs::EditText(*patient_dialogs::Site(this, id)) == loaded.text) {
            *fields[level] = loaded.standard;
            continue;
        }
        if (!m_pUnitConv) platform::com::ThrowComError(E_POINTER);
        CheckResult(m_pUnitConv->ToStandard(PARAM_BG, m_display.eUnit, ValueOf(id), fields[level]));
    }
    return record;
}

void CDlgPatientTargets::ApplyToPatient()
{
    // A page that was never opened has no controls to read, and the patient's targets stay as they
    // are.
    if (!m_bInitialized) return;
    // This value survives when m_pGoals is null, so a patient without the interface is reported as
    // a failure.
    HRESULT hr = E_NOINTERFACE;
    try {
        _S_TARGET_INFO record = RecordFromControls();
        if (m_pGoals) hr = m_pGoals->PutTarget(&record);
    } catch (const platform::com::ComError& error) {
        hr = error.Code();
    }
    if (FAILED(hr)) {
        LogError(hr, kApplyContext, m_pAppContext->hErrorModule);
        // The failure is thrown again after logging so that the caller learns the targets were not
        // stored. CopyToPatient, in contrast, only logs.
        platform::com::ThrowComError(hr);
    }
}

void CDlgPatientTargets::CopyToPatient(platform::com::ComPtr<IUnknown> patient)
{
    try {
        _S_TARGET_INFO record{};
        record.eMeasParam = PARAM_BG;
        // An opened page copies what its edits show, applied or not; an unopened one copies the
        // targets stored in its own patient.
        if (m_bInitialized)
            record = RecordFromControls();
        else
            CheckResult(m_pGoals ? m_pGoals->GetTarget(&record) : E_NOINTERFACE);
        // A receiving patient without the interface is passed over without an error.
        if (auto other = patient_dialogs::QueryIfAny<IPersonalGoals>(patient.Get()))
            CheckResult(other->PutTarget(&record));
    } catch (const platform::com::ComError& error) {
        LogError(error.Code(), kCopyContext, m_pAppContext->hErrorModule);
    }
}

int CDlgPatientTargets::ValidatePage()
{
    // Cleared so that findings from an earlier check do not remain if reading the edits throws
    // before the new check runs.
    m_validation = {};
    try {
        // Each text is parsed and rewritten first, so the user sees the same numbers that are
        // checked. The first text that cannot be parsed ends the loop, and its error becomes the
        // result.
        for (int id : kEditIds) Reformat(id);
        _S_TARGET_INFO record = RecordFromControls();
        m_lastValidation = m_pGoals ? m_pGoals->ValidateTargets(&record, &m_validation, 1) : E_NOINTERFACE;
    } catch (const platform::com::ComError& error) {
        m_lastValidation = error.Code();
    }
    // Any success code becomes 0, while a failing HRESULT is negative, which is what the wizard
    // tests for with < 0.
    return SUCCEEDED(m_lastValidation) ? 0 : m_lastValidation;
}

void CDlgPatientTargets::ShowValidationError()
{
    // Only this code comes with findings for each level. Other failures have no message for the
    // user and go to the log.
    if (m_lastValidation != E_MPT_INVALID_DATA) {
        if (FAILED(m_lastValidation)) LogError(m_lastValidation, kValidateContext, m_pAppContext->hErrorModule);
        return;
    }
    // The range the display unit allows, as the high level's messages name it.
    auto range = [this]() -> std::vector<std::string> {
        platform::com::Bstr low, high;
        return {Text(m_pPresentation->GetNumberAsDisplayText(m_display.dMinLimit, m_display.nPrecision,
                                                             low.GetAddress()),
                     low),
                Text(m_pPresentation->GetNumberAsDisplayText(m_display.dMaxLimit, m_display.nPrecision,
                                                             high.GetAddress()),
                     high),
                m_unitAbbreviation};
    };
    // The levels are examined in the order high, low, hypo and only the first bad one is reported,
    // so several errors appear one at a time over repeated attempts.
    int focus = 0;
    if (m_validation.dHighLevel != DATA_VALID) {
        // The range lambda calls the presentation to format the limits, so it must exist before a
        // message is chosen.
        if (!m_pPresentation) return;
        // The message says what is wrong: out of the unit's range, or below the lower target.
        if (m_validation.dHighLevel == DATA_ABOVE_LIMIT)
            CDlgOrvValidate(this).DoModal(MSG_VALUE_OUT_OF_RANGE, false, range());
        else if (m_validation.dHighLevel == DATA_HIGH_TARGET_BELOW_LOW)
            CDlgOrvValidate(this).DoModal(MSG_HIGH_BELOW_LOW, true);
        else
            CDlgOrvValidate(this).DoModal(MSG_TARGET_RANGE_INVALID, true, range());
        focus = IDC_HIGH;
    } else if (m_validation.dLowLevel != DATA_VALID) {
        CDlgOrvValidate(this).DoModal(
            m_validation.dLowLevel == DATA_LOW_TARGET_BELOW_HYPO ? MSG_LOW_BELOW_HYPO : MSG_TARGET_INVALID, true);
        focus = IDC_LOW;
    } else if (m_validation.dHypoLevel != DATA_VALID) {
        CDlgOrvValidate(this).DoModal(MSG_TARGET_INVALID, true);
        focus = IDC_HYPO;
    }
    // Focus moves after the modal message has closed, to the edit it was about; zero means no
    // level was marked and focus stays put.
    if (focus != 0) patient_dialogs::FocusControl(this, focus);
}

bool CDlgPatientTargets::event(QEvent* event)
{
    if (event->type() == platform::ui::NotifyEvent::EventType()) {
        const auto& header = static_cast<platform::ui::NotifyEvent*>(event)->Header();
        // Only a loss of focus by one of the three target edits is consumed here; every other
        // event goes on to the base class.
        if (header.code == platform::ui::NM_KILLFOCUS && LevelOf(int(header.idFrom)) >= 0) {
            try {
                Reformat(int(header.idFrom));
            } catch (const platform::com::ComError& error) {
                LogError(error.Code(), kEditContext, m_pAppContext->hErrorModule);
            }
            return true;
        }
    }
    return COrvPropertyPage::event(event);
}
