#pragma once
// The base of the program's property pages: a dialog laid into its sheet
// whose Tab order runs out into the sheet's. Tab on the page's last tab stop
// and Shift+Tab on its first notify the sheet (control id 9999, codes 2 and
// 1) instead of wrapping, F1 notifies it (code 3) so that the sheet opens the
// page's help, Ctrl+Tab does nothing, Enter reaches the focused control and
// Escape is kept from the sheet. The sheet passes its idle passes on to its
// active page. UI thread only.
#include "VelUtilities/CDlgOrvContained.h"

#include "platform/com/ComPtr.h"
#include "platform/ui/IdlePass.h"

class COrvPropertyPage : public CDlgOrvContained, public platform::ui::IdleHandler {
public:
    // The control id of the notifications a page sends its sheet.
    static constexpr unsigned kNotifyId = 9999;

    // The sheet makes the page its child when the page is added to it.
    COrvPropertyPage(unsigned templateId, platform::gdi::HPALETTE palette, unsigned long locale);

    // Stores the page's values; nothing in the base.
    virtual void ApplyToPatient() {}
    // Takes a patient object (its reference passes to the page) into which
    // the patient sheets' pages copy their current values before printing;
    // the base only lets it go.
    virtual void CopyToPatient(platform::com::ComPtr<IUnknown> patient);
    // Negative when the page's values are not acceptable; 0 in the base.
    virtual int ValidatePage() { return 0; }
    // Shows the page's validation message and focuses the offending field; nothing in the base.
    virtual void ShowValidationError() {}
    // The page's help context without the sheet's offset; 0 in the base.
    virtual int GetHelpId() { return 0; }
    // Tab: the next tab stop, or the sheet told at the last one.
    virtual void FocusNext();
    // Shift+Tab: the previous tab stop, or the sheet told at the first one.
    virtual void FocusPrevious();

    virtual bool OnInitDialog() { return true; }
    // Brings the page's controls up to date; nothing in the base.
    void OnIdlePass() override {}

    void ProcessTab() override { FocusNext(); }
    void ProcessShiftTab() override { FocusPrevious(); }
};
