#pragma once
// The patient header, right-aligned at the top of each page: the patient's
// name, then the date of birth and, when there is one, the patient id, each
// after its label in a shared label column.
#include "VelReport/CBlock.h"
#include "VelReport/CBlockFont.h"

class CBlockPageHeader : public CBlock {
public:
    explicit CBlockPageHeader(CReportPrinted* report);

    void CreateGDIObjects(platform::gdi::CDC* dc) override;
    void DeleteGDIObjects() override;
    int Draw(platform::gdi::CDC* dc, platform::print::CPrintInfo* info, const platform::gdi::CRect& rect) override;
    // Three lines and the two small gaps drawn between and after them.
    int Height(platform::gdi::CDC* dc) override;

protected:
    CBlockFont m_font;
};
