/*
 * Lists the carbohydrate units other than the standard ones, lets the user choose one, and adds,
 * edits or deletes custom units. DoModal builds the grid and buttons once and fills the grid from
 * m_units. Each change goes to the store at once, after which the units are read again and the
 * grid is filled anew around m_chosen. Commands arrive from the buttons, the context menu and
 * notifications of the grid. Cancel therefore takes back the choice of unit but not the changes
 * already stored.
 */
#include "app/patient/CDlgOtherCarboConversions.h"

#include "app/patient/CAppListBoxGrid.h"
#include "app/patient/CDlgCarbConversion.h"
#include "app/patient/src/DialogControls.h"
#include "app/shell/views/RecordHolder.h"
#include "app/shell/bars/MenuResource.h"
#include "VelUtilities/CDlgOrvMessage.h"
#include "VelUtilities/COrvMessageText.h"
#include "VelUtilities/COrvScheme.h"
#include "VelUtilities/NotStored.h"
#include "common/errorlog/ErrorLog.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComError.h"
#include "platform/db/DbError.h"
#include "platform/ui/ControlSite.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/Notifications.h"
#include "platform/ui/WindowMessages.h"

#include <QVBoxLayout>

#include <memory>
#include <optional>

using namespace VELORVIADATALib;
using platform::com::ComError;
using platform::ui::ControlSite;

namespace {

constexpr const char* kInitContext = "_com_error in CDlgOtherCarboConversions::OnInitDialog";
constexpr int kButtonWidth = 88;

// A record of the unit for the store; its texts live as long as it.
struct CarbRecord {
    // The record points into `name` and `abbr`, which are initialised before this body runs. Use
    // it only while this object lives; in a copy it would still point at the texts of the first
    // one.
    explicit CarbRecord(const CarbUnit& unit) : name(unit.name), abbr(unit.abbr)
    {
        record = {unit.unit, unit.kind, name.Get(), abbr.Get(), unit.factor};
    }
    platform::com::Bstr name;
    platform::com::Bstr abbr;
    _S_CARB_INFO record{};
};

} // namespace

// m_initial keeps the unit chosen at the start for OnCancel, while m_chosen follows the user's
// changes.
CDlgOtherCarboConversions::CDlgOtherCarboConversions(S_APP_CONTEXT* context, QWidget* parent,
                                                     IPresentation* presentation, CarbUnitList& units,
                                                     _E_UNIT_OF_MEAS chosen)
    : CDlgAppBase(context, IDD, parent), m_pPresentation(presentation), m_units(units), m_chosen(chosen),
      m_initial(chosen)
{
    // A presentation object without the units interface only shows the list.
    if (m_pPresentation) m_pPresentation.As(m_pUnits);
}

CDlgOtherCarboConversions::~CDlgOtherCarboConversions() = default;

int CDlgOtherCarboConversions::DoModal()
{
    // -1 tells the caller that the dialog could not be built and was never shown.
    if (!OnInitDialog()) return -1;
    return platform::ui::RunModal(*this);
}

bool CDlgOtherCarboConversions::OnInitDialog()
{
    if (!m_pGrid && !BuildLayout()) return false;
    setWindowTitle(QString::fromStdString(DialogText(IDD)));
    FillGrid();
    // At the size of its layout now, so that when shown it centres itself
    // over its owner's window by that size and stays wholly on the screen.
    adjustSize();
    m_pGrid->setFocus();
    return true;
}

bool CDlgOtherCarboConversions::BuildLayout()
{
    // Until the layout stands the pointer owns the grid, so a failure below deletes it. m_pGrid is
    // set last and stays null in that case, which the other methods test.
    auto grid = std::make_unique<CAppListBoxGrid>(m_pAppContext);
    grid->Initialize(IDC_GRID, this, IDS_COLUMNS, IDR_CONTEXT_MENU, 0);
    grid->SetListStyle(CListBoxRowStore::Ascending, COrvScheme::CLR_DLG_GRID_HEADER);
    grid->setMinimumSize(360, 200);
    const std::vector<patient_dialogs::PushButton> buttons = {
        {IDC_OK, [this] { OnOK(); }},       {IDC_CANCEL, [this] { OnCancel(); }},
        {IDC_ADD, [this] { OnAdd(); }},     {IDC_EDIT, [this] { OnEdit(); }},
        {IDC_DELETE, [this] { OnDelete(); }}, {IDC_HELP, [this] { DisplayHelp(0); }},
    };
    if (!patient_dialogs::LayOutListAndButtons(
            this, grid.get(), buttons, IDC_DELETE, kButtonWidth, [this](int id) { return DialogText(unsigned(id)); },
            kInitContext, m_pAppContext->hErrorModule))
        return false;
    m_pGrid = grid.release(); // the dialog owns it now
    return true;
}

std::string CDlgOtherCarboConversions::GetConversionText(const CarbUnit& unit) const
{
    // If the number cannot be turned into text the error is logged and the factor stays blank, so
    // the unit still gets its row.
    std::string factor;
    try {
        factor = WholeNumberText(m_pPresentation.Get(), unit.factor);
    } catch (const ComError& error) {
        LogError(error.Code(), "_com_error in CDlgOtherCarboConversions::GetConversionText",
                 m_pAppContext->hErrorModule);
    }
    // The first unit of the list serves as the base of the conversion. For a unit BE with the
    // factor text 12, and g as the first unit, the inserts are BE, 12 and g.
    const std::string base = m_units.empty() ? std::string() : m_units.front().abbr;
    return COrvMessageText::ExpandInserts(patient_dialogs::ResourceString(m_pAppContext->hResources, IDS_CONVERSION),
                                          {unit.abbr, factor, base});
}

void CDlgOtherCarboConversions::FillGrid()
{
    m_pGrid->DeleteAllRows();
    // Standard units are counted but get no row, so the row count can be smaller than the number
    // of units.
    m_standardCount = 0;
    // The other units sorted by name; the custom ones after them as stored.
    m_pGrid->SetInsertMode(CListBoxRowStore::Ascending);
    for (const CarbUnit& unit : m_units) {
        if (unit.kind == CARB_STANDARD) {
            ++m_standardCount;
            continue;
        }
        // The mode is not set back inside the loop, so whatever follows the first custom unit is
        // appended too. The sorting of the other units relies on m_units having the custom ones
        // last.
        if (unit.kind == CARB_CUSTOM) m_pGrid->SetInsertMode(CListBoxRowStore::Append);
        m_pGrid->AddRow(unit.name + "\t" + unit.abbr + "\t" + GetConversionText(unit),
                        static_cast<std::uint32_t>(unit.unit));
    }
    m_pGrid->ClearSelection(true);
    // Rows count from 1 and 0 means not found. If m_chosen is a standard unit or no longer exists,
    // no row is selected.
    if (const long row = m_pGrid->FindRowByData(static_cast<std::uint32_t>(m_chosen))) m_pGrid->SelectRow(row);
    m_pGrid->update();
    // Called directly, so that the buttons are right even when no row was selected above.
    OnIdlePass();
}

_E_UNIT_OF_MEAS CDlgOtherCarboConversions::SelectedUnit() const
{
    return m_pGrid ? static_cast<_E_UNIT_OF_MEAS>(m_pGrid->GetSelectedData()) : UNIT_NONE;
}

// Edit and Delete are for custom units only. Their state is worked out from the selected row and
// applied to the buttons and the context menu together, so that the two always agree.
void CDlgOtherCarboConversions::OnIdlePass()
{
    if (!m_pGrid) return;
    const CarbUnit* selected = FindCarbUnit(m_units, SelectedUnit());
    const bool custom = selected && selected->kind == CARB_CUSTOM;
    // The focus moves to Add before the buttons are turned off, so that it does not stay on a
    // control that takes no keys.
    if (!custom) patient_dialogs::MoveFocusOff(this, {IDC_EDIT, IDC_DELETE}, IDC_ADD);
    for (int id : {IDC_EDIT, IDC_DELETE})
        if (ControlSite* button = patient_dialogs::Site(this, id)) patient_dialogs::EnableControl(*button, custom);
    if (QMenu* menu = m_pGrid->GetContextSubMenu()) {
        EnableCommand(*menu, ID_EDIT_CUSTOM_CARB, custom);
        EnableCommand(*menu, ID_DELETE_CUSTOM_CARB, custom);
    }
}

void CDlgOtherCarboConversions::OnOK()
{
    // Without a selected row the unit chosen so far stays chosen.
    if (const _E_UNIT_OF_MEAS selected = SelectedUnit(); selected != UNIT_NONE) m_chosen = selected;
    done(platform::ui::IDOK);
}

void CDlgOtherCarboConversions::OnCancel()
{
    // The unit chosen at the start may have been deleted in the meantime. Then the first row is
    // taken, or, when the grid has no rows, the first unit of the list.
    if (FindCarbUnit(m_units, m_initial))
        m_chosen = m_initial;
    else if (m_pGrid && m_pGrid->GetRowCount() > 0)
        m_chosen = static_cast<_E_UNIT_OF_MEAS>(m_pGrid->GetRowData(1));
    else if (!m_units.empty())
        m_chosen = m_units.front().unit;
    done(platform::ui::IDCANCEL);
}

// Qt calls this for Escape and for the window's close button, so both restore the choice just as
// the Cancel button does.
void CDlgOtherCarboConversions::reject() { OnCancel(); }

// The list is read anew, so a pointer got from FindCarbUnit may not outlast this call. The callers
// copy what they still need first.
void CDlgOtherCarboConversions::ReloadCarbs() { ReadCarbUnits(m_pUnits.Get(), m_units); }

// The watch has to be made before the operation that failed, since its cause decides the message:
// with one the user is told why the change was not stored, without one a general error is shown.
void CDlgOtherCarboConversions::Fail(HRESULT code, const char* context, const platform::db::FailureWatch& watch)
{
    LogError(code, context, m_pAppContext->hErrorModule);
    // A write the database refused is told with its cause.
    if (const DWORD cause = watch.cause()) return not_stored::Tell(this, not_stored::What::Change, cause);
    constexpr std::uint32_t type = CDlgOrvMessage::DLG_CONTINUE | CDlgOrvMessage::DLG_ICON_ERROR;
    CDlgOrvMessage(this).DoModal(MSG_UNEXPECTED_ERROR, type);
}

void CDlgOtherCarboConversions::OnAdd()
{
    // A unit the database refused is told, and the dialog comes again with
    // what was typed.
    std::optional<CarbUnit> typed;
    for (;;) {
        // A new watch for each round, so that a cause from the last try is not taken for one of
        // this try.
        const platform::db::FailureWatch watch;
        try {
            // Thrown to the handler below, so that a missing store is logged and told like other
            // failures.
            if (!m_pUnits) platform::com::ThrowComError(E_NOINTERFACE, "no unit store");
            CDlgCarbConversion add(m_pAppContext, this, CDlgCarbConversion::kNewUnit, m_pPresentation.Get());
            if (typed) add.SetCarbInfo(*typed);
            if (add.DoModal() != platform::ui::IDOK) return;
            typed = add.GetCarbInfo();
            CarbRecord record(*typed);
            CheckResult(m_pUnits->AddCustomCarb(&record.record));
            ReloadCarbs();
            // The new unit is taken to be the last one after reading again, and FillGrid selects
            // it through m_chosen.
            if (!m_units.empty()) m_chosen = m_units.back().unit;
            FillGrid();
            return;
        } catch (const ComError& error) {
            Fail(error.Code(), "_com_error in CDlgOtherCarboConversions::OnAdd", watch);
            // The dialog comes back only when there is something typed to show and the database
            // gave a cause. Other errors end the command, as a new try would not help.
            if (!typed || !watch.cause()) return;
        }
    }
}

void CDlgOtherCarboConversions::OnEdit()
{
    const CarbUnit* selected = FindCarbUnit(m_units, SelectedUnit());
    if (!selected || selected->kind != CARB_CUSTOM) return;
    // A change the database refused is told, and the dialog comes again with
    // what was typed, as a new unit's does.
    CarbUnit typed = *selected;
    // `entered` is reset after each round. It says whether this round got as far as OK, so a
    // failure to open the dialog itself ends the loop instead of repeating it.
    for (bool entered = false;; entered = false) {
        const platform::db::FailureWatch watch;
        try {
            if (!m_pUnits) platform::com::ThrowComError(E_NOINTERFACE, "no unit store");
            CDlgCarbConversion edit(m_pAppContext, this, CDlgCarbConversion::kEditUnit, m_pPresentation.Get());
            edit.SetCarbInfo(typed);
            if (edit.DoModal() != platform::ui::IDOK) return;
            typed = edit.GetCarbInfo();
            entered = true;
            CarbRecord record(typed);
            CheckResult(m_pUnits->UpdateCustomCarb(&record.record));
            // Read from the record after the call, so that the selection follows the id the record
            // holds once the store is done with it.
            m_chosen = record.record.eUnit;
            ReloadCarbs();
            FillGrid();
            return;
        } catch (const ComError& error) {
            Fail(error.Code(), "_com_error in CDlgOtherCarboConversions::OnEdit", watch);
            if (!entered || !watch.cause()) return;
        }
    }
}

void CDlgOtherCarboConversions::OnDelete()
{
    const _E_UNIT_OF_MEAS unit = SelectedUnit();
    const CarbUnit* selected = FindCarbUnit(m_units, unit);
    if (!selected || selected->kind != CARB_CUSTOM) return;
    // The row after the deleted one is chosen next, or the one before when it was the last.
    const long row = m_pGrid->FindRowByData(static_cast<std::uint32_t>(unit));
    // With 5 rows, deleting row 3 leads to row 4, and deleting row 5 leads to row 4 as well. With
    // a single row the neighbour is 0, which gives UNIT_NONE. The unit is read here because
    // FillGrid removes these rows.
    const long rows = m_pGrid->GetRowCount();
    const long neighbour = row < rows ? row + 1 : row - 1;
    const auto next = neighbour >= 1 ? static_cast<_E_UNIT_OF_MEAS>(m_pGrid->GetRowData(neighbour)) : UNIT_NONE;
    const platform::db::FailureWatch watch;
    try {
        if (!m_pUnits) platform::com::ThrowComError(E_NOINTERFACE, "no unit store");
        CheckResult(m_pUnits->DeleteCustomCarb(unit));
        ReloadCarbs();
        // Set only after the store has deleted the unit; if that fails, the choice and the grid
        // stay as they were. Without a neighbour the first unit is chosen.
        m_chosen = next != UNIT_NONE ? next : m_units.empty() ? UNIT_NONE : m_units.front().unit;
        FillGrid();
    } catch (const ComError& error) {
        Fail(error.Code(), "_com_error in CDlgOtherCarboConversions::OnDelete", watch);
    }
}

bool CDlgOtherCarboConversions::event(QEvent* event)
{
    // A changed selection updates the buttons, and a double click on the grid works like OK.
    if (event->type() == platform::ui::NotifyEvent::EventType()) {
        const auto& header = static_cast<platform::ui::NotifyEvent*>(event)->Header();
        if (header.idFrom == IDC_GRID && header.code == CGridWnd::kNotifySelChanged) OnIdlePass();
        if (header.idFrom == IDC_GRID && header.code == CGridWnd::kNotifyDblClick) OnOK();
        return true;
    }
    if (event->type() == platform::ui::WindowMessageEvent::EventType()) {
        auto* message = static_cast<platform::ui::WindowMessageEvent*>(event);
        // The commands of the context menu arrive as window messages. OnEdit and OnDelete test the
        // selection themselves, so they do not depend on the menu item having been turned off.
        if (message->Message() == CGridWnd::kCommandMessage) {
            switch (message->WParam()) {
            case ID_ADD_CUSTOM_CARB: OnAdd(); break;
            case ID_EDIT_CUSTOM_CARB: OnEdit(); break;
            case ID_DELETE_CUSTOM_CARB: OnDelete(); break;
            default: break;
            }
            return true;
        }
    }
    return CDlgAppBase::event(event);
}
