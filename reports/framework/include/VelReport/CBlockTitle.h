#pragma once
// The title band: the fixed report heading and, under it, the report's name,
// in the scheme's bold print-title font.
#include "VelReport/CBlock.h"
#include "VelReport/CBlockFont.h"

class CBlockTitle : public CBlock {
public:
    explicit CBlockTitle(CReportPrinted* report);

    void CreateGDIObjects(platform::gdi::CDC* dc) override;
    void DeleteGDIObjects() override;
    int Draw(platform::gdi::CDC* dc, platform::print::CPrintInfo* info, const platform::gdi::CRect& rect) override;
    // Two title lines.
    int Height(platform::gdi::CDC* dc) override;

protected:
    CBlockFont m_titleFont;
};
