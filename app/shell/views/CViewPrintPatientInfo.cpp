/*
 * Beginning and ending a job go to the source or, when none is set, to CView. Preparing and
 * printing a page use both: CView's part comes first when preparing and last when printing. The
 * source is read again at each step, so it must stay valid until Print returns.
 */
#include "app/shell/views/CViewPrintPatientInfo.h"

#include "app/shell/views/IPatientInfoPrintSource.h"
#include "app/shell/views/PrintCommand.h"
#include "app/shell/views/PrintDialogTemplate.h"
#include "platform/print/PrintDialog.h"

using platform::gdi::CDC;
using platform::print::CPrintInfo;

CViewPrintPatientInfo::CViewPrintPatientInfo(HMODULE module) : m_hModule(module) {}

void CViewPrintPatientInfo::Print() { RunPrintCommand(*this, nullptr, "CViewPrintPatientInfo::OnFilePrint"); }

void CViewPrintPatientInfo::OnDraw(CDC*) {}

bool CViewPrintPatientInfo::OnPreparePrinting(CPrintInfo* info)
{
    UsePrintDialogTemplate(m_hModule, info);
    // The source is asked only after the dialog and CView have both accepted; its own COM error
    // then makes this return false too.
    if (!platform::print::DoPreparePrinting(info, this) || !CView::OnPreparePrinting(info)) return false;
    if (!m_pPrintSource) return true;
    return RunPrintSourceStep(info, [&] { m_pPrintSource->OnPreparePrinting(info); });
}

void CViewPrintPatientInfo::OnBeginPrinting(CDC* dc, CPrintInfo* info)
{
    if (m_pPrintSource) RunPrintSourceStep(info, [&] { m_pPrintSource->OnBeginPrinting(dc, info); });
    else CView::OnBeginPrinting(dc, info);
}

void CViewPrintPatientInfo::OnPrint(CDC* dc, CPrintInfo* info)
{
    // A failed source step skips CView's part of the page.
    if (m_pPrintSource && !RunPrintSourceStep(info, [&] { m_pPrintSource->OnPrint(dc, info); })) return;
    CView::OnPrint(dc, info);
}

void CViewPrintPatientInfo::OnEndPrinting(CDC* dc, CPrintInfo* info)
{
    if (m_pPrintSource) RunPrintSourceStep(info, [&] { m_pPrintSource->OnEndPrinting(dc, info); });
    else CView::OnEndPrinting(dc, info);
}
