#include "app/patient/CDlgPhysicianList.h"

#include "app/patient/CPhysicianListBoxGrid.h"
#include "app/patient/src/DialogControls.h"
#include "app/patient/src/PhysicianEditing.h"
#include "app/shell/bars/MenuResource.h"
#include "app/shell/views/RecordUtilities.h"
#include "VelUtilities/CDlgOrvMessage.h"
#include "VelUtilities/COrvScheme.h"
#include "VelUtilities/NotStored.h"
#include "common/errorlog/ErrorLog.h"
#include "platform/com/Activation.h"
#include "platform/com/ComError.h"
#include "platform/db/DbError.h"
#include "platform/ui/ControlSite.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/Notifications.h"
#include "platform/ui/WindowMessages.h"

using namespace VELORVIADATALib;
using platform::ui::ControlSite;

namespace {

constexpr const char* kInitContext = "_com_error in CDlgPhysicianList::OnInitDialog";
constexpr int kButtonWidth = 88;

} // namespace

CDlgPhysicianList::CDlgPhysicianList(S_APP_CONTEXT* context, QWidget* parent) : CDlgAppBase(context, IDD, parent) 
{
    SetEscapeCancels(true); // Escape leaves the list as closing its window does
}

CDlgPhysicianList::~CDlgPhysicianList() = default;

int CDlgPhysicianList::DoModal()
{
    if (!OnInitDialog()) return -1;
    return platform::ui::RunModal(*this);
}

bool CDlgPhysicianList::OnInitDialog()
{
    if (!m_pPhysicians) {
        platform::com::ComPtr<IPhysicians> physicians;
        CheckResult(physicians.CreateInstance(CLSID_CoOrviaData));
        CheckResult(OleRun(physicians.Get()));
        platform::com::ComPtr<ILocale> locale;
        CheckResult(physicians.As(locale));
        m_pAppContext->ApplyLocale(locale.Detach());
        m_pPhysicians = physicians;
    }
    if (!m_pGrid && !BuildLayout()) return false;
    setWindowTitle(QString::fromStdString(DialogText(IDD)));
    FillList(0, kInitContext);
    m_pGrid->setFocus(); // the list first, then its buttons
    return true;
}

bool CDlgPhysicianList::BuildLayout()
{
    using namespace patient_dialogs;
    auto grid = std::make_unique<CPhysicianListBoxGrid>(m_pAppContext);
    grid->Initialize(IDC_GRID, this, CPhysicianListBoxGrid::IDS_PHYSICIAN_COLUMNS, IDR_CONTEXT_MENU, ID_EDIT_PHYSICIAN);
    grid->SetListStyle(CListBoxRowStore::Ascending, COrvScheme::CLR_DLG_GRID_LINES);

    const std::vector<PushButton> buttons = {
        {IDC_ADD, [this] { OnClickAdd(); }},       {IDC_EDIT, [this] { OnClickEdit(); }},
        {IDC_DELETE, [this] { OnClickDelete(); }}, {IDC_CLOSE, [this] { done(platform::ui::IDOK); }},
        {IDC_HELP, [this] { DisplayHelp(0); }},
    };
    if (!LayOutListAndButtons(
            this, grid.get(), buttons, IDC_DELETE, kButtonWidth, [this](int id) { return DialogText(unsigned(id)); },
            kInitContext, m_pAppContext->hErrorModule))
        return false;
    m_pGrid = grid.release(); // the dialog owns it now
    return true;
}

void CDlgPhysicianList::FillList(std::uint32_t selectId, const char* context)
{
    try {
        m_pGrid->Fill(m_pPhysicians.Get(), selectId);
    } catch (const platform::com::ComError& error) {
        LogError(error.Code(), context, m_pAppContext->hErrorModule);
    }
    SetButtonStates();
}

void CDlgPhysicianList::SetButtonStates()
{
    using patient_dialogs::Site;
    const bool rows = m_pGrid->GetRowCount() > 0;
    if (rows && m_pGrid->GetSelectedPhysicianId() == 0) m_pGrid->SelectRow(1);
    ControlSite* edit = Site(this, IDC_EDIT);
    ControlSite* remove = Site(this, IDC_DELETE);
    if (!rows) patient_dialogs::MoveFocusOff(this, {IDC_EDIT, IDC_DELETE}, IDC_ADD);
    patient_dialogs::EnableControl(*edit, rows);
    patient_dialogs::EnableControl(*remove, rows);
    if (QMenu* menu = m_pGrid->GetContextSubMenu()) {
        EnableCommand(*menu, ID_EDIT_PHYSICIAN, rows);
        EnableCommand(*menu, ID_DELETE_PHYSICIAN, rows);
    }
}

void CDlgPhysicianList::OnClickAdd()
{
    try {
        // The list shows what is stored after it, also when a store failed and the clinic then cancelled.
        const std::uint32_t id = patient_dialogs::AddPhysician(m_pAppContext, this, m_pPhysicians.Get());
        FillList(id ? id : m_pGrid->GetSelectedPhysicianId(), "_com_error in CDlgPhysicianList::OnClickAdd");
    } catch (const platform::com::ComError& error) {
        LogError(error.Code(), "_com_error in CDlgPhysicianList::OnClickAdd", m_pAppContext->hErrorModule);
        FillList(0, "_com_error in CDlgPhysicianList::OnClickAdd");
    }
}

void CDlgPhysicianList::OnClickEdit()
{
    const std::uint32_t id = m_pGrid->GetSelectedPhysicianId();
    if (id == 0) return;
    try {
        patient_dialogs::EditPhysician(m_pAppContext, this, m_pPhysicians.Get(), id);
        FillList(id, "_com_error in CDlgPhysicianList::OnClickEdit");
    } catch (const platform::com::ComError& error) {
        LogError(error.Code(), "_com_error in CDlgPhysicianList::OnClickEdit", m_pAppContext->hErrorModule);
        FillList(id, "_com_error in CDlgPhysicianList::OnClickEdit");
    }
}

void CDlgPhysicianList::OnClickDelete()
{
    constexpr std::uint32_t kQuestion =
        CDlgOrvMessage::DLG_YES | CDlgOrvMessage::DLG_NO | CDlgOrvMessage::DLG_HELP | CDlgOrvMessage::DLG_DEFAULT_NO;
    if (CDlgOrvMessage(this).DoModal(MSG_CONFIRM_DELETE_PHYSICIAN, kQuestion) != CDlgOrvMessage::kYes) return;
    std::vector<unsigned> rows;
    m_pGrid->GetSelectedRows(rows);
    const std::uint32_t id = m_pGrid->GetSelectedPhysicianId();
    if (id == 0 || rows.empty()) return;
    const long row = static_cast<long>(rows.front());
    const platform::db::FailureWatch watch;
    const HRESULT hr = m_pPhysicians->DeletePhysician(id);
    if (FAILED(hr)) {
        // Not deleted: told with its cause, and the list shows what is stored.
        LogError(hr, "_com_error in CDlgPhysicianList::OnClickDelete", m_pAppContext->hErrorModule);
        not_stored::Tell(this, not_stored::What::Change, watch.cause());
        FillList(id, "_com_error in CDlgPhysicianList::OnClickDelete");
        return;
    }
    m_pGrid->DeleteRow(row);
    SetButtonStates();
    if (row > 1 && m_pGrid->GetRowCount() > 0) m_pGrid->SelectRow(row - 1);
}

void CDlgPhysicianList::reject() { done(platform::ui::IDCANCEL); }

void CDlgPhysicianList::OnCommand(unsigned command)
{
    switch (command) {
    case ID_ADD_PHYSICIAN: OnClickAdd(); break;
    case ID_EDIT_PHYSICIAN: OnClickEdit(); break;
    case ID_DELETE_PHYSICIAN: OnClickDelete(); break;
    default: break;
    }
}

bool CDlgPhysicianList::event(QEvent* event)
{
    if (event->type() == platform::ui::NotifyEvent::EventType()) {
        const auto& header = static_cast<platform::ui::NotifyEvent*>(event)->Header();
        if (header.idFrom == IDC_GRID && header.code == CGridWnd::kNotifyDblClick) OnClickEdit();
        return true;
    }
    if (event->type() == platform::ui::WindowMessageEvent::EventType()) {
        auto* message = static_cast<platform::ui::WindowMessageEvent*>(event);
        if (message->Message() == CGridWnd::kCommandMessage) {
            OnCommand(static_cast<unsigned>(message->WParam()));
            return true;
        }
    }
    return CDlgAppBase::event(event);
}
