/*
 * Runs the common part of a settings page: a date-range group, an optional dialog supplied by the
 * derived page, and the traffic between them and the report objects. OnInitDialog reads the
 * objects, builds and fills the controls, and connects last. User changes come in through OnNotify
 * and reach the objects when the derived page applies them; changes made to the objects come in
 * through OnObjectChanged and are loaded into the controls. Three flags, initialising_, reloading_
 * and changingRange_, keep the two directions from answering each other.
 */
#include "reports/graph/src/pages/CReportSettingsPage.h"

#include "reports/common/COrvControlModuleExt.h"
#include "reports/graph/src/pages/ScopedValue.h"

#include "VelReport/ExReport.h"
#include "VelReport/VelReport.h"
#include "VelUtilities/CDlgOrvContained.h"
#include "common/errorlog/ErrorLog.h"
#include "platform/com/ComError.h"

#include <cmath>

using namespace VELGRIDREPORTSLib;
namespace com = platform::com;

namespace {

// Where the group and the page's dialog go, in dialog units.
constexpr platform::gdi::RECT kGroupPlace{7, 7, 193, 43};
constexpr platform::gdi::RECT kDialogPlace{7, 50, 193, 60};

std::vector<ICompositePropertyPageImpl::Placeholder> PlaceholdersOf(unsigned group, unsigned dialog)
{
    std::vector<ICompositePropertyPageImpl::Placeholder> places{{group, kGroupPlace}};
    // A dialog id of 0 means a page with the group alone; OnInitDialog then skips CreateDialog
    // too.
    if (dialog) places.push_back({dialog, kDialogPlace});
    return places;
}

} // namespace

CReportSettingsPage::CReportSettingsPage(unsigned templateId, unsigned group, unsigned dialog)
    : ICompositePropertyPageImpl(templateId, PlaceholdersOf(group, dialog)), groupPlaceholder_(group),
      dialogPlaceholder_(dialog)
{
}

void CReportSettingsPage::ForEachObject(const std::function<void(IOrvReportSettings&)>& body) const
{
    for (const com::ComPtr<IUnknown>& object : Objects()) {
        com::ComPtr<IOrvReportSettings> settings;
        // An object without the interface ends the loop by a throw, after the body has already run
        // on the objects before it.
        com::CheckHr(object->QueryInterface(IOrvReportSettings::Iid, settings.ReleaseAndGetVoidAddress()),
                     "the object has no report settings");
        body(*settings.Get());
    }
}

com::ComPtr<IOrvReportSettings> CReportSettingsPage::FirstSettings() const
{
    if (Objects().empty()) throw com::ComError(E_UNEXPECTED, "the page has no object");
    com::ComPtr<IOrvReportSettings> settings;
    com::CheckHr(Objects().front()->QueryInterface(IOrvReportSettings::Iid, settings.ReleaseAndGetVoidAddress()),
                 "the object has no report settings");
    return settings;
}

void CReportSettingsPage::ReadRange(IOrvReportSettings& settings)
{
    _E_DATE_RANGE range{};
    DATE start = 0, end = 0;
    com::CheckHr(settings.GetDateRange(&range, &start, &end), "the report's range");
    ranges_.PutDateRange(range, start, end);
    _E_DATE_RANGE* list = nullptr;
    std::int16_t count = 0;
    com::CheckHr(settings.get_DateRangeList(&list, &count), "the report's ranges");
    // A null list or a count of zero or less leaves offered_ empty. The entries are copied, so the
    // list, which the caller must free, can go at once.
    offered_.assign(list, list + (list && count > 0 ? count : 0));
    CoTaskMemFree(list);
}

void CReportSettingsPage::OnInitDialog()
{
    // While this is set OnNotify and OnObjectChanged return at once. It is cleared only at the end
    // of the try block, so a failed initialisation leaves it set.
    initialising_ = true;
    try {
        VelReport::SetLocale(Module().GetLocale());
        // The selection speaks the library's language: made once that is set.
        ranges_.Initialize();
        // Each object overwrites what the one before it left, so with several objects the last
        // one's values are shown.
        ForEachObject([this](IOrvReportSettings& settings) {
            ReadSettings(settings);
            ReadRange(settings);
        });
        group_ = std::make_unique<CDlgReportDateRangeGroup>();
        _E_DATE_RANGE range{};
        DATE start = 0, end = 0;
        ranges_.GetDateRange(range, start, end);
        group_->PutDateRangeList(offered_.data(), static_cast<short>(offered_.size()));
        group_->PutDates(range, start, end);
        if (!group_->Create(Dialog(), IDC_DATE_RANGE_GROUP))
            throw com::ComError(E_FAIL, "the date-range group cannot be made");
        group_->move(PlaceholderCorner(groupPlaceholder_));
        group_->show();
        if (dialogPlaceholder_) {
            dialog_ = CreateDialog(Dialog());
            if (!dialog_) throw com::ComError(E_FAIL, "the page's dialog cannot be made");
            dialog_->move(PlaceholderCorner(dialogPlaceholder_));
            dialog_->show();
        }
        // The controls get their values before Connect, so a change reported by an object finds
        // them complete.
        InitDialogValues();
        Connect();
        initialising_ = false;
    } catch (const com::ComError& e) {
        // The page stays as far as it came, inert.
        LogError(e.Code(), (std::string("_com_error in settings page initialisation: ") + e.what()).c_str(), nullptr);
    } catch (const ExOrvia& e) {
        LogError(e.GetCode(), "ExOrvia in settings page initialisation", nullptr);
    }
}

void CReportSettingsPage::OnDestroyDialog()
{
    // Disconnected first, so that no object change reaches controls being torn down. dialog_ does
    // not own its target and is cleared once DestroyDialog has released it.
    Disconnect();
    DestroyDialog();
    dialog_ = nullptr;
    group_.reset();
}

void CReportSettingsPage::OnDialogFocus()
{
    if (group_) group_->SetFocusToTab(true);
}

void CReportSettingsPage::OnNotify(unsigned id, unsigned code)
{
    if (initialising_) return;
    const bool fromGroup = id == IDC_DATE_RANGE_GROUP;
    // Tab leaving one part enters the other at its first control, and Shift+Tab enters it at its
    // last, which makes a ring of the two.
    CDlgOrvContained* other = fromGroup ? dialog_ : static_cast<CDlgOrvContained*>(group_.get());
    // A page with the group alone runs its Tab order round within the group.
    if (!other) other = group_.get();
    switch (code) {
    case CDlgOrvContained::NOTIFY_SHIFT_TAB:
        if (other) other->SetFocusToTab(false);
        return;
    case CDlgOrvContained::NOTIFY_TAB:
        if (other) other->SetFocusToTab(true);
        return;
    case CDlgOrvContained::NOTIFY_HELP: AskForHelp(); return;
    default: break;
    }
    if (fromGroup) {
        // reloading_ is up while the page itself puts dates into the group, so those do not count
        // as the user's change.
        if (code == CDlgDateRangeGroup::NOTIFY_DATE_RANGE_CHANGED && !reloading_) OnGroupRangeChanged();
        return;
    }
    OnDialogCode(id, code);
}

void CReportSettingsPage::OnGroupRangeChanged()
{
    // While this is up, OnObjectChanged ignores a reported range change, which would otherwise
    // reload the group under the user's hands.
    ScopedValue<bool> handling(changingRange_, true);
    _E_DATE_RANGE range{};
    DATE start = 0, end = 0;
    ranges_.GetDateRange(range, start, end);
    // The same kind, start and day of the end: nothing the report would show differently.
    if (group_->GetDateRange() == range && group_->GetStartDate() == start &&
        std::floor(group_->GetEndDate()) == std::floor(end))
        return;
    OnRangeChange();
    SetDirty(true);
}

void CReportSettingsPage::OnObjectChanged(DISPID dispid)
{
    if (!Dialog() || initialising_) return;
    if (dispid == OrvReportSettingsDisp::PutDateRange) {
        if (!changingRange_) ReloadRange();
        return;
    }
    // Loading a setting may move controls, so group codes that arrive meanwhile must not mark the
    // page dirty.
    ScopedValue<bool> reloading(reloading_, true);
    OnSettingChanged(dispid);
}

void CReportSettingsPage::ReloadRange()
{
    ScopedValue<bool> reloading(reloading_, true);
    ReadRange(*FirstSettings().Get());
    _E_DATE_RANGE range{};
    DATE start = 0, end = 0;
    ranges_.GetDateRange(range, start, end);
    group_->PutDates(range, start, end);
    OnRangeReloaded();
}

void CReportSettingsPage::NormalisedRange(_E_DATE_RANGE& range, DATE& start, DATE& end)
{
    // The group's dates go through ranges_ and come back in its form, which the group then shows
    // too. This also makes them the range that OnGroupRangeChanged compares with next.
    ranges_.PutDateRange(group_->GetDateRange(), group_->GetStartDate(), group_->GetEndDate());
    ranges_.GetDateRange(range, start, end);
    group_->PutDates(range, start, end);
}

void CReportSettingsPage::ApplyRange(IOrvReportSettings& settings)
{
    _E_DATE_RANGE range{};
    DATE start = 0, end = 0;
    NormalisedRange(range, start, end);
    com::CheckHr(settings.PutDateRange(range, start, end), "the report refused the range");
}
