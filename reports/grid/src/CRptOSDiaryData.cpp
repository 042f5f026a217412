/*
 * Runs the on-screen diary report: it moves the chosen date range, the records and the selection
 * between the model, the date-range group and the grid. Initialize must come first, because it
 * stores the model pointer that Update, LayoutReport and the Shift+Tab handling test before doing
 * anything. The add, edit and delete commands leave the record and top row to show in
 * selectRecord_ and topRecord_, and the next Update uses them and resets them to 0. Update ends by
 * recomputing the command states from the new selection, which the buttons, the grid's menu and
 * CommandEnabled then share.
 */
#include "reports/grid/src/CRptOSDiaryData.h"

#include "reports/grid/src/CDailyDiaryGridWnd.h"
#include "reports/grid/src/CRptCmnDiaryData.h"
#include "reports/grid/src/DiaryRecordEditor.h"
#include "reports/grid/src/GridResources.h"
#include "reports/grid/src/StoreNewDiaryRecord.h"

#include "PelControls/PelControlsIds.h"
#include "VelReport/CDlgReportDateRangeGroup.h"
#include "VelUtilities/CDlgOrvMessage.h"
#include "VelUtilities/MenuResource.h"
#include "VelUtilities/NotStored.h"
#include "common/errorlog/ErrorLog.h"
#include "reports/common/COrvControlModuleExt.h"
#include "platform/com/ComError.h"
#include "platform/com/Variant.h"
#include "platform/db/DbError.h"
#include "platform/sys/Clock.h"
#include "platform/ui/ControlSite.h"
#include "platform/ui/GdiHandleNumbers.h"

#include <QApplication>
#include <QMenu>
#include <QWidget>

#include <algorithm>
#include <cmath>

using namespace VELGRIDREPORTSLib;
namespace com = platform::com;

namespace {

// Runs `store`, the store of the reading typed in `dialog`: a read or write
// the database refused on its way (another program holding it, a full disk)
// is logged with `context` and told with its cause over the dialog, which
// keeps what was typed (false). Other failures go on to the caller.
template <class Store>
bool StoreTyped(QWidget* dialog, const char* context, Store store)
{
    // Built before the store runs, so that the cause it gives in the handler belongs to a failure
    // during this call. A cause of 0 means the database refused nothing, and the error is rethrown
    // unchanged.
    const platform::db::FailureWatch watch;
    try {
        return store();
    } catch (const com::ComError& error) {
        const DWORD cause = watch.cause();
        if (!cause) throw;
        LogError(error.Code(), (std::string(context) + ": " + error.what()).c_str(), nullptr);
        not_stored::Tell(dialog, not_stored::What::Change, cause);
        return false;
    }
}

constexpr DISPID kButtonPalette = PelControlsLib::PelPushDisp::Palette;
constexpr DISPID kButtonEnabled = PelControlsLib::PelStockDisp::Enabled;
// These values index both parts_.buttons and buttons_, so the two arrays must keep the order add,
// edit, delete.
enum { kAdd = 0, kEdit = 1, kDelete = 2 };

// Whether `part` (a hosted control's site or a window) holds the keyboard focus.
bool HoldsFocus(const QWidget* part)
{
    // A descendant counts as well, because the focus may sit on a widget inside the grid or inside
    // the site of a hosted control.
    const QWidget* focus = QApplication::focusWidget();
    return part && focus && (part == focus || part->isAncestorOf(focus));
}

// For a control site the focus goes to the hosted widget. A site without one takes the focus
// itself, and a null part is ignored.
void Focus(QWidget* part)
{
    if (auto* site = dynamic_cast<platform::ui::ControlSite*>(part); site && site->ControlWidget())
        site->ControlWidget()->setFocus(Qt::TabFocusReason);
    else if (part)
        part->setFocus(Qt::TabFocusReason);
}

} // namespace

void CRptOSDiaryData::Initialize(const Parts& parts, CRptCmnDiaryData* model, std::int32_t paletteNumber)
{
    CReportOnScreen::Initialize(0, model);
    model_ = model;
    parts_ = parts;
    paletteNumber_ = paletteNumber;
    // Emptied first so that a repeated call does not append three more drivers and break the match
    // between index and button.
    buttons_.clear();
    for (platform::ui::ControlSite* site : parts_.buttons) {
        if (!site || !site->Control()) throw com::ComError(E_POINTER, "a diary button is missing");
        buttons_.emplace_back(site->Control());
        buttons_.back().Put(kButtonPalette, com::Variant(static_cast<LONG>(paletteNumber_)));
    }
    if (!parts_.group) throw com::ComError(E_POINTER, "the date-range group is missing");
    parts_.group->PutNoRecords(true);
    // Must run before the Update at the end, which reads the range back out of the group and puts
    // it into the model. The group therefore has to show the model's range by then.
    RefreshDateRangeGroup();
    if (!parts_.grid) throw com::ComError(E_POINTER, "the diary grid is missing");
    parts_.grid->SetFormatter(model_);
    parts_.grid->SetupGrid();
    parts_.grid->SetPalette(GetPalette());
    const platform::locale::SatelliteBundle* satellite = ThisControlModule().GetResourceInstance();
    parts_.grid->SetContextMenu(LoadPopupMenus(satellite, kDiaryMenu), satellite);
    parts_.grid->Redraw();
    parts_.group->move(parts_.placeholder.topLeft());
    parts_.group->show();
    Update(nullptr);
}

// Clears the pointers and drivers without deleting the widgets. The record editor and the store
// callback stay set, so a later Initialize finds them again.
void CRptOSDiaryData::Uninitialize()
{
    buttons_.clear();
    parts_ = Parts();
    model_ = nullptr;
    canAdd_ = canEdit_ = canDelete_ = false;
    CReportOnScreen::Uninitialize();
}

// Answers from the flags of the last UpdateCommandStates and does not look at the grid, so a
// changed selection shows here only after that method has run.
bool CRptOSDiaryData::CommandEnabled(_E_REPORT_COMMAND command)
{
    switch (command) {
    case RC_ADD: return canAdd_;
    case RC_EDIT: return canEdit_;
    case RC_DELETE: return canDelete_;
    default: return false;
    }
}

bool CRptOSDiaryData::CommandSupported(_E_REPORT_COMMAND command)
{
    return command == RC_ADD || command == RC_EDIT || command == RC_DELETE;
}

void CRptOSDiaryData::GetSettingsPages(tagCAUUID* pages)
{
    pages->cElems = 0;
    pages->pElems = nullptr;
}

void CRptOSDiaryData::LayoutReport(const platform::gdi::CSize& size)
{
    const int width = size.cx, height = size.cy;
    if (width <= 0 || height <= 0 || !model_) return;
    const int left = parts_.placeholder.left(), top = parts_.placeholder.top();
    // The grid starts a margin below the group as it stands (its boxes may
    // reach below the placeholder), never over it.
    const QRect group = parts_.group->geometry().united(parts_.group->childrenRect().translated(parts_.group->pos()));
    // QRect::bottom() is top + height - 1, so the 1 added gives the first free pixel line below
    // the group.
    const int bottom = std::max(parts_.placeholder.bottom(), group.bottom()) + 1;
    int x = width, y = height;
    // Places the buttons from right to left, each x building on the one before. With width 400, a
    // margin of 10 and buttons 80 wide, delete lands at 310, edit at 220 and add at 130.
    for (int i = kDelete; i >= kAdd; --i) {
        platform::ui::ControlSite* button = parts_.buttons[i];
        const QSize extent = button->size();
        x = i == kDelete ? width - (left + extent.width()) : x - (extent.width() + left);
        y = height - (top + extent.height());
        button->move(x, y);
    }
    // The height leaves one margin above the buttons: with top 10, bottom 60 and y 265 the grid
    // starts at 70, is 185 high and ends at 255. In a window too low for this the height stops at
    // 0 instead of going negative.
    parts_.grid->setGeometry(left, top + bottom, width - 2 * left, std::max(0, y - top - (top + bottom)));
    parts_.grid->Redraw();
}

void CRptOSDiaryData::UpdateCommandStates()
{
    std::vector<long> selected;
    if (parts_.grid) parts_.grid->GetSelectedRecords(selected);
    // Adding and editing open the record dialog: without one they stay
    // disabled rather than offer a command that does nothing.
    canAdd_ = model_ && editor_;
    canEdit_ = model_ && editor_ && selected.size() == 1;
    canDelete_ = model_ && !selected.empty();
    SetButtonEnabled(kAdd, canAdd_);
    SetButtonEnabled(kEdit, canEdit_);
    SetButtonEnabled(kDelete, canDelete_);
    if (QMenu* menu = parts_.grid ? parts_.grid->GetContextSubMenu() : nullptr) {
        EnableCommand(*menu, kMenuAdd, canAdd_);
        EnableCommand(*menu, kMenuDelete, canDelete_);
        EnableCommand(*menu, kMenuEdit, canEdit_);
        // Editing, when possible, is what a double click would do.
        menu->setDefaultAction(canEdit_ ? FindMenuCommand(*menu, kMenuEdit) : nullptr);
    }
}

void CRptOSDiaryData::SetButtonEnabled(int index, bool enabled)
{
    // buttons_ is empty before Initialize and after Uninitialize, when parts_.buttons holds null
    // pointers; this check keeps them from being used.
    if (static_cast<std::size_t>(index) >= buttons_.size()) return;
    parts_.buttons[index]->setEnabled(enabled);
    buttons_[static_cast<std::size_t>(index)].Put(kButtonEnabled, com::Variant(enabled));
}

void CRptOSDiaryData::RefreshDateRangeGroup()
{
    _E_DATE_RANGE* list = nullptr;
    short count = 0;
    model_->GetDateRangeList(&list, &count);
    // The list comes from the COM task allocator and belongs to this method. The guard frees it on
    // every way out, also when a later call throws.
    struct Free {
        _E_DATE_RANGE* list;
        ~Free() { CoTaskMemFree(list); }
    } free{list};
    parts_.group->PutDateRangeList(list, count);
    _E_DATE_RANGE range{};
    DATE start = 0, end = 0;
    model_->GetDateRange(range, start, end);
    parts_.group->PutDates(range, start, end);
}

void CRptOSDiaryData::OnDateRangeChanged()
{
    const _E_DATE_RANGE range = parts_.group->GetDateRange();
    model_->PutDateRange(range, parts_.group->GetStartDate(), parts_.group->GetEndDate());
    if (range == DATERANGE_RANGE && lastRange_ == DATERANGE_ALL && model_->GetRecordCount() == 0) {
        // Nothing to show either way: today to today, without reloading.
        const DATE today = std::floor(platform::sys::Now());
        model_->PutDateRange(DATERANGE_RANGE, today, today);
        _E_DATE_RANGE kept{};
        DATE start = 0, end = 0;
        model_->GetDateRange(kept, start, end);
        parts_.group->PutDates(kept, start, end);
    } else {
        Update(nullptr);
    }
    // Keeps the choice made in the group, so the shortcut above applies only on the step from ALL
    // to RANGE and not when the days of a range are changed.
    lastRange_ = range;
}

bool CRptOSDiaryData::DeleteRecords()
{
    bool changed = false;
    constexpr std::uint32_t kQuestion = CDlgOrvMessage::DLG_YES | CDlgOrvMessage::DLG_NO | CDlgOrvMessage::DLG_DEFAULT_NO;
    if (CDlgOrvMessage(parts_.dialog).DoModal(MSG_CONFIRM_DELETE_DIARY_RECORDS, kQuestion) == CDlgOrvMessage::kYes) {
        std::vector<long> selected;
        parts_.grid->GetSelectedRecords(selected);
        if (!selected.empty()) {
            std::vector<std::uint32_t> indexes(selected.begin(), selected.end());
            // The index is kept, not the record: when only record 4 is deleted, the former record
            // 5 moves up to 4 and is selected at the next reload.
            selectRecord_ = selected.front();
            // Grid rows are one higher than record indexes, so top row 6 is record 5; the maximum
            // keeps row 0 from giving -1.
            topRecord_ = std::max(0L, parts_.grid->GetTopRow() - 1);
            parts_.grid->ClearSelection(true);
            model_->DeleteRecords(indexes);
            changed = true;
        }
    }
    parts_.grid->View().setFocus();
    return changed;
}

// With a store set, untold stays false, because the container already knows of the change. Without
// one the change counts as stored and the caller must pass it on.
bool CRptOSDiaryData::StoreChange(bool& untold)
{
    if (store_) return store_();
    untold = true;
    return true;
}

bool CRptOSDiaryData::AddRecord()
{
    VELMETAPATIENTLib::_S_DIARY_DATA record{};
    bool untold = false;
    const auto store = [this, &untold](VELMETAPATIENTLib::_S_DIARY_DATA& typed, QWidget* dialog) {
        selectRecord_ = 0;
        topRecord_ = std::max(0L, parts_.grid->GetTopRow() - 1);
        // Read before the new record goes in, so that Update can tell whether the top row still
        // shows the same record. It is 0 when there is no record at that index.
        topTime_ = topRecord_ < model_->GetRecordCount() ? model_->ReadRecord(topRecord_).dtDateTime : 0;
        // Keeping the stored record at the overlap question changes nothing.
        bool kept = false;
        if (!StoreTyped(dialog, "CRptOSDiaryData::AddRecord", [&] {
                kept = !StoreNewDiaryRecord(*model_, typed, dialog);
                return true;
            }))
            return false;
        // True without StoreChange: nothing was written, so untold stays false and no reload is
        // prepared.
        if (kept) return true;
        // The reload after the store selects the added record.
        justAdded_ = true;
        // The time and the flag are set before StoreChange, because the store may already reload
        // the views through Update, which uses both.
        addedTime_ = typed.dtDateTime;
        RefreshDateRangeGroup(); // adding may have widened the range
        if (StoreChange(untold)) return true;
        // Dropped after a refusal, so that a later reload does not look for a record that was not
        // stored.
        justAdded_ = false;
        RefreshDateRangeGroup(); // back to the stored records' range
        return false;
    };
    if (editor_) editor_->Add(*model_, parts_.dialog, record, store);
    parts_.grid->View().setFocus();
    return untold;
}

bool CRptOSDiaryData::EditRecord()
{
    std::vector<long> selected;
    parts_.grid->GetSelectedRecords(selected);
    VELMETAPATIENTLib::_S_DIARY_DATA record{};
    bool untold = false;
    // The index is copied here, before the dialog opens, so the edit stays on that row whatever
    // happens to the selection meanwhile. The 0 for an empty selection is never used, as the
    // dialog then does not run.
    const auto store = [this, &untold, index = selected.empty() ? 0L : selected.front()](
                           VELMETAPATIENTLib::_S_DIARY_DATA& typed, QWidget* dialog) {
        selectRecord_ = index;
        topRecord_ = std::max(0L, parts_.grid->GetTopRow() - 1);
        // The index is one of the diary's own rows: the store finds it in the
        // rows last read, which another view, or a store refused meanwhile
        // that read the patient again, may have read since.
        if (!StoreTyped(dialog, "CRptOSDiaryData::EditRecord", [&] {
                model_->GetRecordset();
                model_->UpdateRecord(index, typed);
                return true;
            }))
            return false;
        return StoreChange(untold);
    };
    if (editor_ && !selected.empty()) editor_->Edit(*model_, selected.front(), parts_.dialog, record, store);
    parts_.grid->View().setFocus();
    return untold;
}

bool CRptOSDiaryData::HasSelection() const
{
    std::vector<long> selected;
    if (parts_.grid) parts_.grid->GetSelectedRecords(selected);
    return !selected.empty();
}

void CRptOSDiaryData::FocusDateRangeGroup()
{
    if (parts_.group) parts_.group->SetFocusToTab(true);
}

void CRptOSDiaryData::FocusFromDateRangeGroup(bool forward)
{
    if (!model_) return;
    if (forward)
        Focus(HasSelection() ? static_cast<QWidget*>(&parts_.grid->View()) : parts_.buttons[kAdd]);
    else
        Focus(parts_.buttons[canDelete_ ? kDelete : canEdit_ ? kEdit : kAdd]);
}

bool CRptOSDiaryData::ProcessTab() { return false; }

bool CRptOSDiaryData::ProcessShiftTab()
{
    if (!model_) return false;
    if (HoldsFocus(parts_.grid)) {
        parts_.group->SetFocusToTab(false);
        return true;
    }
    if (HoldsFocus(parts_.buttons[kAdd])) {
        if (HasSelection())
            Focus(&parts_.grid->View());
        else
            parts_.group->SetFocusToTab(false);
        return true;
    }
    return false;
}

void CRptOSDiaryData::Update(const _S_REPORT_HINT* hint)
{
    if (!model_) return;
    const bool unitsChanged = hint && hint->displayUnitsChanged;
    std::vector<long> selection;
    if (unitsChanged) {
        // Taken before SetRecordset below replaces the rows, so that the selection can be restored
        // after the new units are shown.
        parts_.grid->GetSelectedRecords(selection);
        parts_.grid->UpdateHeaders(true);
    }
    if (!model_->GetMetaPatient()) return;
    // The group's range goes to the model before the records are read, and the range the model
    // then holds is written back to the group further down.
    model_->PutDateRange(parts_.group->GetDateRange(), parts_.group->GetStartDate(), parts_.group->GetEndDate());
    const com::ComPtr<IUnknown> records = model_->GetRecordset();
    const bool none = !records || model_->GetRecordCount() == 0;
    parts_.group->PutNoRecords(none);
    _E_DATE_RANGE range{};
    DATE start = 0, end = 0;
    model_->GetDateRange(range, start, end);
    parts_.group->PutDates(range, start, end);
    long select = selectRecord_, top = topRecord_;
    if (justAdded_ && records) {
        // The position is looked up by date and time in the set just read, since the place of the
        // new record is not known beforehand.
        select = model_->GetRecordIndex(addedTime_);
        // The top row stays only while it still shows the same record.
        if (top >= model_->GetRecordCount() || model_->ReadRecord(top).dtDateTime != topTime_) top = 0;
    }
    justAdded_ = false;
    // Several records may be selected, in no assumed order, so the lowest index is used: 7, 3 and
    // 5 give 3.
    if (unitsChanged && !selection.empty()) select = *std::min_element(selection.begin(), selection.end());
    if (records) com::CheckHr(parts_.grid->SetRecordset(records.Get(), select, top), "the diary records");
    // Reset once used, so that a reload not caused by a command starts at the first record.
    selectRecord_ = topRecord_ = 0;
    if (unitsChanged && selection.size() > 1) {
        // A single selected record was already passed to SetRecordset; only a multiple selection
        // is rebuilt here, record 3 being grid row 4. The qualified name calls the GridWnd version
        // directly, without virtual dispatch.
        for (long record : selection) parts_.grid->GridWnd::SelectRow(record + 1, true);
        parts_.grid->View().setFocus();
    }
    parts_.grid->Redraw();
    UpdateCommandStates();
}

void CRptOSDiaryData::SetPalette(HPALETTE palette)
{
    CReportOnScreen::SetPalette(palette);
    if (parts_.grid) parts_.grid->SetPalette(palette);
    // The grid takes the palette handle itself, while the hosted buttons take a number as a LONG
    // property, so the handle is translated first.
    paletteNumber_ = static_cast<std::int32_t>(platform::ui::HandleNumber(palette));
    for (const com::DispatchDriver& button : buttons_)
        button.Put(kButtonPalette, com::Variant(static_cast<LONG>(paletteNumber_)));
}
