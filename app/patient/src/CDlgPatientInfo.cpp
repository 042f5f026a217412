/*
 * Runs the tabbed patient sheet, with a button panel on either side in place of the standard
 * buttons. The panels report clicks and tab keys through OnNotify, which turns them into OK,
 * cancel, help, print or a move of the focus. m_shown collects the pages that have been opened,
 * and OK validates and applies with that set.
 */
#include "app/patient/CDlgPatientInfo.h"

#include "app/patient/CDlgPatientGenProp.h"
#include "app/patient/CPatientInfoButtonsLeft.h"
#include "app/patient/CPatientInfoButtonsRight.h"
#include "app/patient/src/DialogControls.h"
#include "app/patient/src/PatientPages.h"
#include "common/errorlog/ErrorLog.h"
#include "platform/com/ComError.h"
#include "platform/ui/ControlSite.h"
#include "platform/ui/MessageBox.h"

#include <QLabel>

CDlgPatientInfo::CDlgPatientInfo(S_APP_CONTEXT* context, const std::string& caption, QWidget* parent, int firstPage)
    : COrvPropertySheet(QString::fromStdString(caption), context->hPalette, context->lcid, parent, firstPage),
      m_pAppContext(context), m_caption(caption)
{
    SetResources(context->hResources);
}

CDlgPatientInfo::~CDlgPatientInfo() = default;

bool CDlgPatientInfo::OnInitDialog()
{
    if (!patient_dialogs::CreatePanels(*this, m_pAppContext, m_pLeft, m_pRight)) return false;
    if (!COrvPropertySheet::OnInitDialog()) return false;
    // The first page is opened by the base class, so it is recorded here for OnOK.
    m_shown.insert(GetActiveIndex());
    HideStandardButtons();
    // The sheet is at least as wide as its two panels side by side.
    constexpr int kMargin = 7;
    // Two panels 200 and 150 wide need 200 + 150 + 3 * 7 = 371; a wider sheet keeps its width.
    const int needed = m_pLeft->width() + m_pRight->width() + 3 * kMargin;
    if (width() < needed) resize(needed, height());
    PlaceLeftButtons();
    PlaceRightButtons();
    setWindowTitle(QString::fromStdString(patient_dialogs::ResourceString(m_pAppContext->hResources, IDS_TITLE_PREFIX) +
                                          m_caption));
    // The room above the tabs names the sheet and its patient, as its title does.
    if (GetTabs()) AddTitleBand(kMargin, GetTabs()->geometry().top())->setText(windowTitle());
    FitToSmallScreen(this);
    FocusActivePage(true);
    return true;
}

bool CDlgPatientInfo::SetActivePage(int index)
{
    if (!COrvPropertySheet::SetActivePage(index)) return false;
    // Recorded after the base class has agreed, so a refused page does not count as shown.
    m_shown.insert(index);
    return true;
}

// A result of 0 or more from the validation stops here, before anything is applied. Otherwise the
// pages are applied and stored, and m_bApplyFailed records whether the apply step failed.
void CDlgPatientInfo::OnOK()
{
    if (patient_dialogs::ValidateShownPages(*this, m_shown) >= 0) return;
    m_bApplyFailed = patient_dialogs::ApplyAndStore(*this, m_shown, m_store) == patient_dialogs::Finished::ApplyFailed;
}

void CDlgPatientInfo::OnPrint() { patient_dialogs::PrintPages(*this, m_pAppContext, m_pGeneralPage); }

bool CDlgPatientInfo::OnNotify(const platform::ui::NotifyHeader& header)
{
    if (header.idFrom == CPatientInfoButtonsRight::IDD) {
        switch (header.code) {
        case CDlgOrvContained::NOTIFY_SHIFT_TAB: FocusPanel(true, false); return true;
        case CDlgOrvContained::NOTIFY_TAB:
            if (GetTabs() && GetTabs()->ControlWidget()) GetTabs()->ControlWidget()->setFocus();
            return true;
        case CDlgOrvContained::NOTIFY_HELP:
        case CPatientInfoButtonsRight::NOTIFY_HELP_BUTTON: ShowPageHelp(); return true;
        case CPatientInfoButtonsRight::NOTIFY_OK: OnOK(); return true;
        case CPatientInfoButtonsRight::NOTIFY_CANCEL: done(platform::ui::IDCANCEL); return true;
        // Other codes from this panel also count as handled and do not reach the base class.
        default: return true;
        }
    }
    if (header.idFrom == CPatientInfoButtonsLeft::IDD) {
        patient_dialogs::OnPrintPanelNotify(*this, header.code, m_pAppContext, m_pGeneralPage,
                                            "_com_error in CDlgPatientInfo::OnPrint");
        return true;
    }
    return COrvPropertySheet::OnNotify(header);
}
