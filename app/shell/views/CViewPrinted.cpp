/*
 * Loads a screen's report control and drives its printing through two COM interfaces.
 * OnInitialUpdate calls LoadScreen, which creates the site, queries the interfaces and hands over
 * the patient, so SetScreen has to come first. OnPrintReport starts RunPrintCommand, whose job
 * comes back through the printing overrides and on to the control. m_pReportPrinted decides both
 * whether the command is enabled and whether a step can run. Unloading releases the interfaces
 * before it destroys the window.
 */
#include "app/shell/views/CViewPrinted.h"

#include "app/shell/views/CDocPatient.h"
#include "app/shell/frame/COrvOccManager.h"
#include "app/shell/screens/CScreen.h"
#include "app/shell/navigation/ExNavigation.h"
#include "app/shell/views/PrintCommand.h"
#include "app/shell/views/PrintDialogTemplate.h"
#include "common/errorlog/ErrorLog.h"
#include "platform/com/ComError.h"
#include "platform/gdi/CDC.h"
#include "platform/print/CPrintInfo.h"
#include "platform/print/PrintDialog.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/ControlSite.h"
#include "platform/ui/GdiHandleNumbers.h"

#include <cstdint>

using namespace VELGRIDREPORTSLib;
using platform::com::CheckHr;
using platform::com::ComError;
using platform::com::ComPtr;

namespace {

// The address of a view's object as the printed interface receives it.
std::intptr_t Address(const void* object) { return reinterpret_cast<std::intptr_t>(object); }

} // namespace

CViewPrinted::CViewPrinted(QWidget* parent) : CView(parent)
{
    MapCommand(ID_PRINT_REPORT, [this] { OnPrintReport(); });
    MapUpdate(ID_PRINT_REPORT, [this](platform::ui::CCmdUI& ui) { OnUpdatePrintReport(ui); });
}

CViewPrinted::~CViewPrinted()
{
    // Either member can be set alone: a load that failed after the site was stored leaves a
    // control without a report. A view that never loaded skips the unload and its E_POINTER. At
    // this point the virtual UnloadScreen resolves to this class's version, not to a derived
    // view's.
    if (m_pReport || m_wndControl) OnDestroy();
}

void CViewPrinted::OnDestroy()
{
    try {
        UnloadScreen();
    } catch (const ComError& error) {
        Log(error.Code(), "_com_error in CViewPrinted::OnDestroy");
    }
}

void CViewPrinted::Log(HRESULT code, const std::string& context) const
{
    LogError(code, context.c_str(), m_pContext ? m_pContext->hErrorModule : nullptr);
}

void CViewPrinted::LoadScreen()
{
    try {
        if (!m_pScreen) platform::com::ThrowComError(E_POINTER, "the view has no screen");
        platform::ui::ControlSite* site = COrvOccManager::Instance().CreateSite(this, IDC_REPORT_CONTROL);
        site->setGeometry(0, 0, 0, 0);
        if (FAILED(site->Create(m_pScreen->szClsid))) {
            // The site is not in m_wndControl yet, so UnloadScreen could not find it; it has to be
            // deleted before the throw.
            delete site;
            platform::com::ThrowComError(E_NAV_CREATE_CONTROL_FAILED, "the report control could not be created");
        }
        site->show();
        // Stored before the interface query, so that a failure further down still leaves the
        // control where UnloadScreen can destroy it.
        m_wndControl = site;
        CheckHr(site->Control()->QueryInterface(IOrvReport::Iid, m_pReport.ReleaseAndGetVoidAddress()),
                "the control has no report interface");
        // Printing is optional: a control that answers E_NOINTERFACE still loads, while another
        // failure code ends the load.
        const HRESULT printed = m_pReport.As(m_pReportPrinted);
        if (FAILED(printed) && printed != E_NOINTERFACE) CheckHr(printed, "the printed interface failed");
        CDocPatient::IMetaPatientPtr patient;
        // With no document, or one of another type, the report is given a null patient.
        if (auto* document = dynamic_cast<CDocPatient*>(GetDocument())) patient = document->GetMetaPatient();
        CheckHr(m_pReport->put_MetaPatient(patient.Get()), "the report did not take the patient");
    } catch (const ComError& error) {
        Log(error.Code(), "_com_error in CViewPrinted::LoadScreen");
        throw;
    } catch (const ExNavigation& error) {
        Log(error.GetCode(), "ExNavigation in CViewPrinted::LoadScreen");
        throw;
    }
}

void CViewPrinted::UnloadScreen()
{
    try {
        m_pReportPrinted.Reset();
        // Remembered before the reset because the check comes last: a control without a report is
        // still destroyed, and only then is E_POINTER raised.
        const bool held = m_pReport.Get() != nullptr;
        m_pReport.Reset();
        if (m_wndControl) {
            m_wndControl->Destroy();
            // Deleting the site also clears the QPointer, so a second unload finds no control to
            // destroy.
            delete m_wndControl.data();
        }
        if (!held) platform::com::ThrowComError(E_POINTER, "no report was loaded");
    } catch (const ComError& error) {
        Log(error.Code(), "_com_error in CViewPrinted::UnloadScreen");
        throw;
    }
}

bool CViewPrinted::AmbientProperty(DISPID id, VARIANT* value)
{
    auto& answer = static_cast<platform::com::Variant&>(*value);
    if (id == platform::ui::DISPID_AMBIENT_LOCALEID && m_pContext) {
        answer = platform::com::Variant(static_cast<LONG>(m_pContext->lcid));
        return true;
    }
    if (id == platform::ui::DISPID_AMBIENT_PALETTE && m_pContext) {
        answer = platform::com::Variant(static_cast<LONG>(platform::ui::HandleNumber(m_pContext->hPalette)));
        return true;
    }
    // The two handled identifiers also end here while no context is set, with the value left
    // untouched.
    return false;
}

void CViewPrinted::OnInitialUpdate()
{
    CView::OnInitialUpdate();
    try {
        LoadScreen();
    } catch (const ComError& error) {
        // LoadScreen above has already logged the error before raising it again, so one failed
        // load writes two lines; the error stops here.
        Log(error.Code(), "_com_error in CViewPrinted::OnInitialUpdate");
    }
}

void CViewPrinted::OnDraw(platform::gdi::CDC*) {}

void CViewPrinted::OnPrintReport()
{
    RunPrintCommand(*this, m_pContext ? m_pContext->hErrorModule : nullptr, "CViewPrinted::OnFilePrint");
}

void CViewPrinted::OnUpdatePrintReport(platform::ui::CCmdUI& ui) { ui.Enable(static_cast<bool>(m_pReportPrinted)); }

bool CViewPrinted::OnPreparePrinting(platform::print::CPrintInfo* info)
{
    // The template has to be in the print information before the next call shows the dialog.
    UseAppPrintDialogTemplate(m_pContext, info);
    if (!platform::print::DoPreparePrinting(info, this)) return false;
    try {
        if (!m_pReportPrinted) return false;
        // Starting at 1 lets the job go on when the control succeeds without writing the flag;
        // writing 0 cancels it without a log line.
        std::int32_t continuePrinting = 1;
        CheckHr(m_pReportPrinted->PreparePrinting(&continuePrinting, Address(info)), "PreparePrinting failed");
        return continuePrinting != 0;
    } catch (const ComError& error) {
        Log(error.Code(), "_com_error in CViewPrinted::OnPreparePrinting");
        return false;
    }
}

// The call arrives as a lambda so that m_pReportPrinted is used only after the null check inside
// the try. With step "OnPrint", a failed result raises "OnPrint failed", logs "_com_error in
// CViewPrinted::OnPrint" and clears the continue flag.
template <class Call>
void CViewPrinted::PrintStep(const char* step, platform::print::CPrintInfo* info, Call call)
{
    try {
        if (!m_pReportPrinted) platform::com::ThrowComError(E_POINTER, "the report does not print");
        CheckHr(call(), (std::string(step) + " failed").c_str());
    } catch (const ComError& error) {
        Log(error.Code(), std::string("_com_error in CViewPrinted::") + step);
        if (info) info->m_bContinuePrinting = false;
    }
}

void CViewPrinted::OnBeginPrinting(platform::gdi::CDC* dc, platform::print::CPrintInfo* info)
{
    PrintStep("OnBeginPrinting", info, [&] { return m_pReportPrinted->BeginPrinting(Address(dc), Address(info)); });
}

void CViewPrinted::OnPrepareDC(platform::gdi::CDC* dc, platform::print::CPrintInfo* info)
{
    CView::OnPrepareDC(dc, info);
    // A device context that is not printing stops at CView's part; otherwise a control without the
    // printed interface would log an error here.
    if (!dc || !info || !dc->IsPrinting()) return;
    PrintStep("OnPrepareDC", info, [&] { return m_pReportPrinted->PrepareDC(Address(dc), Address(info)); });
}

void CViewPrinted::OnPrint(platform::gdi::CDC* dc, platform::print::CPrintInfo* info)
{
    PrintStep("OnPrint", info, [&] { return m_pReportPrinted->Print(Address(dc), Address(info)); });
}

void CViewPrinted::OnEndPrinting(platform::gdi::CDC* dc, platform::print::CPrintInfo* info)
{
    PrintStep("OnEndPrinting", info, [&] { return m_pReportPrinted->EndPrinting(Address(dc), Address(info)); });
}

platform::ui::ControlSite* CViewPrinted::GetControlWnd() const { return m_wndControl.data(); }
