#include "app/patient/CDlgPatientInfo.h"

#include "app/patient/CDlgPatientGenProp.h"
#include "app/patient/CPatientInfoButtonsLeft.h"
#include "app/patient/CPatientInfoButtonsRight.h"
#include "app/patient/src/DialogControls.h"
#include "app/shell/views/RecordHolder.h"
#include "VelMetaPatient/VelMetaPatient.h"
#include "VelUtilities/CDlgOrvMessage.h"
#include "common/errorlog/ErrorLog.h"
#include "platform/com/Activation.h"
#include "platform/com/ComError.h"
#include "platform/ui/ControlSite.h"
#include "platform/ui/MessageBox.h"

using namespace VELMETAPATIENTLib;

CDlgPatientInfo::CDlgPatientInfo(S_APP_CONTEXT* context, const std::string& caption, QWidget* parent, int firstPage)
    : COrvPropertySheet(QString::fromStdString(caption), context->hPalette, context->lcid, parent, firstPage),
      m_pAppContext(context), m_caption(caption)
{
    SetResources(context->hResources);
}

CDlgPatientInfo::~CDlgPatientInfo() = default;

bool CDlgPatientInfo::OnInitDialog()
{
    if (!m_pLeft) {
        auto left = std::make_unique<CPatientInfoButtonsLeft>(m_pAppContext);
        auto right = std::make_unique<CPatientInfoButtonsRight>(m_pAppContext);
        if (!left->Create(this) || !right->Create(this)) return false;
        SetLeftPanel(left.get());
        SetRightPanel(right.get());
        m_pLeft = std::move(left);
        m_pRight = std::move(right);
    }
    if (!COrvPropertySheet::OnInitDialog()) return false;
    m_shown.insert(GetActiveIndex());
    HideStandardButtons();
    // The sheet is at least as wide as its two panels side by side.
    constexpr int kMargin = 7;
    const int needed = m_pLeft->width() + m_pRight->width() + 3 * kMargin;
    if (width() < needed) resize(needed, height());
    PlaceLeftButtons();
    PlaceRightButtons();
    setWindowTitle(QString::fromStdString(patient_dialogs::ResourceString(m_pAppContext->hResources, IDS_TITLE_PREFIX) +
                                          m_caption));
    FitToSmallScreen(this);
    return true;
}

bool CDlgPatientInfo::SetActivePage(int index)
{
    if (!COrvPropertySheet::SetActivePage(index)) return false;
    m_shown.insert(index);
    return true;
}

int CDlgPatientInfo::ValidateShownPages()
{
    // The active page first: the user is looking at it.
    std::vector<int> order{GetActiveIndex()};
    for (int i = 0; i < GetPageCount(); ++i)
        if (i != GetActiveIndex() && WasShown(i)) order.push_back(i);
    for (int index : order) {
        COrvPropertyPage* page = GetPage(index);
        if (page->ValidatePage() >= 0) continue;
        if (index != GetActiveIndex()) SetActivePage(index);
        page->ShowValidationError();
        return index;
    }
    return -1;
}

void CDlgPatientInfo::OnOK()
{
    if (ValidateShownPages() >= 0) return;
    try {
        for (int i = 0; i < GetPageCount(); ++i)
            if (WasShown(i)) GetPage(i)->ApplyToPatient();
    } catch (const platform::com::ComError&) {
        // The page has logged what failed; the user must not take it for stored.
        m_bApplyFailed = true;
        CDlgOrvMessage(this).DoModal(MSG_UNEXPECTED_ERROR, CDlgOrvMessage::DLG_ICON_ERROR |
                                                               CDlgOrvMessage::DLG_CONTINUE | CDlgOrvMessage::DLG_HELP);
        done(platform::ui::IDCANCEL);
        return;
    }
    done(platform::ui::IDOK);
}

void CDlgPatientInfo::OnPrint()
{
    COrvPropertyPage* active = GetActivePage();
    if (active && active->ValidatePage() < 0) {
        active->ShowValidationError();
        return;
    }
    platform::com::ComPtr<IMetaPatient> scratch;
    CheckResult(scratch.CreateInstance(CLSID_CoMetaPatient));
    CheckResult(OleRun(scratch.Get()));
    platform::com::ComPtr<ILocale> locale;
    CheckResult(scratch.As(locale));
    CheckResult(locale->SetLocale(m_pAppContext->lcid));
    if (SUCCEEDED(scratch->OpenNew()))
        for (int i = 0; i < GetPageCount(); ++i)
            GetPage(i)->CopyToPatient(platform::com::ComPtr<IUnknown>(scratch.Get()));
    CPatientInfoHolder record;
    if (m_pGeneralPage) m_pGeneralPage->CopyPatientInfo(&record.Get(), scratch.Get());
    PrintPatientProfile(scratch.Get(), &record.Get());
}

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
        default: return true;
        }
    }
    if (header.idFrom == CPatientInfoButtonsLeft::IDD) {
        switch (header.code) {
        case CDlgOrvContained::NOTIFY_SHIFT_TAB: FocusActivePage(false); return true;
        case CDlgOrvContained::NOTIFY_TAB: FocusPanel(false, true); return true;
        case CDlgOrvContained::NOTIFY_HELP: ShowPageHelp(); return true;
        case CPatientInfoButtonsLeft::NOTIFY_PRINT: try { OnPrint();
            } catch (const platform::com::ComError& error) {
                LogError(error.Code(), "_com_error in CDlgPatientInfo::OnPrint", m_pAppContext->hErrorModule);
            }
            return true;
        default: return true;
        }
    }
    return COrvPropertySheet::OnNotify(header);
}
