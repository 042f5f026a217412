#pragma once
// A property sheet shown as a wizard: no tab strip, the pages moved 7
// pixels right and 18 down into the room it left, and the sheet just tall
// enough for its button panels below the pages, which sit in the bottom
// corners. The room above the pages is a title band naming the shown page.
// Which page is shown is the derived wizard's business (Back and Next; its
// Next is the default button Enter presses). Escape cancels the wizard from
// any of its controls, as closing its window does. UI thread only.
#include "app/shell/sheets/COrvPropertySheetBase.h"

class QLabel;

class COrvWizardSetup : public COrvPropertySheetBase {
public:
    static constexpr int kShiftRight = 7;
    static constexpr int kShiftDown = 18;

    COrvWizardSetup(const QString& caption, platform::gdi::HPALETTE palette, unsigned long locale, QWidget* parent,
                    int firstPage);

    bool OnInitDialog() override;
    // Shows the page and names it in the title band above the pages.
    bool SetActivePage(int index) override;
    // The band above the pages that names the shown page; null before OnInitDialog.
    QLabel* TitleBand() const { return titleBand_; }
    // Escape and closing the window end the wizard with IDCANCEL.
    void reject() override;

private:
    void UpdateTitleBand();

    QLabel* titleBand_ = nullptr; // owned by the sheet
};
