/*
 * Forwards the steps of a print run to a print source, or runs the plain CView steps when none is
 * set. The source is held by a bare pointer, so it must be set before Print and outlive the run. A
 * source step that fails keeps the CView step after it from running.
 */
#include "app/shell/views/CViewPrintOnly.h"

#include "app/shell/frame/AppContext.h"
#include "app/shell/views/IPrintOnlySource.h"
#include "app/shell/views/PrintCommand.h"
#include "app/shell/views/PrintDialogTemplate.h"
#include "platform/print/PrintDialog.h"

using platform::gdi::CDC;
using platform::print::CPrintInfo;

CViewPrintOnly::CViewPrintOnly(const S_APP_CONTEXT* context) : m_pContext(context) {}

void CViewPrintOnly::Print()
{
    RunPrintCommand(*this, m_pContext ? m_pContext->hErrorModule : nullptr, "CViewPrintOnly::OnFilePrint");
}

void CViewPrintOnly::OnDraw(CDC*) {}

bool CViewPrintOnly::OnPreparePrinting(CPrintInfo* info)
{
    // Has to come before the dialog that uses the template.
    UseAppPrintDialogTemplate(m_pContext, info);
    // If either call declines, the source is not asked.
    if (!platform::print::DoPreparePrinting(info, this) || !CView::OnPreparePrinting(info)) return false;
    if (!m_pPrintSource) return true;
    return RunPrintSourceStep(info, [&] { m_pPrintSource->OnPreparePrinting(info); });
}

void CViewPrintOnly::OnBeginPrinting(CDC* dc, CPrintInfo* info)
{
    // Here the source replaces the CView step, while in OnPrepareDC and OnPrint it goes before it.
    if (m_pPrintSource) RunPrintSourceStep(info, [&] { m_pPrintSource->OnBeginPrinting(dc, info); });
    else CView::OnBeginPrinting(dc, info);
}

void CViewPrintOnly::OnPrepareDC(CDC* dc, CPrintInfo* info)
{
    if (m_pPrintSource && !RunPrintSourceStep(info, [&] { m_pPrintSource->OnPrepareDC(dc, info); })) return;
    CView::OnPrepareDC(dc, info);
}

void CViewPrintOnly::OnPrint(CDC* dc, CPrintInfo* info)
{
    if (m_pPrintSource && !RunPrintSourceStep(info, [&] { m_pPrintSource->OnPrint(dc, info); })) return;
    CView::OnPrint(dc, info);
}

void CViewPrintOnly::OnEndPrinting(CDC* dc, CPrintInfo* info)
{
    if (m_pPrintSource) RunPrintSourceStep(info, [&] { m_pPrintSource->OnEndPrinting(dc, info); });
    else CView::OnEndPrinting(dc, info);
}
