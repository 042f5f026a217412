/*
 * Runs the property sheet for a meter's setup, with a button panel on each side of the pages. The
 * panels' notifications reach OnNotify, which hands them to OnLeftPanel or OnRightPanel. Save and
 * Send validate the pages recorded in m_shown, run m_store if there is one, and end the sheet with
 * a code that tells the caller which was chosen. Print leaves the sheet open and builds its report
 * from a separate patient object that the pages fill. SetPatient has to come before printing.
 */
#include "app/meter/CDlgTesseraMeterSetup.h"

#include "app/meter/CMeterSetupButtonsLeft.h"
#include "app/meter/CMeterSetupButtonsRight.h"
#include "app/meter/DialogControls.h"
#include "app/shell/views/RecordHolder.h"
#include "VelMetaPatient/VelMetaPatient.h"
#include "VelOtherReports/VelOtherReports.h"
#include "platform/com/ComError.h"
#include "platform/ui/ControlSite.h"
#include "platform/ui/MessageBox.h"

using platform::com::CheckHr;
using platform::com::ComPtr;

// The context is read while the base is constructed, so it must not be null, and the sheet keeps
// the pointer for later use.
CDlgTesseraMeterSetup::CDlgTesseraMeterSetup(S_APP_CONTEXT* context, const std::string& caption, QWidget* parent,
                                             int firstPage)
    : COrvPropertySheet(QString::fromStdString(caption), context->hPalette, context->lcid, parent, firstPage),
      m_pAppContext(context)
{
    SetResources(context->hResources);
}

CDlgTesseraMeterSetup::~CDlgTesseraMeterSetup() = default;

void CDlgTesseraMeterSetup::SetPatient(IUnknown* patient) { m_pPatient = ComPtr<IUnknown>(patient); }

bool CDlgTesseraMeterSetup::OnInitDialog()
{
    // Both panels stay in local owners until both are created. If either fails, they are destroyed
    // and m_pLeft stays null, so no half-made pair is left behind.
    if (!m_pLeft) {
        auto left = std::make_unique<CMeterSetupButtonsLeft>(m_pAppContext);
        auto right = std::make_unique<CMeterSetupButtonsRight>(m_pAppContext);
        constexpr const char* kContext = "_com_error in CDlgTesseraMeterSetup::OnInitDialog";
        if (!left->Create(this, kContext) || !right->Create(this, kContext)) {
            done(platform::ui::IDCANCEL);
            return false;
        }
        // The base gets plain pointers while m_pLeft and m_pRight own the panels; moving the
        // owners does not change the panels' addresses.
        SetLeftPanel(left.get());
        SetRightPanel(right.get());
        m_pLeft = std::move(left);
        m_pRight = std::move(right);
    }
    if (!COrvPropertySheet::OnInitDialog()) return false;
    // The starting page counts as shown even if the user never changes pages.
    m_shown.insert(GetActiveIndex());
    FitToSmallScreen(this);
    return true;
}

QWidget* CDlgTesseraMeterSetup::MainWindow() const
{
    // The application's main frame is preferred; the base's answer serves when there is none.
    if (QWidget* main = meter_dialogs::MainFrame(m_pAppContext)) return main;
    return COrvPropertySheet::MainWindow();
}

bool CDlgTesseraMeterSetup::SetActivePage(int index)
{
    // The index is recorded only after the base accepts the change, so a page that was refused is
    // not validated later.
    if (!COrvPropertySheet::SetActivePage(index)) return false;
    m_shown.insert(index);
    return true;
}

bool CDlgTesseraMeterSetup::ValidateShownPages()
{
    // Pages the user has not opened are passed over: with 0 and 2 shown, page 1 is not checked.
    // The first page that fails ends the loop, so later ones are not asked.
    for (int index : m_shown)
        if (COrvPropertyPage* page = GetPage(index); page && page->ValidatePage() < 0) return false;
    return true;
}

bool CDlgTesseraMeterSetup::OnNotify(const platform::ui::NotifyHeader& header)
{
    if (header.idFrom != CMeterSetupButtonsRight::IDD && header.idFrom != CMeterSetupButtonsLeft::IDD)
        return COrvPropertySheet::OnNotify(header);
    // A COM error cannot cross the event loop: the sheet ends and keeps its
    // code, which the operation raises once the sheet has ended.
    try {
        if (header.idFrom == CMeterSetupButtonsRight::IDD) OnRightPanel(header.code);
        else OnLeftPanel(header.code);
    } catch (const platform::com::ComError& error) {
        // A success code such as S_FALSE would make m_error look like no error, so it is replaced
        // by E_FAIL.
        m_error = FAILED(error.Code()) ? error.Code() : E_FAIL;
        done(SETUP_CANCEL);
    }
    return true;
}

void CDlgTesseraMeterSetup::OnRightPanel(unsigned code)
{
    switch (code) {
    case CMeterSetupButtonsRight::NOTIFY_SAVE:
        // The order matters: nothing is stored until the pages are valid, and a false from m_store
        // keeps the sheet open.
        if (ValidateShownPages() && (!m_store || m_store())) done(SETUP_SAVE);
        break;
    case CMeterSetupButtonsRight::NOTIFY_CANCEL: done(SETUP_CANCEL); break;
    case CDlgOrvContained::NOTIFY_HELP:
    case CMeterSetupButtonsRight::NOTIFY_HELP_BUTTON: ShowPageHelp(); break;
    case CDlgOrvContained::NOTIFY_SHIFT_TAB: FocusPanel(true, false); break;
    case CDlgOrvContained::NOTIFY_TAB:
        // Tab out of the right panel goes round to the tab control again.
        if (GetTabs() && GetTabs()->ControlWidget()) GetTabs()->ControlWidget()->setFocus(Qt::TabFocusReason);
        break;
    default: break;
    }
}

void CDlgTesseraMeterSetup::OnLeftPanel(unsigned code)
{
    switch (code) {
    case CMeterSetupButtonsLeft::NOTIFY_SEND:
        // This differs from Save only in the result code; nothing is sent to the meter here.
        if (ValidateShownPages() && (!m_store || m_store())) done(SETUP_SEND);
        break;
    case CMeterSetupButtonsLeft::NOTIFY_PRINT: OnPrint(); break;
    case CDlgOrvContained::NOTIFY_HELP: ShowPageHelp(); break;
    case CDlgOrvContained::NOTIFY_SHIFT_TAB: FocusActivePage(false); break;
    case CDlgOrvContained::NOTIFY_TAB: FocusPanel(false, true); break;
    default: break;
    }
}

void CDlgTesseraMeterSetup::OnPrint()
{
    COrvPropertyPage* active = GetActivePage();
    // Only the active page is validated, unlike Save and Send, which check the shown ones.
    if (active && active->ValidatePage() < 0) return;
    PrintSetupReport();
}

void CDlgTesseraMeterSetup::PrintSetupReport()
{
    // A ComError thrown from here on is caught in OnNotify, which ends the sheet.
    if (!m_pPatient) platform::com::ThrowComError(E_POINTER);
    ComPtr<VELMETAPATIENTLib::IPatient> personal;
    CheckHr(m_pPatient.As(personal), "the patient has no personal record");
    CPatientInfoHolder record;
    CheckHr(personal->GetPatientInfo(&record.Get()), "the patient's personal record could not be read");

    // The pages write to this new patient, so values not yet saved can be printed without changing
    // m_pPatient.
    HRESULT opened = S_OK;
    ComPtr<VELMETAPATIENTLib::IMetaPatient> printed = NewPrintPatient(m_pAppContext->lcid, &opened);

    // The insulins go along only when the patient uses insulin.
    ComPtr<VELMETAPATIENTLib::IPatientInsulins> insulins;
    CheckHr(m_pPatient.As(insulins), "the patient has no insulins");
    std::int32_t uses = 0;
    CRecordArrayHolder<VELMETAPATIENTLib::_S_PATIENT_INSULIN, FreePatientInsulin> list;
    CheckHr(insulins->GetInsulinsInfo(&uses, list.Receive(), list.ReceiveCount()), "the insulins could not be read");
    if (uses) {
        ComPtr<VELMETAPATIENTLib::IPatientInsulins> printedInsulins;
        CheckHr(printed.As(printedInsulins), "the printed patient has no insulins");
        CheckHr(printedInsulins->PutInsulinsInfo(uses, list.begin(), list.Count()),
                "the insulins could not be copied");
    }
    list.Reset();

    // Each page is copied, shown or not. A failure in opened skips them all.
    for (int i = 0; i < GetPageCount() && SUCCEEDED(opened); ++i)
        GetPage(i)->CopyToPatient(ComPtr<IUnknown>(printed.Get()));
    PrintReport(VELOTHERREPORTSLib::CLSID_CoMeterSetupReport, printed.Get(), &record.Get());
}
