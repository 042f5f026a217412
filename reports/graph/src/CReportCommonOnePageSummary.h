#pragma once
// The one-page summary's model: up to three graphs one above the other, each
// of the type chosen for its place, all over the report's own date range
// (a place's own date range is kept and reported but selects nothing; the
// average-day graph narrows the range by its day filter), with one standard
// statistics table for the whole range. Settings put before the host's
// first update are only stored: the report builds on them once it is
// active.
#include "reports/graph/src/CReportCommonGraph.h"

#include "VelGraphReports/VelGraphReports.h"

#include <array>
#include <memory>

class CReportCommonOnePageSummary : public CReportCommonGraph {
public:
    static const GraphReportKind kKind;
    static constexpr int kPlaces = 3;

    // What one place shows.
    struct GraphSettings {
        VELGRAPHREPORTSLib::_E_GRAPH_TYPE type;
        VELGRIDREPORTSLib::_E_SETTINGS_DATA_TYPE level;
        VELORVIADATALib::_E_DATE_RANGE range;
        VELORVIADATALib::_E_DATE_RANGE dayFilter;
        VELGRIDREPORTSLib::_E_COMPARE_TYPE compare;
    };

    CReportCommonOnePageSummary();
    ~CReportCommonOnePageSummary() override;

    // Every setter below throws E_INVALIDARG, changing nothing, for a place
    // other than 0 to 2 or a value the member does not take.
    const GraphSettings& Graph(int place) const;
    // The type; the place's day filter becomes every day and its comparison
    // the first; rebuilds when active.
    void PutGraphType(int place, VELGRAPHREPORTSLib::_E_GRAPH_TYPE type);
    // Stored only: the caller lays the report out again.
    void PutGraphLevel(int place, VELGRIDREPORTSLib::_E_SETTINGS_DATA_TYPE level);
    // One of the report's ranges; rebuilds when active.
    void PutGraphDateRange(int place, VELORVIADATALib::_E_DATE_RANGE range);
    // Every day, one weekday, workdays or non-workdays; rebuilds when active.
    void PutGraphDayFilter(int place, VELORVIADATALib::_E_DATE_RANGE filter);
    // 0 to 5; rebuilds when active.
    void PutGraphCompare(int place, VELGRIDREPORTSLib::_E_COMPARE_TYPE compare);
    // The places whose type is not GT_NONE.
    int GetGraphCount() const { return graphCount_; }

    bool IsActive() const { return active_; }
    void SetActive() { active_ = true; }

    // The base's selection, then a rebuild when active and a chart set exists.
    void PutDateRange(VELORVIADATALib::_E_DATE_RANGE range, DATE start, DATE end) override;
    // The base's patient, then a rebuild when active and a chart set exists.
    void PutMetaPatient(platform::com::ComPtr<IUnknown> patient) override;

protected:
    void Build() override;

private:
    GraphSettings& At(int place);
    void RebuildWhenActive();

    std::array<GraphSettings, kPlaces> graphs_;
    bool active_ = false;
    int graphCount_ = kPlaces;
    // The records a place reads for itself (an average-day graph's day
    // filter); null where the place draws the shared records.
    std::array<std::unique_ptr<Records>, kPlaces> placeRecords_;
};
