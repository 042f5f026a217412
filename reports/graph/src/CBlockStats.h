#pragma once
// A statistics table of the printed report: the statistics control draws
// itself into the block's rectangle of the printer's device context
// (IViewObject). A control that does not draw that way prints as an empty
// rectangle. The kinds of table differ only in their height.
#include "VelReport/CBlock.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ViewObject.h"

class CReportChart;

class CBlockStats : public CBlock {
public:
    // `control` is the statistics control; null or one without IViewObject
    // prints nothing.
    CBlockStats(CReportChart* report, IUnknown* control);

    int Draw(platform::gdi::CDC* dc, platform::print::CPrintInfo* info, const platform::gdi::CRect& rect) override;

protected:
    // The statistics text height of the report's print job.
    int TextHeight() const;

private:
    CReportChart* m_chartReport;
    platform::com::ComPtr<IViewObject> m_view;
};
