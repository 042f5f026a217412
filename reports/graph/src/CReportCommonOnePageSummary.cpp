/*
 * Keeps the settings of three graph places and turns them into one chart set over a single shared
 * date range. The setters check the place, then the value, and store; those that rebuild do so
 * only once the report is active. Build reads the shared records once, fills one graph description
 * per place and hands them all to the chart set. An average-day place with a day filter reads
 * records of its own, which the model must own for as long as the chart set draws them.
 */
#include "reports/graph/src/CReportCommonOnePageSummary.h"

#include "reports/common/COrvControlModuleExt.h"
#include "reports/graph/src/GraphResources.h"

#include "VelReport/CChartSetOnePageSummary.h"
#include "platform/com/ComError.h"

#include <algorithm>

namespace com = platform::com;
using namespace VELGRAPHREPORTSLib;
using namespace VELORVIADATALib;
using VELGRIDREPORTSLib::_E_COMPARE_TYPE;
using VELGRIDREPORTSLib::_E_SETTINGS_DATA_TYPE;

const GraphReportKind CReportCommonOnePageSummary::kKind{"CReportCommonOnePageSummary",
                                                         kOnePageSummaryName,
                                                         138086,
                                                         VELGRIDREPORTSLib::SDT_INDIVIDUAL,
                                                         false,
                                                         false,
                                                         false,
                                                         0,
                                                         kSixRanges};

namespace {

using GraphInfo = CChartSetOnePageSummary::S_GRAPH_INFO;

bool IsGraphType(_E_GRAPH_TYPE type) { return type >= GT_NONE && type <= GT_HYPO_MEASUREMENTS; }

// The title a graph of `type` carries over its first chart.
std::uint32_t GraphTitle(_E_GRAPH_TYPE type)
{
    switch (type) {
    case GT_TREND: return kTrendGraphTitle;
    case GT_AVERAGE_DAY: return kAverageDayName;
    case GT_AVERAGE_WEEK: return kAverageWeekName;
    case GT_TARGET_RANGE: return kTargetRangeName;
    default: return kHypoMeasurementsName;
    }
}

} // namespace

// No place starts as GT_NONE, which is what lets graphCount_ start at kPlaces; a default of
// GT_NONE here would need a lower starting count.
CReportCommonOnePageSummary::CReportCommonOnePageSummary()
    : CReportCommonGraph(kKind),
      graphs_{{{GT_TREND, VELGRIDREPORTSLib::SDT_INDIVIDUAL, DATERANGE_PAST_14_DAYS, DATERANGE_ALL,
                VELGRIDREPORTSLib::CT_BEFOREMEALS_V_AFTERMEALS},
               {GT_AVERAGE_DAY, VELGRIDREPORTSLib::SDT_RANGE, DATERANGE_PAST_14_DAYS, DATERANGE_ALL,
                VELGRIDREPORTSLib::CT_BEFOREMEALS_V_AFTERMEALS},
               {GT_TARGET_RANGE, VELGRIDREPORTSLib::SDT_INDIVIDUAL, DATERANGE_PAST_14_DAYS, DATERANGE_ALL,
                VELGRIDREPORTSLib::CT_BEFOREMEALS_V_AFTERMEALS}}}
{
}

CReportCommonOnePageSummary::~CReportCommonOnePageSummary() = default;

const CReportCommonOnePageSummary::GraphSettings& CReportCommonOnePageSummary::Graph(int place) const
{
    if (place < 0 || place >= kPlaces) com::ThrowComError(E_INVALIDARG, "no graph in that place");
    return graphs_[static_cast<std::size_t>(place)];
}

// The writable counterpart of Graph, sharing its bounds check, so a setter throws for a bad place
// before it has changed anything. The cast is valid because this method is itself not const.
CReportCommonOnePageSummary::GraphSettings& CReportCommonOnePageSummary::At(int place)
{
    return const_cast<GraphSettings&>(Graph(place));
}

void CReportCommonOnePageSummary::RebuildWhenActive()
{
    if (active_) Rebuild();
}

void CReportCommonOnePageSummary::PutGraphType(int place, _E_GRAPH_TYPE type)
{
    GraphSettings& graph = At(place);
    if (!IsGraphType(type)) com::ThrowComError(E_INVALIDARG, "no graph type");
    // The count moves only when a place changes between empty and filled. From 3, putting GT_NONE
    // gives 2, putting GT_NONE there again leaves 2, and putting GT_TREND gives 3.
    if (graph.type == GT_NONE && type != GT_NONE) ++graphCount_;
    if (graph.type != GT_NONE && type == GT_NONE) --graphCount_;
    graph.type = type;
    // The reset happens even when the same type is put again, so a caller must put the day filter
    // and comparison after the type. The level and range are kept.
    graph.dayFilter = DATERANGE_ALL;
    graph.compare = VELGRIDREPORTSLib::CT_BEFOREMEALS_V_AFTERMEALS;
    RebuildWhenActive();
}

void CReportCommonOnePageSummary::PutGraphLevel(int place, _E_SETTINGS_DATA_TYPE level)
{
    GraphSettings& graph = At(place);
    if (level != VELGRIDREPORTSLib::SDT_INDIVIDUAL && level != VELGRIDREPORTSLib::SDT_RANGE)
        com::ThrowComError(E_INVALIDARG, "no shown level");
    graph.level = level;
}

void CReportCommonOnePageSummary::PutGraphDateRange(int place, _E_DATE_RANGE range)
{
    GraphSettings& graph = At(place);
    if (std::find(kKind.ranges.begin(), kKind.ranges.end(), range) == kKind.ranges.end())
        com::ThrowComError(E_INVALIDARG, "a range the report does not offer");
    graph.range = range;
    RebuildWhenActive();
}

void CReportCommonOnePageSummary::PutGraphDayFilter(int place, _E_DATE_RANGE filter)
{
    GraphSettings& graph = At(place);
    if (!IsDayFilter(filter)) com::ThrowComError(E_INVALIDARG, "no day filter");
    graph.dayFilter = filter;
    RebuildWhenActive();
}

void CReportCommonOnePageSummary::PutGraphCompare(int place, _E_COMPARE_TYPE compare)
{
    GraphSettings& graph = At(place);
    if (compare < VELGRIDREPORTSLib::CT_BEFOREMEALS_V_AFTERMEALS ||
        compare > VELGRIDREPORTSLib::CT_WORKDAYS_V_NONWORKDAYS)
        com::ThrowComError(E_INVALIDARG, "no comparison");
    graph.compare = compare;
    RebuildWhenActive();
}

void CReportCommonOnePageSummary::PutDateRange(_E_DATE_RANGE range, DATE start, DATE end)
{
    // Calls the selection class directly and skips CReportCommonGraph's override, which rebuilds
    // whenever a chart set exists, without asking whether this report is active.
    CTimeRangeSelection::PutDateRange(range, start, end);
    if (active_ && GetChartSet()) Rebuild();
}

void CReportCommonOnePageSummary::PutMetaPatient(com::ComPtr<IUnknown> patient)
{
    CReportCommon::PutMetaPatient(std::move(patient));
    if (active_ && GetChartSet()) Rebuild();
}

void CReportCommonOnePageSummary::Build()
{
    Inputs in;
    if (!ReadInputs(in)) return;
    GetTimeBlockData(&in.records->timeBlocks.blocks, &in.records->timeBlocks.count);
    const CChartTimeRange timeRange(ThisControlModule().GetLocale(), in.range, in.start, in.end);

    std::array<GraphInfo, kPlaces> infos;
    std::array<std::unique_ptr<Records>, kPlaces> own;
    for (std::size_t k = 0; k < graphs_.size(); ++k) {
        const GraphSettings& graph = graphs_[k];
        GraphInfo& info = infos[k];
        // An empty place keeps its default description, so index k in infos still means place k,
        // and its entry in own stays null.
        if (graph.type == GT_NONE) continue;
        info.graphType = graph.type;
        info.title = ModuleString(GraphTitle(graph.type));
        info.records = in.records->raw;
        info.target = in.target;
        switch (graph.type) {
        case GT_AVERAGE_DAY:
            // Another day filter than every day reads this place's own records.
            if (graph.dayFilter != DATERANGE_ALL) {
                own[k] = std::make_unique<Records>();
                // These are copies because the call takes their addresses. Whatever it writes,
                // in.start and in.end stay as they were for the day count of the statistics below.
                DATE start = in.start, end = in.end;
                // The day bits are combined with the shared range, so a filter of one weekday over
                // the past 14 days asks for that weekday's records within those 14 days.
                GetReportData(static_cast<_E_DATE_RANGE>(graph.dayFilter | in.range), &start, &end,
                              &own[k]->raw.records, &own[k]->raw.count);
                info.records = own[k]->raw;
            }
            info.timeBlocks = &in.records->timeBlocks;
            [[fallthrough]];
        // An average-day graph arrives here by falling through, with its time blocks already set,
        // and takes the same time range, level and abbreviations as the other two types.
        case GT_TREND:
        case GT_AVERAGE_WEEK:
            info.timeRange = timeRange;
            info.settingsType = graph.level;
            info.insulinAbbrevs = in.insulinAbbrevs;
            break;
        case GT_TARGET_RANGE:
            info.compare = graph.compare;
            if (graph.compare == VELGRIDREPORTSLib::CT_WORKDAYS_V_NONWORKDAYS) GetWorkdays(info.workdays);
            break;
        default: // hypo readings
            info.timeBlocks = &in.records->timeBlocks;
            break;
        }
    }
    // The records the old set draws go only after it is gone.
    std::array<std::unique_ptr<Records>, kPlaces> former = std::move(placeRecords_);
    // The new records move into the member before the chart set is shown, since the local array
    // ends with this method while the set goes on drawing. Assigning without first emptying the
    // member into former would free the old set's records while that set still exists.
    placeRecords_ = std::move(own);
    ShowChartSet(std::make_unique<CChartSetOnePageSummary>(infos), std::move(in.records));
    // The table takes the shared records and the whole range's days, so a place's day filter
    // narrows its graph but not these statistics.
    FillStandardStats(*RecordsShown(), in.target, static_cast<unsigned>(GetDaysInRange(in.range, in.start, in.end)),
                      GetChartSet()->geometry().bottom() + 1);
}
