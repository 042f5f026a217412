#pragma once
// The window a graph report shows in its chart area: a white widget that owns
// its charts, keeps each one's place as fractions of its client area,
// creates and renders them together, collects the legend elements they drew
// and lays them out whenever it is sized. Each report's subclass adds its
// charts in its constructor and places them in ChartSetLayout.
#include "VelReport/CQRect.h"
#include "VelReport/CWndChart.h"
#include "platform/gdi/GdiTypes.h"

#include <QWidget>

#include <memory>
#include <vector>

class CChartSet : public QWidget {
public:
    CChartSet();
    ~CChartSet() override;
    CChartSet(const CChartSet&) = delete;
    CChartSet& operator=(const CChartSet&) = delete;

    // The pixels of chart n's place inside `area`, each product truncated
    // toward zero.
    virtual platform::gdi::CRect CalcPosition(const platform::gdi::CRect& area, int n);
    // Makes this window a child of `parent`, then each chart's window a
    // child of this one, stopping at the first that fails; 1 when all were made.
    virtual int Create(QWidget* parent);
    // Renders every chart in order, stopping at the first failure and
    // returning its code; 0 when all succeeded. Legend bits only accumulate.
    virtual long Render();
    virtual long GetLegendElements() { return legendElements_; }
    // Places the charts in a client area of cx by cy pixels.
    virtual void ChartSetLayout(int cx, int cy) = 0;

    int GetNumCharts() const { return static_cast<int>(charts_.size()); }
    CWndChart* GetChart(int n) const { return charts_[static_cast<std::size_t>(n)].chart.get(); }
    CQRect<double>& GetChartPos(int n) { return charts_[static_cast<std::size_t>(n)].position; }
    platform::chart::Chart* GetIChart(int n) const { return GetChart(n)->GetIChart(); }
    platform::gdi::CPoint ValueToPixel(const platform::chart::ValuePoint& value, int n);

protected:
    // Takes ownership of an initialised chart.
    void AddChart(CWndChart* chart, CQRect<double> position);
    // Moves chart n to its place in a cx by cy client area when its window
    // exists; true when it was moved.
    bool PlaceChart(int n, int cx, int cy);
    // Moves chart n to (left, top) with the given size when its window
    // exists (a negative size becomes 0); true when it was moved.
    bool MoveChart(int n, int left, int top, int width, int height);
    // The target-range pies: charts 1 on from `rowTop` down to their own
    // bottom, chart 0 from its own top down to `rowTop`, each across its
    // share of cx; every moved chart updates its annotations.
    void LayOutOverRow(int cx, int cy, int rowTop);
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Entry {
        std::unique_ptr<CWndChart> chart;
        CQRect<double> position;
    };
    std::vector<Entry> charts_;
    long legendElements_ = 0;
};
