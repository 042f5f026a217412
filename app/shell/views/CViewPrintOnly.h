#pragma once
// An invisible view that prints a window of another part of the program (the
// meter-data review): it shows the print dialog with the program's template
// and passes each step of the print cycle to the window. It lives for one
// print run of its caller. UI thread only.
#include "platform/ui/CView.h"

struct S_APP_CONTEXT;
class IPrintOnlySource;

class CViewPrintOnly : public platform::ui::CView {
public:
    explicit CViewPrintOnly(const S_APP_CONTEXT* context);

    // The window printed (not owned); null prints with the view's own steps only.
    void SetPrintSource(IPrintOnlySource* source) { m_pPrintSource = source; }
    // Runs the print command: dialog, then the cycle over the source.
    void Print();

    void OnDraw(platform::gdi::CDC* dc) override;
    bool OnPreparePrinting(platform::print::CPrintInfo* info) override;
    void OnBeginPrinting(platform::gdi::CDC* dc, platform::print::CPrintInfo* info) override;
    void OnPrepareDC(platform::gdi::CDC* dc, platform::print::CPrintInfo* info) override;
    void OnPrint(platform::gdi::CDC* dc, platform::print::CPrintInfo* info) override;
    void OnEndPrinting(platform::gdi::CDC* dc, platform::print::CPrintInfo* info) override;

private:
    const S_APP_CONTEXT* m_pContext;
    IPrintOnlySource* m_pPrintSource = nullptr;
};
