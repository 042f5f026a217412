/*
 * Shows one patient's meters on a property page and lets the user add, rename and remove them.
 * Renaming and removing change the patient through m_pMeters, save through m_pPatient, and touch
 * the grid row only after the save succeeds. If the save fails, the patient is opened again from
 * the store and the list refilled, so that no refused change stays pending. Adding is handed to
 * CMeterAddMeter, after which the page shows the name it reports. Rows carry only names, so a
 * meter is identified by its name throughout.
 */
#include "app/patient/CDlgPatientMeters.h"

#include "app/meter/CDlgEditMeterName.h"
#include "app/meter/CMeterAddMeter.h"
#include "app/patient/CAppListBoxGrid.h"
#include "app/patient/src/DialogControls.h"
#include "app/patient/src/PatientPages.h"
#include "app/patient/src/QueryIfAny.h"
#include "app/shell/bars/MenuResource.h"
#include "app/shell/views/RecordHolder.h"
#include "VelUtilities/CDlgOrvMessage.h"
#include "VelUtilities/CDlgOrvValidate.h"
#include "VelUtilities/NotStored.h"
#include "common/errorlog/ErrorLog.h"
#include "data/common/MptErrors.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComError.h"
#include "platform/db/DbError.h"
#include "platform/ui/ControlSite.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Notifications.h"
#include "platform/ui/WindowMessages.h"

#include <QMenu>

#include <memory>

using VELMETAPATIENTLib::_S_METER_INFO;
using VELMETAPATIENTLib::IMetaPatient;
using VELMETAPATIENTLib::IPatientMeters;

namespace {

constexpr const char* kInitContext = "_com_error in CDlgPatientMeters::OnInitDialog";
constexpr const char* kAddContext = "_com_error in CDlgPatientMeters::OnClickAddButton";
constexpr const char* kRenameContext = "_com_error in CDlgPatientMeters::OnClickRenameButton";
constexpr const char* kRemoveContext = "_com_error in CDlgPatientMeters::OnClickRemoveButton";
constexpr const char* kCopyContext = "_com_error in CDlgPatientMeters::CopyToPatient";
constexpr int kButtonWidth = 110;

using CMeterArrayHolder = CRecordArrayHolder<_S_METER_INFO, ClearMeterInfo>;

} // namespace

// The base classes are initialized before the body can test context, hence the null checks in the
// initializer list; a null context then throws.
CDlgPatientMeters::CDlgPatientMeters(S_APP_CONTEXT* context, IUnknown* patient)
    : COrvPropertyPage(IDD, context ? context->hPalette : nullptr, context ? context->lcid : 0),
      CMeterOperation(context)
{
    if (!context) platform::com::ThrowComError(E_POINTER);
    // Two interfaces are asked of the same patient: one for the meters, one for saving and
    // reopening. Either may be null, which the methods below treat as E_NOINTERFACE.
    m_pMeters = patient_dialogs::QueryIfAny<IPatientMeters>(patient);
    m_pPatient = patient_dialogs::QueryIfAny<IMetaPatient>(patient);
    patient_dialogs::SetPageCaption(this, context->hResources, IDD);
}

CDlgPatientMeters::~CDlgPatientMeters() = default;

bool CDlgPatientMeters::OnInitDialog()
{
    // The controls are built once; later calls only refill the list.
    if (!m_pList && !BuildLayout()) return false;
    FillList();
    return true;
}

bool CDlgPatientMeters::BuildLayout()
{
    const std::map<std::uint32_t, std::string> texts = patient_dialogs::DialogTexts(m_pAppContext->hResources, IDD);
    // An ID without a text gives an empty caption instead of an error.
    auto caption = [&texts](int id) {
        const auto it = texts.find(unsigned(id));
        return it == texts.end() ? std::string() : it->second;
    };
    auto list = std::make_unique<CAppListBoxGrid>(m_pAppContext);
    list->Initialize(IDC_METERS, this, IDS_METER_COLUMNS, IDR_CONTEXT_MENU, ID_RENAME_PATIENT_METER);
    // The grid sorts its rows itself, so a row that is added or renamed has to be looked up again
    // by name.
    list->SetListStyle(CListBoxRowStore::Ascending, COrvScheme::CLR_DLG_GRID_LINES);
    list->SetColor(CGridWnd::ROW_HEADER, COrvScheme::GetPalRGBColor(COrvScheme::CLR_DLG_GRID_HEADER));
    list->EnableScrollHost(false);
    const std::vector<patient_dialogs::PushButton> buttons{
        {IDC_ADD, [this] { OnClickAddButton(); }},
        {IDC_RENAME, [this] { OnClickRenameButton(); }},
        {IDC_REMOVE, [this] { OnClickRemoveButton(); }},
    };
    // On failure the unique_ptr deletes the list and m_pList stays null, so the next OnInitDialog
    // builds again.
    if (!patient_dialogs::LayOutListAndButtons(this, list.get(), buttons, IDC_REMOVE, kButtonWidth, caption,
                                               kInitContext, m_pAppContext->hErrorModule))
        return false;
    m_pList = list.release(); // the page owns it now
    return true;
}

// Shows what the patient object holds now. When the meters cannot be read, the failure is logged
// and the list stays empty, with only Add enabled.
void CDlgPatientMeters::FillList()
{
    m_pList->DeleteAllRows();
    CMeterArrayHolder meters;
    const HRESULT hr = m_pMeters ? m_pMeters->GetAssignedMeters(meters.Receive(), meters.ReceiveCount())
                                 : E_NOINTERFACE;
    if (FAILED(hr)) LogError(hr, kInitContext, m_pAppContext->hErrorModule);
    for (const _S_METER_INFO& meter : meters) m_pList->AddRow(platform::com::BstrToUtf8(meter.pszMeterName), 0);
    SetButtonStates();
}

// Also resets the selection to the first row, so callers that want another row must select it
// after this call.
void CDlgPatientMeters::SetButtonStates()
{
    using patient_dialogs::EnableControl;
    using patient_dialogs::Site;
    const long rows = m_pList->GetRowCount();
    // At kMaxMeters rows Add is disabled; with one fewer it is still enabled.
    const bool room = std::size_t(rows) < kMaxMeters;
    if (rows > 0) {
        m_pList->ClearSelection(true);
        m_pList->SelectRow(1);
    }
    // The focus leaves a button before that button is disabled below.
    if (!room) patient_dialogs::MoveFocusOff(this, {IDC_ADD}, IDC_RENAME);
    if (rows == 0) patient_dialogs::MoveFocusOff(this, {IDC_RENAME, IDC_REMOVE}, IDC_ADD);
    EnableControl(*Site(this, IDC_ADD), room);
    EnableControl(*Site(this, IDC_RENAME), rows > 0);
    EnableControl(*Site(this, IDC_REMOVE), rows > 0);
    if (QMenu* menu = m_pList->GetContextSubMenu()) {
        EnableCommand(*menu, ID_ADD_PATIENT_METER, room);
        EnableCommand(*menu, ID_RENAME_PATIENT_METER, rows > 0);
        EnableCommand(*menu, ID_DELETE_PATIENT_METER, rows > 0);
    }
}

// Returns the first selected row, counted from 1, or 0 when none is selected.
long CDlgPatientMeters::SelectedRow() const
{
    std::vector<unsigned> rows;
    m_pList->GetSelectedRows(rows);
    return rows.empty() ? 0 : long(rows.front());
}

// Grid rows count from 1 but store cells from 0, so row 1 is read from Cell(0, 0). The name must
// match exactly, including case; 0 means not found.
long CDlgPatientMeters::FindRow(const std::string& name) const
{
    for (long row = 1; row <= m_pList->GetRowCount(); ++row)
        if (m_pList->Store().Cell(std::size_t(row - 1), 0) == name) return row;
    return 0;
}

// Saves the patient. On false the user has been told, the patient reopened and the list refilled,
// so the caller must not apply its change to the grid.
bool CDlgPatientMeters::StoreChange(const char* context)
{
    // The watch must exist before Save, so that it can give the cause of a failure there.
    const platform::db::FailureWatch watch;
    const HRESULT hr = m_pPatient ? m_pPatient->Save() : E_NOINTERFACE;
    if (SUCCEEDED(hr)) return true;
    LogError(hr, context, m_pAppContext->hErrorModule);
    NotStored(watch.cause(), context);
    setFocus();
    return false;
}

void CDlgPatientMeters::NotStored(DWORD cause, const char* context)
{
    not_stored::Tell(this, not_stored::What::Change, cause);
    // Back to what is stored: the sheet's OK must not store the change later.
    auto personal = patient_dialogs::QueryIfAny<VELMETAPATIENTLib::IPatient>(m_pPatient.Get());
    CPatientInfoHolder record;
    // The ID is read from the patient itself and used to open it again, which replaces the changed
    // state in memory with the stored one.
    HRESULT read = personal && m_pPatient ? personal->GetPatientInfo(&record.Get()) : E_NOINTERFACE;
    if (SUCCEEDED(read)) read = m_pPatient->Open(record->orvyPatientID);
    if (FAILED(read)) LogError(read, context, m_pAppContext->hErrorModule);
    // The list is refilled even if reopening failed, so it matches whatever the patient object
    // then holds.
    FillList();
}

// For a change that the patient object itself refused: nothing was saved, so the patient is not
// reopened as in NotStored.
void CDlgPatientMeters::ChangeFailed(HRESULT hr, const char* context)
{
    LogError(hr, context, m_pAppContext->hErrorModule);
    CDlgOrvMessage(this).DoModal(patient_dialogs::MSG_UNEXPECTED_ERROR,
                                 CDlgOrvMessage::DLG_CONTINUE | CDlgOrvMessage::DLG_ICON_ERROR);
    // The list shows what the patient holds, not what was asked for.
    FillList();
    setFocus();
}

void CDlgPatientMeters::OnClickAddButton()
{
    if (std::size_t(m_pList->GetRowCount()) >= kMaxMeters) return;
    // The meter is stored with the patient as soon as it is identified.
    const platform::db::FailureWatch watch;
    try {
        CMeterAddMeter operation(m_pAppContext);
        if (!m_pPatient) platform::com::ThrowComError(E_NOINTERFACE);
        operation.AddMeter(m_pPatient.Get());
        const std::string name = operation.GetMeterName();
        // An empty name means there is no meter to show, and the list stays as it is.
        if (!name.empty()) {
            m_pList->AddRow(name, 0);
            SetButtonStates();
            m_pList->ClearSelection(true);
            // SetButtonStates has just selected row 1, and sorting may have put the new meter
            // anywhere, so its row is found by name.
            if (const long row = FindRow(name)) m_pList->SelectRow(row);
        }
    } catch (const platform::com::ComError& error) {
        LogError(error.Code(), kAddContext, m_pAppContext->hErrorModule);
        // A cause means the database refused, which is told and undone; any other failure is only
        // logged.
        if (const DWORD cause = watch.cause()) NotStored(cause, kAddContext);
    }
    setFocus();
}

void CDlgPatientMeters::OnClickRenameButton()
{
    const long row = SelectedRow();
    if (row == 0) return;
    // old stays the name to rename from on every pass, because a failed StoreChange brings the
    // patient back to it; name keeps what was typed.
    const std::string old = m_pList->Store().Cell(std::size_t(row - 1), 0);
    std::string name = old;
    // A rename the database refused is told, and the dialog comes again with
    // what was typed.
    do {
        CDlgEditMeterName dialog(m_pAppContext, this);
        dialog.SetMeterName(name);
        if (dialog.DoModal() != platform::ui::IDOK) return;
        name = dialog.GetMeterName();
        // An unchanged name ends the command without saving, also when the user types the old name
        // again after a refusal.
        if (name == old) return;
        platform::com::Bstr from(old), to(name);
        HRESULT hr = m_pMeters ? m_pMeters->RenameMeter(from.Get(), to.Get()) : E_NOINTERFACE;
        // Tested before the general failure, so that a name already taken gets its own message.
        if (hr == E_MPT_DUPLICATE_MEAS) {
            // Another of the patient's meters has the name: nothing changes.
            CDlgOrvValidate(this).DoModal(MSG_METER_NAME_INVALID, false);
            setFocus();
            return;
        }
        if (FAILED(hr)) return ChangeFailed(hr, kRenameContext);
    } while (!StoreChange(kRenameContext));
    m_pList->SetRowText(row, name);
    m_pList->ClearSelection(true);
    // The new name may sort elsewhere: renaming the first of three meters can make it the last, so
    // the old row number no longer serves.
    if (const long renamed = FindRow(name)) m_pList->SelectRow(renamed);
    setFocus();
}

void CDlgPatientMeters::OnClickRemoveButton()
{
    if (CDlgOrvMessage(this).DoModal(MSG_CONFIRM_DELETE_PATIENT_METER,
                                     CDlgOrvMessage::DLG_YES | CDlgOrvMessage::DLG_NO | CDlgOrvMessage::DLG_DEFAULT_NO) !=
        CDlgOrvMessage::kYes)
        return;
    if (const long row = SelectedRow()) {
        platform::com::Bstr name(m_pList->Store().Cell(std::size_t(row - 1), 0));
        HRESULT hr = m_pMeters ? m_pMeters->RemoveMeterByName(name.Get()) : E_NOINTERFACE;
        if (FAILED(hr)) return ChangeFailed(hr, kRemoveContext);
        if (!StoreChange(kRemoveContext)) return;
        // The row goes only after the save, so a failed removal leaves the meter listed.
        m_pList->DeleteRow(row);
        SetButtonStates();
        // SetButtonStates selected row 1. Deleting row 4 moves the selection on to row 3; for rows
        // 1 and 2 the first row is already the right one.
        if (row > 2) {
            m_pList->ClearSelection(true);
            m_pList->SelectRow(row - 1);
        }
    }
    setFocus();
}

// Adds this patient's meters to another patient without saving that one. A target that does not
// offer IPatientMeters is left alone.
void CDlgPatientMeters::CopyToPatient(platform::com::ComPtr<IUnknown> patient)
{
    try {
        CMeterArrayHolder meters;
        CheckResult(m_pMeters ? m_pMeters->GetAssignedMeters(meters.Receive(), meters.ReceiveCount()) : E_NOINTERFACE);
        auto other = patient_dialogs::QueryIfAny<IPatientMeters>(patient.Get());
        if (!other) return;
        for (const _S_METER_INFO& meter : meters) {
            _S_METER_INFO copy = meter; // the holder keeps the strings
            // The first failure ends the copying: if the third of five meters fails, the first two
            // stay added. The error is logged and not passed to the caller.
            CheckResult(other->AddMeter(&copy));
        }
    } catch (const platform::com::ComError& error) {
        LogError(error.Code(), kCopyContext, m_pAppContext->hErrorModule);
    }
}

// The page needs nothing from a connection of its own, so this and DoOperation just report
// success; adding runs through a separate CMeterAddMeter.
bool CDlgPatientMeters::OnConnected(CMeterConnection*, IUnknown*) { return true; }

HRESULT CDlgPatientMeters::DoOperation(VELMETERLib::IConnection*, std::int32_t) { return S_OK; }

bool CDlgPatientMeters::event(QEvent* event)
{
    if (event->type() == platform::ui::NotifyEvent::EventType()) {
        const auto& header = static_cast<platform::ui::NotifyEvent*>(event)->Header();
        // Notifications from the meter list end here, and a double-click renames; those from other
        // controls go on to the base class.
        if (header.idFrom == IDC_METERS) {
            if (header.code == CGridWnd::kNotifyDblClick) OnClickRenameButton();
            return true;
        }
    }
    if (event->type() == platform::ui::WindowMessageEvent::EventType()) {
        auto* message = static_cast<platform::ui::WindowMessageEvent*>(event);
        if (message->Message() == CGridWnd::kCommandMessage) {
            // The context menu commands share the button handlers; an unknown command is consumed
            // without effect.
            switch (message->WParam()) {
            case ID_ADD_PATIENT_METER: OnClickAddButton(); break;
            case ID_RENAME_PATIENT_METER: OnClickRenameButton(); break;
            case ID_DELETE_PATIENT_METER: OnClickRemoveButton(); break;
            default: break;
            }
            return true;
        }
    }
    return COrvPropertyPage::event(event);
}
