#pragma once
// An invisible view that prints a property sheet (the meter set-up or a
// patient sheet): it shows the print dialog with the template of the module
// it was given and passes the steps of the print cycle to the sheet. It
// lives for one print run of its caller. UI thread only.
#include "platform/sys/Library.h"
#include "platform/ui/CView.h"

class IPatientInfoPrintSource;

class CViewPrintPatientInfo : public platform::ui::CView {
public:
    // `module` holds the print dialog template.
    explicit CViewPrintPatientInfo(HMODULE module);

    // The sheet printed (not owned); null prints with the view's own steps only.
    void SetPrintSource(IPatientInfoPrintSource* source) { m_pPrintSource = source; }
    // Runs the print command: dialog, then the cycle over the source.
    void Print();

    void OnDraw(platform::gdi::CDC* dc) override;
    bool OnPreparePrinting(platform::print::CPrintInfo* info) override;
    void OnBeginPrinting(platform::gdi::CDC* dc, platform::print::CPrintInfo* info) override;
    void OnPrint(platform::gdi::CDC* dc, platform::print::CPrintInfo* info) override;
    void OnEndPrinting(platform::gdi::CDC* dc, platform::print::CPrintInfo* info) override;

private:
    HMODULE m_hModule;
    IPatientInfoPrintSource* m_pPrintSource = nullptr;
};
