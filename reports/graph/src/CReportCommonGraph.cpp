/*
 * Holds the settings, records and chart set behind a graph report and rebuilds the chart when a
 * setting changes. A derived Build reads its inputs with ReadInputs, hands the new set and its
 * records to ShowChartSet and then fills the statistics controls from them. Setters rebuild only
 * once a chart set exists; before that they just store the value. Rebuild decides by report kind
 * whether a failure reaches the caller or is logged.
 */
#include "reports/graph/src/CReportCommonGraph.h"

#include "reports/common/COrvControlModuleExt.h"
#include "reports/graph/src/GraphResources.h"

#include "VelReport/CChartSetBlockColumns.h"
#include "VelReport/VelReport.h"
#include "VelUtilities/CLocaleDateTime.h"
#include "VelUtilities/COrvMessageText.h"
#include "common/errorlog/ErrorLog.h"
#include "platform/com/Activation.h"
#include "platform/com/ComError.h"
#include "platform/locale/Locale.h"

#include <QString>

#include <algorithm>
#include <cstdio>
#include <new>

namespace com = platform::com;
using namespace VELGRIDREPORTSLib;

CReportCommonGraph::CReportCommonGraph(const GraphReportKind& kind) : kind_(kind), shownLevel_(kind.initialLevel) {}

CReportCommonGraph::~CReportCommonGraph()
{
    delete chartSet_.data();
}

// Both arrays are COM task memory and are freed with the object, also when a build fails halfway.
CReportCommonGraph::Records::~Records()
{
    if (raw.records) CoTaskMemFree(raw.records);
    if (timeBlocks.blocks) CoTaskMemFree(timeBlocks.blocks);
}

std::string CReportCommonGraph::ModuleString(std::uint32_t id)
{
    const platform::locale::SatelliteBundle* satellite = ThisControlModule().GetResourceInstance();
    return satellite ? satellite->FindString(id).value_or(std::string()) : std::string();
}

void CReportCommonGraph::InitializeReport()
{
    InitializeLocaleStrings();
    CReportCommon::Initialize();
}

void CReportCommonGraph::InitializeLocaleStrings()
{
    VelReport::SetLocale(ThisControlModule().GetLocale());
    // The name is cut as a QString, not as UTF-8 bytes, so an accented letter is not split between
    // its bytes.
    const std::string name =
        QString::fromStdString(ModuleString(kind_.nameString)).left(kReportNameCharacters).toStdString();
    PutName(name.c_str());
    CTimeRangeSelection::Initialize();
}

long CReportCommonGraph::GetLegendMask()
{
    return chartSet_ ? chartSet_->GetLegendElements() : 0;
}

void CReportCommonGraph::PutDateRange(_E_DATE_RANGE range, DATE start, DATE end)
{
    CTimeRangeSelection::PutDateRange(range, start, end);
    if (chartSet_) Rebuild();
}

void CReportCommonGraph::GetDateRangeList(_E_DATE_RANGE** ranges, short* count)
{
    if (!ranges || !count) com::ThrowComError(E_POINTER);
    // The caller owns this copy and frees it with CoTaskMemFree. The outputs are written last, so
    // a failure leaves them untouched.
    auto* list = static_cast<_E_DATE_RANGE*>(CoTaskMemAlloc(sizeof(_E_DATE_RANGE) * kind_.ranges.size()));
    if (!list) com::ThrowComError(E_OUTOFMEMORY);
    std::copy(kind_.ranges.begin(), kind_.ranges.end(), list);
    *ranges = list;
    *count = static_cast<short>(kind_.ranges.size());
}

void CReportCommonGraph::PutMetaPatient(com::ComPtr<IUnknown> patient)
{
    CReportCommon::PutMetaPatient(std::move(patient));
    if (chartSet_) Rebuild();
}

std::optional<std::string> CReportCommonGraph::GetTitle() const
{
    const char* name = GetName();
    if (!name) return std::nullopt;
    return COrvMessageText::ExpandInserts(ModuleString(kTitleFormat), {name, ModuleString(kTitleWord)});
}

std::string CReportCommonGraph::GetTitleAdornments() const
{
    _E_DATE_RANGE range{};
    DATE start = 0, end = 0;
    GetDateRange(range, start, end);
    CLocaleDateTime dates(platform::locale::UserDefaultLocale(), ThisControlModule().GetLocale());
    return COrvMessageText::ExpandInserts(ModuleString(kAdornmentFormat),
                                          {dates.Format(start, "%l"), dates.Format(end, "%l")});
}

bool CReportCommonGraph::IsDayFilter(_E_DATE_RANGE filter)
{
    const auto bits = static_cast<std::uint32_t>(filter);
    // Clearing the lowest set bit leaves zero only for a single bit: 4 & 3 is 0, but 6 & 5 is 4,
    // so two weekdays together are refused.
    const bool oneWeekday = bits >= DATERANGE_SUNDAY && bits <= DATERANGE_SATURDAY && (bits & (bits - 1)) == 0;
    return filter == DATERANGE_ALL || oneWeekday || filter == DATERANGE_WORKDAYS || filter == DATERANGE_NONWORKDAYS;
}

void CReportCommonGraph::PutDayFilter(_E_DATE_RANGE filter)
{
    if (!IsDayFilter(filter)) com::ThrowComError(E_INVALIDARG, "no day filter");
    // An unchanged filter returns early, which saves reading the records and building the chart
    // again.
    if (filter == dayFilter_) return;
    dayFilter_ = filter;
    if (chartSet_) Rebuild();
}

void CReportCommonGraph::PutShownMeasLevel(_E_SETTINGS_DATA_TYPE level)
{
    if (level == shownLevel_) return;
    shownLevel_ = level;
    if (chartSet_) Rebuild();
}

void CReportCommonGraph::PutCompare(_E_COMPARE_TYPE compare)
{
    // Both ends are accepted; a value outside them is refused before anything is stored.
    if (compare < CT_BEFOREMEALS_V_AFTERMEALS || compare > CT_WORKDAYS_V_NONWORKDAYS)
        com::ThrowComError(E_INVALIDARG, "no comparison");
    if (compare == compare_) return;
    compare_ = compare;
    if (chartSet_) Rebuild();
}

std::string CReportCommonGraph::AdornmentsNaming(const char* name) const
{
    const std::string format = ModuleString(kAdornmentNameFormat);
    // The first pass only measures. A result of six characters gives a string of six, and the
    // second pass gets a size of seven to fit the terminator. A negative length, an error, leaves
    // the name empty.
    const int length = std::snprintf(nullptr, 0, format.c_str(), name);
    std::string named(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    if (length > 0) std::snprintf(named.data(), named.size() + 1, format.c_str(), name);
    // The class is named so that this does not call an override. The average-day override calls
    // this method and would otherwise recurse without end.
    return CReportCommonGraph::GetTitleAdornments() + named;
}

void CReportCommonGraph::Rebuild()
{
    // On either path a caught failure first puts the report in its unavailable state; kinds with
    // this flag then rethrow to the setter's caller.
    if (kind_.buildErrorsReachCaller) {
        try {
            Build();
        } catch (...) {
            ShowUnavailable();
            throw;
        }
        return;
    }
    // COM errors and exhausted memory end here with a log entry, so the setter returns normally
    // and keeps its new value.
    try {
        Build();
    } catch (const com::ComError& error) {
        LogError(error.Code(), (std::string(kind_.modelClass) + "::Build").c_str(), nullptr);
        ShowUnavailable();
    } catch (const std::bad_alloc&) {
        LogError(E_OUTOFMEMORY, (std::string(kind_.modelClass) + "::Build").c_str(), nullptr);
        ShowUnavailable();
    }
}

void CReportCommonGraph::ShowUnavailable()
{
    // The chart stays (so that the next change rebuilds) but is neither shown
    // nor printed; the tables say that their numbers cannot be shown.
    if (chartSet_) chartSet_->hide();
    if (standardStats_) standardStats_->ClearData();
    if (columnStats_) columnStats_->ClearData();
}

void CReportCommonGraph::SetStandardStats(QWidget* window, com::ComPtr<VELSTATISTICSLib::IStatsStandard> stats)
{
    standardWindow_ = window;
    standardStats_ = std::move(stats);
}

void CReportCommonGraph::SetColumnStats(QWidget* window, com::ComPtr<VELSTATISTICSLib::IStatsColumn> stats)
{
    columnWindow_ = window;
    columnStats_ = std::move(stats);
}

bool CReportCommonGraph::ReadInputs(Inputs& inputs, std::uint32_t days)
{
    // Without a patient or a window nothing is read, and a Build that stops on false leaves the
    // chart on screen as it was.
    if (!GetMetaPatient() || !window_) return false;
    GetDateRange(inputs.range, inputs.start, inputs.end);
    inputs.records = std::make_unique<Records>();
    // The store writes back the window it read (the past hours end on the
    // hour, not at midnight); the chart and its days are laid out on it.
    GetReportData(static_cast<_E_DATE_RANGE>(inputs.range | days), &inputs.start, &inputs.end,
                  &inputs.records->raw.records, &inputs.records->raw.count);
    for (int i = 0; i < 24; ++i)
        inputs.insulinAbbrevs[i] = GetInsulinAbbrev(static_cast<VELORVIADATALib::_E_INSULIN>(i));
    inputs.target.eMeasParam = VELORVIADATALib::PARAM_BG;
    GetTarget(inputs.target);
    return true;
}

void CReportCommonGraph::ShowChartSet(std::unique_ptr<CChartSet> set, std::unique_ptr<Records> records)
{
    QRect kept;
    if (chartSet_) {
        // The new set takes over the old one's place, since a rebuild should not move the chart;
        // on a first build the rectangle is empty.
        kept = chartSet_->geometry();
        delete chartSet_.data();
    }
    // The old records are freed here, after the chart set built on them is gone.
    records_ = std::move(records);
    CChartSet* shown = set.release(); // the control window owns it from here
    // Stored before the calls that can fail, so that after an error ShowUnavailable can hide the
    // set and the next change still rebuilds.
    chartSet_ = shown;
    if (!shown->Create(window_.data())) com::ThrowComError(E_FAIL, "the chart set's windows cannot be made");
    if (const long result = shown->Render(); result != 0) com::ThrowComError(static_cast<HRESULT>(result));
    shown->setGeometry(kept);
    shown->show();
}

bool CReportCommonGraph::FillStandardStats(const Records& records, VELMETAPATIENTLib::_S_TARGET_INFO& target,
                                           unsigned days, int top)
{
    if (!standardStats_ || !standardWindow_) return false;
    VELMETAPATIENTLib::_S_REPORT_DATA* data = records.raw.records;
    // A negative record count is passed on as zero.
    com::CheckHr(standardStats_->SetData(&data, std::max(records.raw.count, 0), &target, days));
    // Only the vertical position changes; the table keeps its left edge.
    standardWindow_->move(standardWindow_->x(), top);
    return true;
}

int CReportCommonGraph::FillColumnStats(int top)
{
    auto* set = dynamic_cast<CChartSetBlockColumns*>(chartSet_.data());
    // Returning the top unchanged lets the standard table move up into the place of the missing
    // column table.
    if (!columnStats_ || !columnWindow_ || !set) return top;
    S_COLUMN_STATS columns;
    set->GetColumnStatisticsData(&columns);
    // Frees the column data on leaving, also when SetData's error is thrown.
    const std::unique_ptr<_S_COLUMN_STATS_DATA, void (*)(void*)> owned(columns.data, CoTaskMemFree);
    _S_COLUMN_STATS_DATA* data = columns.data;
    com::CheckHr(columnStats_->SetData(&data, static_cast<UINT>(std::max(columns.count, 0))));
    columnWindow_->move(columnWindow_->x(), top);
    // The row just below this table, from which the caller places the next one.
    return top + columnWindow_->height();
}
