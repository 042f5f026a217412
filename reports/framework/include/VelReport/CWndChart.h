#pragma once
// The window of one chart. It holds the chart widget (made by Create), gives
// it the program's look, and at every Render rebuilds the chart from its
// objects in a fixed order: stripes, lines, the series the derived chart
// builds (ProcessData), then the axes. It builds the tooltips of points and
// axis blocks and places the no-data label. Chart calls made before Create
// fail with ComError E_POINTER.
#include "VelMetaPatient/MeasurementRecords.h"
#include "VelReport/CAxis.h"
#include "VelReport/CData.h"
#include "VelReport/CLine.h"
#include "VelReport/CSeries.h"
#include "VelReport/CStripe.h"
#include "VelReport/S_UNIT_PARAMS.h"
#include "platform/chart/ChartWidget.h"
#include "platform/sys/COleDateTime.h"

#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

class CWndChart : public QWidget {
public:
    CWndChart();
    ~CWndChart() override;
    CWndChart(const CWndChart&) = delete;
    CWndChart& operator=(const CWndChart&) = delete;

    // Stores the objects (none owned) and the settings; reads the locale's
    // time settings. Called before Create.
    virtual void Initialize(CAxis* x, CAxis* y, std::vector<CStripe*>* stripes, std::vector<CLine*>* lines,
                            CData* data, double min, double max, S_UNIT_PARAMS params, int border);
    // The chart; null before Create.
    virtual platform::chart::Chart* GetIChart();
    virtual platform::gdi::CPoint ValueToPixel(const platform::chart::ValuePoint& value);
    // True at once when the chart exists; false for no parent. Otherwise
    // makes this window a child of `parent` holding the chart widget.
    virtual bool Create(QWidget* parent);
    // 0, or E_FAIL when a chart call or an element fails (the chart then
    // stays partly drawn). ORs every rendered element's legend type into
    // `legendFlags`.
    virtual long Render(long* legendFlags);
    // Appends `series` (now owned) with its position as chart series index.
    virtual void AddSeries(CSeries* series);
    virtual void ClearChart();
    virtual void ClearSeries();
    virtual void ProcessData() = 0;
    virtual void InitControl();
    virtual void InitMidnightLines() {}
    virtual void InitSeries();
    virtual void RenderAxes();
    virtual void RenderLines(long* legendFlags);
    virtual void RenderSeries(long* legendFlags);
    virtual void RenderStripes(long* legendFlags);
    virtual std::string CreateBgTooltip(double* value, short kind);
    virtual std::string CreateTimeBlockTooltip(short block);
    virtual std::string CreatePieTimeBlockTooltip(short series, long point);

    void SetPalette(const char* name) { palette_ = name ? name : ""; }
    void CreateNoDataLabel();
    void UpdateAnnotations();
    // Shows `title` over the chart and repaints it; nothing before Create.
    void SetControlTitle(std::string title);
    platform::gdi::CSize& GetNoDataSize() { return noDataSize_; }
    bool GetNonMarkerAnnotations() const { return nonMarkerAnnotations_; }

    std::string CreateDateTimeTooltip(double* time);
    std::string CreateInsulinTooltip(VELMETAPATIENTLib::_S_INS_DOSE* doses);
    std::string CreateCarboTooltip(double* carbs);
    std::string FormatTime(COleDateTime& time);
    std::string GetLocaleSetting(unsigned long type);
    void SpecifyDateTimeFormat();

    // The chart widget's events: a tip request and a mouse move.
    void OnGetTipChart(short hit, short series, long point, short* handled);
    void OnMouseMovingChart(short x, short y, short* handled);
    // The tip text last given to the chart widget.
    const std::string& GetTipText() const { return tipText_; }
    const std::vector<CSeries*>& GetSeries() const { return series_; }

protected:
    platform::chart::Chart& Chart();
    std::string PointTip(short series, long point);

    short mouseX_ = 0;
    short mouseY_ = 0;
    platform::chart::ChartWidget* control_ = nullptr; // a child of this window
    CAxis* xAxis_ = nullptr;
    CAxis* yAxis_ = nullptr;
    CData* data_ = nullptr;
    std::vector<CSeries*> series_;
    std::vector<CLine*>* lines_ = nullptr;
    std::vector<CStripe*>* stripes_ = nullptr;
    double valueMin_ = 0.0;
    double valueMax_ = 0.0;
    S_UNIT_PARAMS unitParams_;
    std::string palette_ = "Orvia";
    bool clock24_ = false;
    std::string am_;
    std::string pm_;
    std::string timeSeparator_;
    std::string listSeparator_;
    bool nonMarkerAnnotations_ = false;
    platform::gdi::CSize noDataSize_;
    bool border_ = false;
    std::string tipText_;
};
