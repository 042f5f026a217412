#pragma once
// The program's tabbed property sheet: the control library's tab control
// (id 123) in place of the hidden standard tab strip, moved 7 pixels right
// and 16 down with the pages, and the page validated before another tab is
// shown: a page that refuses keeps its tab and shows its error. Shift+Tab
// off a page's first stop goes to the tab control, Tab on the tab control to
// the page. Ctrl+Tab and Ctrl+Page Down show the next page, Ctrl+Shift+Tab
// and Ctrl+Page Up the one before, round the ends, asking the shown page as
// a click on a tab does. A tab control that cannot be created ends the sheet
// with IDCANCEL. UI thread only.
#include "app/shell/sheets/COrvPropertySheetBase.h"

#include "platform/ui/ControlHost.h"

#include <QRect>
#include <QString>

#include <string>

namespace platform::ui {
class ControlSite;
}

class COrvPropertySheet : public COrvPropertySheetBase, public platform::ui::ControlHost {
public:
    static constexpr int kTabsId = 123;
    // The tab texts are cut to this many characters.
    static constexpr int kMaxTabText = 102;
    // A page's tab text: its title cut to kMaxTabText characters.
    static std::string TabText(const QString& pageTitle);

    COrvPropertySheet(const QString& caption, platform::gdi::HPALETTE palette, unsigned long locale, QWidget* parent,
                      int firstPage);

    bool OnInitDialog() override;
    // Asks each page in order to validate itself, stopping at the first that
    // refuses; true when none refused.
    bool ValidatePages();
    // The tab control's site; null before initialisation or when it could not be made.
    platform::ui::ControlSite* GetTabs() const { return tabs_; }

    void FocusBeforePage() override;
    void FocusBackward() override { FocusPanel(false, false); }
    void FocusForward() override { FocusActivePage(true); }

    // Shows the next (or the previous) page round the ends as a click on its
    // tab would: the shown page may refuse. A focus inside the page left
    // moves to the new page's first stop; elsewhere it stays.
    void StepPage(bool forward);

    void OnControlChanged(int, DISPID) override {}
    // The tab control's change query: the active page must validate.
    bool OnControlRequestEdit(int controlId, DISPID id) override;

protected:
    bool PreTranslateKey(QWidget* receiver, QKeyEvent* key) override;
    // Creates the tab control in `site`; tests make it fail.
    virtual HRESULT CreateTabControl(platform::ui::ControlSite& site);
    // The tab control selected tab `to`: show its page, or go back to `from`.
    virtual void OnTabChanged(int from, int to);

private:
    platform::ui::ControlSite* tabs_ = nullptr;
};
