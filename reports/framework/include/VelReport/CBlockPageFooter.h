#pragma once
// The page footer, one line at the bottom of each page: the page line
// ("Page 2 of 3") centred, the printed date on the left and the product's
// name on the right.
#include "VelReport/CBlock.h"
#include "VelReport/CBlockFont.h"

class CBlockPageFooter : public CBlock {
public:
    explicit CBlockPageFooter(CReportPrinted* report);

    void CreateGDIObjects(platform::gdi::CDC* dc) override;
    void DeleteGDIObjects() override;
    int Draw(platform::gdi::CDC* dc, platform::print::CPrintInfo* info, const platform::gdi::CRect& rect) override;
    // One line and a small gap.
    int Height(platform::gdi::CDC* dc) override;

protected:
    CBlockFont m_font;
};
