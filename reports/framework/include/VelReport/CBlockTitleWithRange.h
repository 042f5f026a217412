#pragma once
// The title band of a report over a date range: the title's two lines and,
// under them, the range's first and last date.
#include "VelReport/CBlockTitle.h"

class CBlockTitleWithRange : public CBlockTitle {
public:
    explicit CBlockTitleWithRange(CReportPrinted* report);

    void CreateGDIObjects(platform::gdi::CDC* dc) override;
    void DeleteGDIObjects() override;
    int Draw(platform::gdi::CDC* dc, platform::print::CPrintInfo* info, const platform::gdi::CRect& rect) override;
    // The title and one line of the range font.
    int Height(platform::gdi::CDC* dc) override;

protected:
    // The line under the title: the range's first and last date.
    virtual std::string RangeLine() const;

    CBlockFont m_rangeFont;
};
