/*
 * Lets the user edit a patient's basal pump profiles, one tab per profile, and writes them to the
 * patient store or to a meter. LoadFromPatient fills m_profiles, which holds the working data,
 * while the controls and the grid show the single profile chosen by m_current. Date, time,
 * insulin, the pump flag and the active number return to memory through ReadControls, which runs
 * before a tab is left and at the start of Validate; segment edits go straight into m_profiles.
 * The storing and sending methods do not read the controls, so Validate has to run before them.
 * m_current counts from 0 and m_active from 1, so the active profile sits at m_active - 1.
 */
#include "app/meter/CDlgPumpProfilePage.h"

#include "app/meter/CDlgAddEditPumpTimeBlock.h"
#include "app/meter/CPumpPropsGridWnd.h"
#include "app/meter/LocalisedObject.h"
#include "app/shell/bars/MenuResource.h"
#include "VelUtilities/CDlgOrvMessage.h"
#include "VelUtilities/CDlgOrvValidate.h"
#include "VelUtilities/CLocaleDateTime.h"
#include "VelUtilities/COrvMessageText.h"
#include "VelUtilities/COrvScheme.h"
#include "VelUtilities/PelControls.h"
#include "common/errorlog/ErrorLog.h"
#include "data/common/MptErrors.h"
#include "platform/com/Activation.h"
#include "platform/com/Bstr.h"
#include "platform/com/Variant.h"
#include "platform/locale/LocaleData.h"
#include "platform/sys/Clock.h"
#include "platform/ui/ControlSite.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Notifications.h"
#include "platform/ui/WindowMessages.h"

#include <QMenu>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace VELMETAPATIENTLib;
using platform::com::CheckHr;
using platform::com::Variant;
using P = CDlgPumpProfilePage;
namespace Combo = PelControlsLib::PelComboDisp;
namespace Tabs = PelControlsLib::PelTabsDisp;
namespace DEdit = PelControlsLib::PelDEditDisp;
namespace Check = PelControlsLib::PelCheckDisp;

namespace {

// Sets the number of tabs and of entries in the active-profile list, and the least number of
// records LoadFromPatient leaves in m_profiles.
constexpr int kProfiles = 4;

// A DATE counts days in its whole part and the time of day in its fraction, so the result is a
// whole number: 1 January 1996 gives 35065. The code below relies on this when it uses floor to
// split date from time. If the conversion fails, the result stays 0.
DATE Date(int year, int month, int day)
{
    SYSTEMTIME time{};
    time.wYear = WORD(year);
    time.wMonth = WORD(month);
    time.wDay = WORD(day);
    DATE date = 0;
    SystemTimeToVariantTime(&time, &date);
    return date;
}
// The profile start dates the meter takes.
const DATE kFirstDate = Date(1996, 1, 1);
const DATE kLastDate = Date(2059, 12, 31);

// A slot is free only when both fields are zero. OnDelete frees a slot this way and
// ShowSegmentDialog looks for one with this test. A segment at 00:00 of a real day has a nonzero
// start time, so it counts as used even with a rate of 0.
bool IsEmpty(const _S_BASAL_SEGMNT& segment) { return segment.dtStartTime == 0 && segment.dFlowRate == 0; }

// Checks the same fields that Report goes through. Keep the two in step: a field tested only here
// would make Report switch to that tab and then move on without a message of its own.
bool HasProblem(const _S_BASAL_PROFILE_VALIDATION& v)
{
    if (v.nProfileNumber != DATA_VALID || v.dtDateTime != DATA_VALID || v.eInsulin != DATA_VALID ||
        v.nNumSegments != DATA_VALID)
        return true;
    return std::any_of(std::begin(v.basalSegments), std::end(v.basalSegments), [](const auto& s) {
        return s.dtStartTime != DATA_VALID || s.dFlowRate != DATA_VALID;
    });
}

// Keeps empty pieces and returns at least one piece: "a;b" gives "a" and "b", "a;" gives "a" and
// "", and an empty text gives one empty piece.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (true) {
        const std::size_t next = text.find(separator, at);
        parts.push_back(text.substr(at, next == std::string::npos ? std::string::npos : next - at));
        if (next == std::string::npos) break;
        at = next + 1;
    }
    return parts;
}

} // namespace

CDlgPumpProfilePage::CDlgPumpProfilePage(S_APP_CONTEXT* context) : CMeterSetupPage(context, IDD) {}

CDlgPumpProfilePage::~CDlgPumpProfilePage() = default;

// Replaces the working data with the patient's and brings it into the shape the rest of the page
// expects: an active number within range, at least four profiles, a start date in each and at
// least one used segment. m_pPump is kept for Validate and SaveToPatient.
void CDlgPumpProfilePage::LoadFromPatient(IUnknown* patient)
{
    m_pPump = Require<IPump>(patient);
    std::int32_t enabled = 0;
    CheckHr(m_pPump->GetPumpStatus(&enabled), "GetPumpStatus");
    m_enabled = enabled != 0;
    CheckHr(m_pPump->GetActiveProfileNumber(&m_active), "GetActiveProfileNumber");
    // The active number is used as an index after subtracting 1, so a value outside 1 to 4 falls
    // back to the first profile.
    if (m_active < 1 || m_active > kProfiles) m_active = 1;
    _S_BASAL_PROFILE* profiles = nullptr;
    std::int16_t count = 0;
    const HRESULT hr = m_pPump->GetAllBasalProfiles(&profiles, &count);
    // A null array leaves the list empty, and a negative count is treated as zero.
    m_profiles.assign(profiles, profiles ? profiles + std::max<std::int16_t>(count, 0) : profiles);
    // The array is freed before the result is checked, so a failed call that throws does not leak
    // it.
    CoTaskMemFree(profiles);
    CheckHr(hr, "GetAllBasalProfiles");
    // Missing profiles are appended with the next number: if the store returns two, numbers 3 and
    // 4 are added. The tabs index m_profiles directly and need these records to exist.
    while (m_profiles.size() < kProfiles) {
        _S_BASAL_PROFILE missing{};
        missing.nProfileNumber = std::int16_t(m_profiles.size() + 1);
        m_profiles.push_back(missing);
    }
    // Read once, so that every profile without a date gets the same moment.
    const DATE now = platform::sys::Now();
    for (_S_BASAL_PROFILE& profile : m_profiles) {
        if (profile.dtDateTime == 0) profile.dtDateTime = now;
        // A profile without segments starts one at 00:00 of today.
        if (std::all_of(std::begin(profile.basalSegments), std::end(profile.basalSegments), IsEmpty))
            profile.basalSegments[0].dtStartTime = std::floor(now);
        // The count covers all twelve slots, filled or not; free slots are recognised by IsEmpty,
        // not by this number.
        profile.nNumSegments = 12;
    }
    if (IsBuilt()) LoadControls();
    auto insulins = Require<IPatientInsulins>(patient);
    // S_FALSE is a success code, so it passes the check and is picked out here to show the notice.
    // This comes last, when the page already holds the new data.
    if (CheckHr(insulins->ValidateTesseraMeterInsulins(), "ValidateTesseraMeterInsulins") == S_FALSE)
        CDlgOrvMessage(this).DoModal(MSG_PUMP_PROFILE_NOTICE, 0x10014);
}

// Shared by SaveToPatient and StoreInto, which differ in whether the pump status goes before or
// after the profiles. A failing call throws, and the calls before it are not undone here.
void CDlgPumpProfilePage::Store(IPump* pump, bool statusFirst)
{
    // The call gets a copy, so nothing it does to the array reaches m_profiles.
    std::vector<_S_BASAL_PROFILE> profiles = m_profiles;
    if (statusFirst) CheckHr(pump->PutPumpStatus(m_enabled ? 1 : 0), "PutPumpStatus");
    CheckHr(pump->PutActiveProfileNumber(m_active), "PutActiveProfileNumber");
    CheckHr(pump->PutBasalProfiles(profiles.data(), std::int16_t(profiles.size())), "PutBasalProfiles");
    if (!statusFirst) CheckHr(pump->PutPumpStatus(m_enabled ? 1 : 0), "PutPumpStatus");
}

// Needs an earlier LoadFromPatient, which sets m_pPump. Failure is reported by an exception, so
// the return value is true whenever the method returns.
bool CDlgPumpProfilePage::SaveToPatient()
{
    if (!m_pPump) platform::com::ThrowComError(E_POINTER);
    Store(m_pPump.Get(), true);
    return true;
}

void CDlgPumpProfilePage::StoreInto(IUnknown* patient) { Store(Require<IPump>(patient).Get(), false); }

// With the pump switched off only the status is sent and the profiles are left out. Otherwise the
// profiles and the active number go in one call.
void CDlgPumpProfilePage::SendToMeter(VELMETERLib::ISetup* setup)
{
    if (!setup) platform::com::ThrowComError(E_POINTER);
    CheckHr(setup->PutPumpStatus(m_enabled ? 1 : 0), "PutPumpStatus");
    if (!m_enabled) return;
    // The meter object's record has the store's layout.
    static_assert(sizeof(VELMETERLib::_S_BASAL_PROFILE) == sizeof(_S_BASAL_PROFILE));
    // The records are copied as raw bytes, so both structures must agree field by field. The
    // assertion compares their sizes; a change to one structure has to be made in the other too.
    std::vector<VELMETERLib::_S_BASAL_PROFILE> profiles(m_profiles.size());
    std::memcpy(profiles.data(), m_profiles.data(), sizeof(_S_BASAL_PROFILE) * m_profiles.size());
    CheckHr(setup->PutBasalProfiles(profiles.data(), std::int16_t(profiles.size()), m_active), "PutBasalProfiles");
}

// ---- controls

namespace {

// Finds a hosted control by its object name, which is the id in decimal. The callers use the
// result without a null test, so the controls must have been built.
platform::ui::ControlSite* Site(const QWidget& page, int id)
{
    return page.findChild<platform::ui::ControlSite*>(QString::number(id));
}

// A value that is not a boolean counts as unchecked.
bool Checked(const QWidget& page, int id)
{
    const Variant checked = Site(page, id)->Driver().Get(Check::Checked);
    return checked.vt == VT_BOOL && checked.boolVal != VARIANT_FALSE;
}

LONG ComboIndex(const QWidget& page, int id) { return Site(page, id)->Driver().Call(Combo::GetSelectedIndex).lVal; }

// Returns 0 when the field does not hold a date. Callers that need to tell this from a real value
// ask DateValid.
DATE DateValue(const QWidget& page, int id)
{
    const Variant value = Site(page, id)->Driver().Get(DEdit::Value);
    return value.vt == VT_DATE ? value.date : 0;
}

// Only an explicit zero or false means invalid, since the answer may come as an integer or a
// boolean. An answer of another type counts as valid.
bool DateValid(const QWidget& page, int id)
{
    const Variant valid = Site(page, id)->Driver().Call(DEdit::IsValid);
    return !(valid.vt == VT_I4 && valid.lVal == 0) && !(valid.vt == VT_BOOL && valid.boolVal == VARIANT_FALSE);
}

void PutDate(const QWidget& page, int id, DATE date)
{
    // DATE is just a double in C++, so the type is set by hand to mark the value as a date and not
    // a plain number.
    Variant value;
    value.vt = VT_DATE;
    value.date = date;
    Site(page, id)->Driver().Put(DEdit::Value, value);
}

} // namespace

// Creates the controls and fills their fixed lists, but shows no profile; LoadControls does that.
// Returns false when a control cannot be hosted, and throws when a data object fails.
bool CDlgPumpProfilePage::BuildControls()
{
    using namespace PelControlsLib;
    auto* used = HostControl(IDC_PUMP_USED, CLSID_PelCheck, QRect(10, 10, 200, 22));
    auto* active = HostControl(IDC_ACTIVE, CLSID_PelCombo, QRect(220, 10, 180, 22));
    auto* tabs = HostControl(IDC_TABS, CLSID_PelTabs, QRect(10, 40, 520, 26));
    auto* caption = HostControl(IDC_CAPTION, CLSID_PelText, QRect(10, 72, 300, 22));
    auto* date = HostControl(IDC_START_DATE, CLSID_PelDEdit, QRect(10, 100, 120, 22));
    auto* time = HostControl(IDC_START_TIME, CLSID_PelDEdit, QRect(140, 100, 100, 22));
    auto* insulin = HostControl(IDC_INSULIN, CLSID_PelCombo, QRect(250, 100, 200, 22));
    if (!used || !active || !tabs || !caption || !date || !time || !insulin) return false;
    meter_dialogs::SetCaption(used, DialogText(IDC_PUMP_USED));
    for (auto* site : {used, caption}) site->Driver().Put(PelStockDisp::BackColor, Variant(LONG(GetBackColor())));
    date->Driver().Put(DEdit::FormatType, Variant(SHORT(Format_Date)));
    time->Driver().Put(DEdit::FormatType, Variant(SHORT(Format_Time)));

    const std::vector<std::string> names = Split(ProgramString(IDS_PROFILE_NAMES), ';');
    tabs->Driver().Put(Tabs::NumTabs, Variant(SHORT(kProfiles)));
    tabs->Driver().Put(Tabs::TransparentNonTabArea, Variant(false));
    for (int i = 0; i < kProfiles; ++i) {
        // With fewer names than profiles, the rest are named by number: two names leave the last
        // two tabs as "3" and "4".
        const std::string name = i < int(names.size()) ? names[std::size_t(i)] : std::to_string(i + 1);
        tabs->Driver().Call(Tabs::SetTabText, {Variant(SHORT(i)), Variant(name)});
        active->Driver().Call(Combo::AddItem, {Variant(name), Variant(LONG(i + 1))});
    }
    tabs->Events().On(Tabs::TabChanged, [this](SHORT from, SHORT to) { TabChanged(from, to); });

    // The insulins a meter of this family knows.
    const platform::com::ComPtr<IUnknown> system =
        meter_dialogs::OpenLocalised(m_pAppContext, VELORVIADATALib::CLSID_CoOrviaData, "CoOrviaData");
    platform::com::ComPtr<VELORVIADATALib::IInsulins> catalogue;
    CheckHr(system.As(catalogue), "CoOrviaData IInsulins");
    VELORVIADATALib::_S_INSULIN* known = nullptr;
    std::int16_t count = 0;
    const HRESULT hr = catalogue->GetTesseraMeterSpecificInsulins(&known, &count);
    bool hasNone = false;
    for (std::int16_t i = 0; known && i < count; ++i) hasNone = hasNone || known[i].eInsulin == VELORVIADATALib::INSULIN_NONE;
    // The list must offer a way to choose no insulin, so an entry is added in front if the
    // catalogue brings none. Its data is 0, the same value SelectedInsulin returns when nothing is
    // selected.
    if (SUCCEEDED(hr) && !hasNone) {
        platform::com::Bstr name, abbreviation;
        catalogue->GetInsulinName(VELORVIADATALib::INSULIN_NONE, name.GetAddress(), abbreviation.GetAddress());
        insulin->Driver().Call(Combo::AddItem, {Variant(name.ToUtf8()), Variant(LONG(0))});
    }
    for (std::int16_t i = 0; known && i < count; ++i) {
        insulin->Driver().Call(Combo::AddItem, {Variant(platform::com::BstrToUtf8(known[i].pszInsName)),
                                                Variant(LONG(known[i].eInsulin))});
        // The strings belong to the caller and are freed one by one before the array that holds
        // them. The list above already has its own UTF-8 text.
        SysFreeString(known[i].pszInsName);
        SysFreeString(known[i].pszInsAbbr);
    }
    CoTaskMemFree(known);
    // Checked only after the array is freed, so that an exception cannot skip the cleanup.
    CheckHr(hr, "GetTesseraMeterSpecificInsulins");

    // The grid: times in the program's language, rates with one decimal.
    const platform::com::ComPtr<IUnknown> measurement =
        meter_dialogs::OpenLocalised(m_pAppContext, VELORVIADATALib::CLSID_CoMeasurement, "CoMeasurement");
    platform::com::ComPtr<VELORVIADATALib::IPresentation> presentation;
    CheckHr(measurement.As(presentation), "CoMeasurement IPresentation");
    const unsigned long lcid = m_pAppContext->lcid;
    // Both formatters capture by value, so the grid keeps the presentation object alive for as
    // long as it may need to draw rates.
    auto grid = std::make_unique<CPumpPropsGridWnd>(
        [lcid](DATE t) { return CLocaleDateTime(lcid, lcid).Format(t, "%g"); },
        [presentation](double rate) {
            platform::com::Bstr text;
            CheckHr(presentation->GetNumberAsDisplayText(rate, 1, text.GetAddress()));
            return text.ToUtf8();
        },
        this);
    grid->SetDlgCtrlID(IDC_GRID);
    grid->setObjectName(QString::number(IDC_GRID));
    grid->setGeometry(10, 130, 420, 200);
    grid->SetupColumns({ProgramString(IDS_START_HEADER), ProgramString(IDS_END_HEADER), ProgramString(IDS_RATE_HEADER)});
    grid->SetPalette(m_pAppContext->hPalette);
    // The default item is set before the menu is moved into the grid, because the pointer here is
    // empty afterwards. If no menu was loaded, the grid gets a null one, which is why OnIdle tests
    // for it.
    std::unique_ptr<platform::ui::OwnerDrawMenu> menu = LoadPopupMenus(m_pAppContext->hResources, IDR_CONTEXT_MENU);
    if (menu)
        if (platform::ui::OwnerDrawMenu* popup = FirstPopup(menu.get()))
            if (QAction* item = FindMenuCommand(*popup, ID_EDIT_SEGMENT)) popup->setDefaultAction(item);
    grid->SetContextMenu(std::move(menu), m_pAppContext->hResources);
    grid->SetColor(CGridWnd::ROW_HEADER, COrvScheme::GetRGBColor(COrvScheme::CLR_DLG_GRID_HEADER));
    grid->SetColor(CGridWnd::SCROLL_BAR_BACK, COrvScheme::GetPalRGBColor(COrvScheme::CLR_DLG_GRID_HEADER));
    m_pGrid = grid.release(); // the page owns it now

    const std::pair<int, void (P::*)()> buttons[] = {{IDC_ADD, &P::OnAdd}, {IDC_EDIT, &P::OnEdit}, {IDC_DELETE, &P::OnDelete}};
    int top = 130;
    // The buttons are stacked 34 apart, at 130, 164 and 198. The handler is copied into the lambda
    // by name because a structured binding is awkward to capture directly and the lambda outlives
    // the loop.
    for (const auto& [id, handler] : buttons) {
        auto* button = HostControl(unsigned(id), CLSID_PelPush, QRect(440, top, 88, 26));
        if (!button) return false;
        meter_dialogs::SetCaption(button, DialogText(unsigned(id)));
        meter_dialogs::OnClick(button, [this, handler = handler] { (this->*handler)(); });
        top += 34;
    }
    setMinimumSize(540, 340);
    return true;
}

// Requires both built controls and loaded profiles.
void CDlgPumpProfilePage::LoadControls()
{
    Site(*this, IDC_PUMP_USED)->Driver().Put(Check::Checked, Variant(m_enabled));
    Site(*this, IDC_ACTIVE)->Driver().Call(Combo::SelectItem, {Variant(LONG(m_active - 1))});
    SelectTab(m_current);
    // Called explicitly because SelectTab refreshes the profile only when the index changes, and
    // here it is given the current one.
    ShowProfile(m_current);
}

std::int32_t CDlgPumpProfilePage::SelectedInsulin() const
{
    const LONG index = ComboIndex(*this, IDC_INSULIN);
    return index < 0 ? 0 : Site(*this, IDC_INSULIN)->Driver().Call(Combo::GetItemData, {Variant(index)}).lVal;
}

// Only fills the controls and the grid. Values typed for the previous profile are overwritten, so
// they must have been read before.
void CDlgPumpProfilePage::ShowProfile(int index)
{
    const _S_BASAL_PROFILE& profile = m_profiles[std::size_t(index)];
    PutDate(*this, IDC_START_DATE, std::floor(profile.dtDateTime));
    // The time field gets the full value, date included; ReadControls later takes only its
    // fraction.
    PutDate(*this, IDC_START_TIME, profile.dtDateTime);
    const auto combo = Site(*this, IDC_INSULIN)->Driver();
    const LONG items = combo.Call(Combo::GetCount).lVal;
    // Stays -1 when the profile's insulin is not in the list, and SelectItem then gets -1.
    LONG chosen = -1;
    for (LONG item = 0; item < items; ++item)
        if (combo.Call(Combo::GetItemData, {Variant(item)}).lVal == profile.eInsulin) chosen = item;
    combo.Call(Combo::SelectItem, {Variant(chosen)});
    m_pGrid->ShowProfile(profile);
}

// Switches tabs from code. The flag makes OnControlRequestEdit and TabChanged ignore the change,
// so no check can refuse it, and m_current is updated here instead. It does not read the controls,
// so callers do that first.
void CDlgPumpProfilePage::SelectTab(int index)
{
    m_changingTab = true;
    Site(*this, IDC_TABS)->Driver().Put(Tabs::SelectedTab, Variant(SHORT(index)));
    m_changingTab = false;
    if (index != m_current) {
        m_current = index;
        ShowProfile(index);
    }
}

// Copies the controls into memory without checking them; the checks follow in the callers. It
// writes to the profile at m_current, so it must run before that index moves to another tab.
void CDlgPumpProfilePage::ReadControls()
{
    m_enabled = Checked(*this, IDC_PUMP_USED);
    // No selection gives -1, which is raised to 0 and so means profile 1. Index 2 gives profile 3.
    m_active = std::int16_t(std::max<LONG>(ComboIndex(*this, IDC_ACTIVE), 0) + 1);
    _S_BASAL_PROFILE& profile = m_profiles[std::size_t(m_current)];
    profile.eInsulin = static_cast<VELORVIADATALib::_E_INSULIN>(SelectedInsulin());
    // Without an insulin the date fields are disabled, so the profile keeps the date it had.
    if (profile.eInsulin != VELORVIADATALib::INSULIN_NONE) {
        const DATE time = DateValue(*this, IDC_START_TIME);
        // Joins the day of one field with the time of the other: a date of 45000 and a time of
        // 45010.25 give 45000.25, which is 06:00 on the chosen day.
        profile.dtDateTime = std::floor(DateValue(*this, IDC_START_DATE)) + (time - std::floor(time));
    }
}

// ---- validation

void CDlgPumpProfilePage::DateOutOfRange()
{
    CLocaleDateTime format(platform::locale::LOCALE_USER_DEFAULT, m_pAppContext->lcid);
    CDlgOrvValidate(this).DoModal(MSG_DATE_OUT_OF_RANGE, false,
                                  {format.Format(kFirstDate, "%l"), format.Format(kLastDate, "%l")});
    Site(*this, IDC_START_DATE)->setFocus();
}

// Checks the controls, not m_profiles, so it applies to the shown profile only. Each failure shows
// its message and puts the focus on the field to correct.
bool CDlgPumpProfilePage::CheckDateTime()
{
    if (!DateValid(*this, IDC_START_DATE)) {
        CDlgOrvValidate(this).DoModal(MSG_DATE_INVALID, false);
        Site(*this, IDC_START_DATE)->setFocus();
        return false;
    }
    if (!DateValid(*this, IDC_START_TIME)) {
        CDlgOrvValidate(this).DoModal(MSG_TIME_INVALID, false);
        Site(*this, IDC_START_TIME)->setFocus();
        return false;
    }
    // The limits are whole days, so the time is cut off first. 31 December 2059 at 14:00 would
    // otherwise be greater than the last date and be refused.
    const DATE date = std::floor(DateValue(*this, IDC_START_DATE));
    if (date < kFirstDate || date > kLastDate) {
        DateOutOfRange();
        return false;
    }
    return true;
}

// Reads m_profiles, so ReadControls must have run. On failure it brings up the active profile's
// tab, where the insulin has to be chosen.
bool CDlgPumpProfilePage::CheckActiveInsulin()
{
    if (m_profiles[std::size_t(m_active - 1)].eInsulin != VELORVIADATALib::INSULIN_NONE) return true;
    CDlgOrvValidate(this).DoModal(MSG_PUMP_PROFILE_INVALID, false);
    SelectTab(m_active - 1);
    return false;
}

// Returns S_OK, or E_FAIL once the user has seen a message. The page's own checks run only with
// the pump in use, but the store validates all profiles either way.
HRESULT CDlgPumpProfilePage::Validate()
{
    ReadControls();
    if (m_enabled) {
        if (!CheckActiveInsulin()) return E_FAIL;
        // Only the shown profile has its date in the controls; for the others the store's
        // validation below decides.
        if (m_profiles[std::size_t(m_current)].eInsulin != VELORVIADATALib::INSULIN_NONE && !CheckDateTime())
            return E_FAIL;
    }
    // One result per profile in the same order, which lets Report use the index as a tab number.
    std::vector<_S_BASAL_PROFILE_VALIDATION> validation(m_profiles.size());
    const HRESULT hr =
        m_pPump->ValidateBasalProfiles(m_profiles.data(), validation.data(), std::int16_t(m_profiles.size()));
    if (SUCCEEDED(hr)) return S_OK;
    // Only this code means that the results describe bad data. Other failures are thrown.
    if (hr != E_MPT_INVALID_DATA) platform::com::ThrowComError(hr, "ValidateBasalProfiles");
    return Report(validation);
}

// Explains the first profile with a problem and stops there, so several faults surface one at a
// time. Errors the user can correct get their own message and the focus; the rest are logged and
// shown as unexpected.
HRESULT CDlgPumpProfilePage::Report(const std::vector<_S_BASAL_PROFILE_VALIDATION>& validation)
{
    const SYSTEMTIME now = platform::sys::GetLocalTime();
    auto unexpected = [this, &now](const char* text) {
        WriteErrorLogWithTime(kLogTitle, text, now);
        CDlgOrvMessage(this).DoModal(MSG_SETUP_UNEXPECTED_ERROR,
                                     CDlgOrvMessage::DLG_CONTINUE | CDlgOrvMessage::DLG_ICON_ERROR);
        return E_FAIL;
    };
    for (std::size_t i = 0; i < validation.size(); ++i) {
        const _S_BASAL_PROFILE_VALIDATION& v = validation[i];
        if (!HasProblem(v)) continue;
        // The tab is switched before the message, so the focus lands in the fields of the faulty
        // profile.
        SelectTab(int(i));
        if (v.nProfileNumber != DATA_VALID)
            return unexpected("An unexpected error occurred with one of the Basal profiles.  Please make sure all data is "
                              "correctly specified.");
        switch (v.dtDateTime) {
        case DATA_VALID: break;
        case VELORVIADATALib::DATA_INVALID_DATE:
        case VELORVIADATALib::DATA_INVALID_DATE_TIME:
            CDlgOrvValidate(this).DoModal(MSG_DATE_INVALID, false);
            Site(*this, IDC_START_DATE)->setFocus();
            return E_FAIL;
        case VELORVIADATALib::DATA_INVALID_TIME:
            CDlgOrvValidate(this).DoModal(MSG_TIME_INVALID, false);
            Site(*this, IDC_START_TIME)->setFocus();
            return E_FAIL;
        case VELORVIADATALib::DATA_ABOVE_LIMIT:
        case VELORVIADATALib::DATA_BELOW_LIMIT: DateOutOfRange(); return E_FAIL;
        default:
            return unexpected("An unexpected error occurred with the start date/time on one of the Basal profiles.  "
                              "Please make sure all data is correctly specified.");
        }
        if (v.eInsulin != DATA_VALID || v.nNumSegments != DATA_VALID)
            return unexpected("An unexpected error occurred with the Insulin Type on one of the Basal profiles.  Please "
                              "make sure all data is correctly specified.");
        for (const auto& segment : v.basalSegments) {
            if (segment.dFlowRate != DATA_VALID)
                return unexpected("An unexpected error occurred with the Flow Rate on one of the Basal Segments.  Please "
                                  "make sure all data is correctly specified.");
            if (segment.dtStartTime != DATA_VALID)
                return unexpected("An unexpected error occurred with the Start Time on one of the Basal Segments.  "
                                  "Please make sure all data is correctly specified.");
        }
    }
    // Reached when the store refused the data but no entry marks a field as bad. The caller still
    // gets a failure.
    return unexpected("An unexpected error was reported, but no error was uncovered.");
}

// ---- tabs

bool CDlgPumpProfilePage::OnControlRequestEdit(int controlId, DISPID id)
{
    if (controlId != IDC_TABS || id != Tabs::SelectedTab || m_changingTab || !IsBuilt()) return true;
    ReadControls();
    // The active profile must have an insulin while the pump is in use. Other profiles may stay
    // without one, and then their date is not checked.
    if (m_current == m_active - 1) {
        if (!m_enabled) return true;
        if (!CheckActiveInsulin()) return false;
        return m_profiles[std::size_t(m_current)].eInsulin == VELORVIADATALib::INSULIN_NONE || CheckDateTime();
    }
    if (m_enabled && m_profiles[std::size_t(m_current)].eInsulin != VELORVIADATALib::INSULIN_NONE)
        return CheckDateTime();
    return true;
}

// Runs after the change. The old tab's edits were already taken in OnControlRequestEdit; reading
// all controls after m_current moves would write the old profile's values into the new one.
void CDlgPumpProfilePage::TabChanged(int, int to)
{
    if (m_changingTab || to < 0 || to >= kProfiles) return;
    m_active = std::int16_t(std::max<LONG>(ComboIndex(*this, IDC_ACTIVE), 0) + 1);
    m_current = to;
    ShowProfile(to);
    OnIdle();
}

// ---- state

void CDlgPumpProfilePage::OnIdle()
{
    if (!IsBuilt()) return;
    const bool used = Checked(*this, IDC_PUMP_USED);
    // Without an insulin, dates and segments cannot be edited, although the insulin list stays
    // open to choose one.
    const bool insulin = used && SelectedInsulin() != 0;
    for (int id : {int(IDC_TABS), int(IDC_ACTIVE), int(IDC_INSULIN)}) meter_dialogs::Enable(Site(*this, id), used);
    for (int id : {int(IDC_START_DATE), int(IDC_START_TIME)}) meter_dialogs::Enable(Site(*this, id), insulin);
    if (insulin)
        m_pGrid->Enable();
    else
        m_pGrid->Disable();
    const long rows = m_pGrid->GetRowCount();
    const bool selected = insulin && m_pGrid->SelectedSegment() >= 0;
    // At least two rows are needed, so that a profile keeps one segment. Adding stops at the
    // twelve slots of a profile.
    const bool canDelete = insulin && rows >= 2 && selected;
    const bool canAdd = insulin && rows < 12;
    meter_dialogs::Enable(Site(*this, IDC_ADD), canAdd);
    meter_dialogs::Enable(Site(*this, IDC_EDIT), selected);
    meter_dialogs::Enable(Site(*this, IDC_DELETE), canDelete);
    if (QMenu* menu = m_pGrid->GetContextSubMenu()) {
        EnableCommand(*menu, ID_ADD_SEGMENT, rows <= 11);
        EnableCommand(*menu, ID_EDIT_SEGMENT, selected);
        EnableCommand(*menu, ID_DELETE_SEGMENT, rows >= 2 && selected);
    }
    meter_dialogs::SetCaption(Site(*this, IDC_CAPTION),
                              COrvMessageText::ExpandInserts(ProgramString(IDS_CAPTION), {std::to_string(m_current + 1)}));
}

// ---- segments

void CDlgPumpProfilePage::ShowSegmentDialog(bool edit)
{
    _S_BASAL_PROFILE& profile = m_profiles[std::size_t(m_current)];
    int segment = -1;
    if (edit) {
        segment = m_pGrid->SelectedSegment();
        if (segment < 0) return;
    } else {
        // The first free segment of all twelve.
        for (int i = 0; i < 12 && segment < 0; ++i)
            if (IsEmpty(profile.basalSegments[i])) segment = i;
        if (segment < 0) return;
    }
    CDlgAddEditPumpTimeBlock dialog(m_pAppContext, this);
    dialog.SetCaption(ProgramString(edit ? IDS_EDIT_CAPTION : IDS_ADD_CAPTION));
    dialog.SetEdit(edit);
    if (edit) {
        dialog.SetStartTimeBefore(profile.basalSegments[segment].dtStartTime);
        dialog.SetFlowRate(profile.basalSegments[segment].dFlowRate);
    }
    for (const std::string& text : m_pGrid->StartTexts()) dialog.AddUsedStartTime(text);
    if (dialog.DoModal() != platform::ui::IDOK) return;
    profile.basalSegments[segment] = {dialog.GetStartTime(), dialog.GetFlowRate()};
    m_pGrid->ShowProfile(profile);
    // The slot's row is looked up after the redraw, since a changed start time may move it. Row 0
    // means the slot has no row.
    if (const long row = m_pGrid->RowOfSegment(segment)) m_pGrid->SelectRow(row);
}

void CDlgPumpProfilePage::OnAdd()
{
    ShowSegmentDialog(false);
    OnIdle();
}

void CDlgPumpProfilePage::OnEdit()
{
    ShowSegmentDialog(true);
    OnIdle();
}

void CDlgPumpProfilePage::OnDelete()
{
    const int segment = m_pGrid->SelectedSegment();
    // Repeats the limit that OnIdle applies to the button, so the last segment stays whichever way
    // the command arrives.
    if (segment < 0 || m_pGrid->GetRowCount() < 2) return;
    // Taken before the slot is cleared, while the segment still has a row.
    const long row = m_pGrid->RowOfSegment(segment);
    _S_BASAL_PROFILE& profile = m_profiles[std::size_t(m_current)];
    profile.basalSegments[segment] = {0, 0};
    m_pGrid->ShowProfile(profile);
    // Selects the row above the deleted one: deleting row 3 selects row 2, and deleting row 1
    // keeps row 1.
    m_pGrid->SelectRow(std::max(1L, row - 1));
    // With one row left, OnIdle disables the delete button, so the focus is moved to the grid
    // first.
    if (m_pGrid->GetRowCount() == 1) m_pGrid->setFocus();
    OnIdle();
}

// Receives the grid's notifications and the commands of its context menu. A double click edits the
// selected segment and any other grid notification refreshes the states. Menu commands share the
// button handlers, and events not handled here go to the base class.
bool CDlgPumpProfilePage::event(QEvent* event)
{
    if (event->type() == platform::ui::NotifyEvent::EventType()) {
        const auto& header = static_cast<platform::ui::NotifyEvent*>(event)->Header();
        if (header.idFrom == IDC_GRID) {
            if (header.code == CGridWnd::kNotifyDblClick) OnEdit();
            else OnIdle();
            return true;
        }
    }
    if (event->type() == platform::ui::WindowMessageEvent::EventType()) {
        auto* message = static_cast<platform::ui::WindowMessageEvent*>(event);
        if (message->Message() == CGridWnd::kCommandMessage) {
            switch (message->WParam()) {
            case ID_ADD_SEGMENT: OnAdd(); break;
            case ID_EDIT_SEGMENT: OnEdit(); break;
            case ID_DELETE_SEGMENT: OnDelete(); break;
            default: break;
            }
            return true;
        }
    }
    return CMeterSetupPage::event(event);
}
