/*
 * Runs a wizard of patient pages with a left panel for printing and a right panel for Back, Next
 * and Cancel. Panel buttons arrive in OnNotify, which passes them on to OnNext, OnBack or the
 * print helper. OnNext and OnBack validate the active page, adjust the buttons and call ShowPage,
 * which collects the visited pages in m_shown. Next on the last page is Finish, which validates
 * and stores the pages in that set.
 */
#include "app/patient/CDlgPatientSetup.h"

#include "app/patient/CPatientSetupButtonsLeft.h"
#include "app/patient/CPatientSetupButtonsRight.h"
#include "app/patient/src/DialogControls.h"
#include "app/patient/src/PatientPages.h"
#include "common/errorlog/ErrorLog.h"
#include "platform/com/ComError.h"
#include "platform/ui/ControlSite.h"
#include "platform/ui/MessageBox.h"

using L = CPatientSetupButtonsLeft;
using R = CPatientSetupButtonsRight;

CDlgPatientSetup::CDlgPatientSetup(S_APP_CONTEXT* context, const std::string& caption, QWidget* parent, int firstPage)
    : COrvWizardSetup(QString::fromStdString(caption), context->hPalette, context->lcid, parent, firstPage),
      m_pAppContext(context)
{
    SetResources(context->hResources);
}

CDlgPatientSetup::~CDlgPatientSetup() = default;

bool CDlgPatientSetup::OnInitDialog()
{
    // This fills m_pLeft and m_pRight, which the lines below dereference, so a failure has to end
    // the initialisation here.
    if (!patient_dialogs::CreatePanels(*this, m_pAppContext, m_pLeft, m_pRight)) return false;
    if (!COrvWizardSetup::OnInitDialog()) return false;
    m_pRight->SetButtonCaption(R::IDC_NEXT, patient_dialogs::ResourceString(m_pAppContext->hResources, IDS_NEXT));
    // Enter on a page goes on to the next page (Finish on the last).
    SetDefaultButton(m_pRight->findChild<platform::ui::ControlSite*>(QString::number(R::IDC_NEXT)));
    // The index is already active, so no page changes; the call is needed to record the first page
    // as shown and to set the window title.
    ShowPage(GetActiveIndex());
    m_pRight->EnableButton(R::IDC_BACK, GetActiveIndex() > 0);
    m_pLeft->EnableButton(L::IDC_PRINT, false);
    FocusActivePage(true);
    return true;
}

void CDlgPatientSetup::ShowPage(int index)
{
    if (index != GetActiveIndex()) SetActivePage(index);
    m_shown.insert(GetActiveIndex());
    const QString caption = GetActivePage() ? GetActivePage()->windowTitle().left(kMaxPageTitle) : QString();
    setWindowTitle(
        QString::fromStdString(patient_dialogs::ResourceString(m_pAppContext->hResources, IDS_TITLE_PREFIX)) + caption);
}

void CDlgPatientSetup::OnNext()
{
    COrvPropertyPage* active = GetActivePage();
    if (active && active->ValidatePage() < 0) {
        active->ShowValidationError();
        return;
    }
    const int index = GetActiveIndex();
    const int count = GetPageCount();
    if (index + 1 >= count) {
        // A result of zero or more means Finish stops here, before anything is stored.
        if (patient_dialogs::ValidateShownPages(*this, m_shown) >= 0) return;
        // Assigned on each Finish that gets this far, so a retry that does not fail clears an
        // earlier failure.
        m_bApplyFailed =
            patient_dialogs::ApplyAndStore(*this, m_shown, m_store) == patient_dialogs::Finished::ApplyFailed;
        return;
    }
    if (index == 0) m_pRight->EnableButton(R::IDC_BACK, true);
    // The page about to be shown is the last one: with four pages this holds at index 2, before
    // index 3 appears. Only there does Next read Finish and Print become available.
    if (index + 2 == count) {
        m_pRight->SetButtonCaption(R::IDC_NEXT, patient_dialogs::ResourceString(m_pAppContext->hResources, IDS_FINISH));
        m_pLeft->EnableButton(L::IDC_PRINT, true);
    }
    ShowPage(index + 1);
}

void CDlgPatientSetup::OnBack()
{
    COrvPropertyPage* active = GetActivePage();
    // Going back needs a valid page too, so an invalid page is not left in either direction.
    if (active && active->ValidatePage() < 0) {
        active->ShowValidationError();
        return;
    }
    const int index = GetActiveIndex();
    if (index <= 0) return;
    if (index == 1) m_pRight->EnableButton(R::IDC_BACK, false);
    // Leaving the last page undoes what OnNext set up on reaching it.
    if (index + 1 == GetPageCount()) {
        m_pRight->SetButtonCaption(R::IDC_NEXT, patient_dialogs::ResourceString(m_pAppContext->hResources, IDS_NEXT));
        m_pLeft->EnableButton(L::IDC_PRINT, false);
    }
    ShowPage(index - 1);
}

void CDlgPatientSetup::OnPrint() { patient_dialogs::PrintPages(*this, m_pAppContext, m_pGeneralPage); }

bool CDlgPatientSetup::OnNotify(const platform::ui::NotifyHeader& header)
{
    // Codes without a case also return true, so the base class sees no notification from either
    // panel.
    if (header.idFrom == R::IDD) {
        switch (header.code) {
        case CDlgOrvContained::NOTIFY_SHIFT_TAB: FocusPanel(true, false); return true;
        case CDlgOrvContained::NOTIFY_TAB: FocusActivePage(true); return true;
        case CDlgOrvContained::NOTIFY_HELP:
        case R::NOTIFY_HELP_BUTTON: ShowPageHelp(); return true;
        case R::NOTIFY_NEXT: OnNext(); return true;
        case R::NOTIFY_BACK: OnBack(); return true;
        case R::NOTIFY_CANCEL: done(platform::ui::IDCANCEL); return true;
        default: return true;
        }
    }
    if (header.idFrom == L::IDD) {
        patient_dialogs::OnPrintPanelNotify(*this, header.code, m_pAppContext, m_pGeneralPage,
                                            "_com_error in CDlgPatientSetup::OnPrint");
        return true;
    }
    return COrvWizardSetup::OnNotify(header);
}
