#include "app/patient/CDlgSelectPhysician.h"

#include "app/patient/CPhysicianListBoxGrid.h"
#include "app/patient/src/DialogControls.h"
#include "app/patient/src/EnterOnList.h"
#include "app/patient/src/PhysicianEditing.h"
#include "VelUtilities/COrvScheme.h"
#include "common/errorlog/ErrorLog.h"
#include "platform/com/ComError.h"
#include "platform/ui/ControlSite.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/Notifications.h"
#include "platform/ui/WindowMessages.h"


using namespace VELORVIADATALib;
using platform::ui::ControlSite;

namespace {

constexpr const char* kInitContext = "_com_error in CDlgSelectPhysician::OnInitDialog";
constexpr const char* kNewContext = "_com_error in CDlgSelectPhysician::OnClickNew";
constexpr const char* kEditContext = "_com_error in CDlgSelectPhysician::OnClickEdit";
constexpr int kButtonWidth = 100;

} // namespace

CDlgSelectPhysician::CDlgSelectPhysician(S_APP_CONTEXT* context, QWidget* parent, IUnknown* catalogue)
    : CDlgAppBase(context, IDD, parent), m_pCatalogue(catalogue)
{}

CDlgSelectPhysician::~CDlgSelectPhysician() = default;

void CDlgSelectPhysician::AddExcludedPhysician(std::uint32_t orvyPhysicianID)
{
    if (m_excluded.size() < kMaxExcluded) m_excluded.push_back(orvyPhysicianID);
}

int CDlgSelectPhysician::DoModal()
{
    if (!OnInitDialog()) return -1;
    return platform::ui::RunModal(*this);
}

bool CDlgSelectPhysician::OnInitDialog()
{
    if (!m_pPhysicians) {
        const HRESULT hr = m_pCatalogue ? m_pCatalogue.As(m_pPhysicians) : E_POINTER;
        if (FAILED(hr)) {
            LogError(hr, kInitContext, m_pAppContext->hErrorModule);
            return false;
        }
    }
    if (!m_pGrid && !BuildLayout()) return false;
    setWindowTitle(QString::fromStdString(DialogText(IDD)));
    FillList(0, kInitContext);
    return true;
}

bool CDlgSelectPhysician::BuildLayout()
{
    using namespace patient_dialogs;
    auto grid = std::make_unique<CPhysicianListBoxGrid>(m_pAppContext);
    grid->Initialize(IDC_GRID, this, CPhysicianListBoxGrid::IDS_PHYSICIAN_COLUMNS, IDR_CONTEXT_MENU, 0);
    grid->SetListStyle(CListBoxRowStore::Append, COrvScheme::CLR_DLG_GRID_HEADER);

    const std::vector<PushButton> buttons = {
        {IDC_SELECT, [this] { OnClickSelect(); }}, {IDC_NEW, [this] { OnClickNew(); }},
        {IDC_EDIT, [this] { OnClickEdit(); }},     {IDC_CANCEL, [this] { done(platform::ui::IDCANCEL); }},
        {IDC_HELP, [this] { DisplayHelp(0); }},
    };
    if (!LayOutListAndButtons(
            this, grid.get(), buttons, IDC_EDIT, kButtonWidth, [this](int id) { return DialogText(unsigned(id)); },
            kInitContext, m_pAppContext->hErrorModule))
        return false;
    m_pGrid = grid.release(); // the dialog owns it now
    return true;
}

void CDlgSelectPhysician::FillList(std::uint32_t selectId, const char* context)
{
    try {
        m_pGrid->Fill(m_pPhysicians.Get(), selectId, m_excluded);
    } catch (const platform::com::ComError& error) {
        LogError(error.Code(), context, m_pAppContext->hErrorModule);
    }
    SetButtonStates();
}

void CDlgSelectPhysician::SetButtonStates()
{
    const bool selected = m_pGrid->GetSelectedPhysicianId() != 0;
    for (int id : {IDC_SELECT, IDC_EDIT})
        if (ControlSite* button = patient_dialogs::Site(this, id)) patient_dialogs::EnableControl(*button, selected);
}

void CDlgSelectPhysician::OnClickSelect()
{
    const std::uint32_t id = m_pGrid->GetSelectedPhysicianId();
    if (id == 0) return;
    // The choice reaches the parent before the picker closes.
    platform::ui::SendNotify(parentWidget(), this, IDD, id);
    done(platform::ui::IDOK);
}

void CDlgSelectPhysician::OnClickNew()
{
    try {
        if (const std::uint32_t id = patient_dialogs::AddPhysician(m_pAppContext, this, m_pPhysicians.Get()))
            FillList(id, kNewContext);
    } catch (const platform::com::ComError& error) {
        LogError(error.Code(), kNewContext, m_pAppContext->hErrorModule);
        FillList(0, kNewContext);
    }
}

void CDlgSelectPhysician::OnClickEdit()
{
    const std::uint32_t id = m_pGrid->GetSelectedPhysicianId();
    if (id == 0) return;
    try {
        if (patient_dialogs::EditPhysician(m_pAppContext, this, m_pPhysicians.Get(), id)) FillList(id, kEditContext);
    } catch (const platform::com::ComError& error) {
        LogError(error.Code(), kEditContext, m_pAppContext->hErrorModule);
        FillList(id, kEditContext);
    }
}

void CDlgSelectPhysician::reject() { done(platform::ui::IDCANCEL); }

bool CDlgSelectPhysician::PreTranslateKey(QWidget* receiver, QKeyEvent* key)
{
    // The picker opens with the focus on the list: Enter there chooses, as
    // Select does, instead of leaving the keyboard user to find the button.
    if (patient_dialogs::EnterOnList(receiver, *key, m_pGrid)) {
        OnClickSelect();
        return true;
    }
    return CDlgAppBase::PreTranslateKey(receiver, key);
}

bool CDlgSelectPhysician::event(QEvent* event)
{
    if (event->type() == platform::ui::NotifyEvent::EventType()) {
        const auto& header = static_cast<platform::ui::NotifyEvent*>(event)->Header();
        if (header.idFrom == IDC_GRID && header.code == CGridWnd::kNotifySelChanged) SetButtonStates();
        if (header.idFrom == IDC_GRID && header.code == CGridWnd::kNotifyDblClick) OnClickSelect();
        return true;
    }
    if (event->type() == platform::ui::WindowMessageEvent::EventType()) {
        auto* message = static_cast<platform::ui::WindowMessageEvent*>(event);
        if (message->Message() == CGridWnd::kCommandMessage) {
            if (message->WParam() == ID_ADD_PHYSICIAN) OnClickNew();
            if (message->WParam() == ID_EDIT_PHYSICIAN) OnClickEdit();
            return true;
        }
    }
    return CDlgAppBase::event(event);
}
