#pragma once
// The model every graph report shares: the date range and the patient, the
// report's name and title, the shown measurement level, the chart set it
// builds into the control's window and the statistics tables under it.
// Each report derives and builds its own chart set (Build). A build that
// cannot finish leaves the report as far as it got and writes one error-log
// line naming the model; the records it read are kept while the chart set
// that draws them lives. User-interface thread only.
#include "reports/graph/src/GraphReportKind.h"

#include "VelReport/CChartSet.h"
#include "VelReport/CData.h"
#include "VelReport/S_TIME_BLOCK_DATA.h"
#include "VelReport/CReportCommon.h"
#include "VelReport/CTimeRangeSelection.h"
#include "VelStatistics/VelStatistics.h"
#include "platform/com/ComPtr.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class CReportCommonGraph : public CTimeRangeSelection, public CReportCommon {
public:
    explicit CReportCommonGraph(const GraphReportKind& kind);
    ~CReportCommonGraph() override;
    CReportCommonGraph(const CReportCommonGraph&) = delete;
    CReportCommonGraph& operator=(const CReportCommonGraph&) = delete;

    const GraphReportKind& Kind() const { return kind_; }

    // The report's texts for the module's locale, then the stores and the range.
    virtual void InitializeReport();
    // The report library's locale, the report's name from the satellite and
    // the range's start again.
    virtual void InitializeLocaleStrings();
    virtual void SetControlWindow(QWidget* window) { window_ = window; }
    // The legend bits the chart set drew; 0 without a chart set.
    virtual long GetLegendMask();

    // The base's selection, then a rebuild when a chart set exists.
    void PutDateRange(VELORVIADATALib::_E_DATE_RANGE range, DATE start, DATE end) override;
    // The report's own ranges, in a task-allocator array.
    void GetDateRangeList(VELORVIADATALib::_E_DATE_RANGE** ranges, short* count) override;
    // The base's patient, then a rebuild when a chart set exists.
    void PutMetaPatient(platform::com::ComPtr<IUnknown> patient) override;
    // The name followed by the title word; none while no name is set.
    std::optional<std::string> GetTitle() const override;
    // The range's first and last date in the user's date format.
    std::string GetTitleAdornments() const override;
    // The name of the setting that narrows or splits the readings (a day
    // filter, a comparison) where the title names one; empty elsewhere.
    virtual std::string SettingName() const { return {}; }

    VELGRIDREPORTSLib::_E_SETTINGS_DATA_TYPE GetShownMeasLevel() const { return shownLevel_; }
    // Putting another level rebuilds when a chart set exists, so the graph
    // follows the choice at once; the same level again changes nothing.
    void PutShownMeasLevel(VELGRIDREPORTSLib::_E_SETTINGS_DATA_TYPE level);

    // The day filter of a report that has one: DATERANGE_ALL (every day), one
    // weekday bit, workdays or non-workdays. Putting a value that is none
    // of these throws E_INVALIDARG; putting another filter rebuilds when a
    // chart set exists.
    VELORVIADATALib::_E_DATE_RANGE GetDayFilter() const { return dayFilter_; }
    void PutDayFilter(VELORVIADATALib::_E_DATE_RANGE filter);
    // Whether `filter` is one of those day filters.
    static bool IsDayFilter(VELORVIADATALib::_E_DATE_RANGE filter);

    // The comparison of a report that has one (0 to 5; another value throws
    // E_INVALIDARG); putting another one rebuilds when a chart set exists.
    VELGRIDREPORTSLib::_E_COMPARE_TYPE GetCompare() const { return compare_; }
    void PutCompare(VELGRIDREPORTSLib::_E_COMPARE_TYPE compare);

    // Builds the report now. A failure ends it quietly with a log line,
    // except in a report whose build errors reach the caller (thrown on);
    // either way the report then shows no chart and its tables say that
    // the statistics cannot be shown, never the numbers of the range before.
    void Rebuild();
    CChartSet* GetChartSet() const { return chartSet_.data(); }

    // The statistics tables' host windows and interfaces, handed over once made.
    void SetStandardStats(QWidget* window, platform::com::ComPtr<VELSTATISTICSLib::IStatsStandard> stats);
    QWidget* GetStandardStatsWindow() const { return standardWindow_.data(); }
    VELSTATISTICSLib::IStatsStandard* GetStandardStats() const { return standardStats_.Get(); }
    void SetColumnStats(QWidget* window, platform::com::ComPtr<VELSTATISTICSLib::IStatsColumn> stats);
    QWidget* GetColumnStatsWindow() const { return columnWindow_.data(); }
    VELSTATISTICSLib::IStatsColumn* GetColumnStats() const { return columnStats_.Get(); }

    // A satellite text of the module; empty when it has none.
    static std::string ModuleString(std::uint32_t id);

protected:
    // Builds the report's chart set and fills its statistics; throws on failure.
    virtual void Build() = 0;

    // Records of a range (and the time blocks a chart needs) in the task
    // allocator's memory, freed with the object.
    struct Records {
        S_RAW_DATA raw;
        S_TIME_BLOCK_DATA timeBlocks;
        Records() = default;
        Records(const Records&) = delete;
        Records& operator=(const Records&) = delete;
        ~Records();
    };
    // What every build reads first: the range with its records (display
    // units), the 24 insulin abbreviations (index = insulin number) and the
    // blood-glucose target. The dates are the window the store read, which
    // for the past 24 and 48 hours is not the selection's whole days.
    struct Inputs {
        VELORVIADATALib::_E_DATE_RANGE range{};
        DATE start = 0;
        DATE end = 0;
        std::unique_ptr<Records> records;
        std::string insulinAbbrevs[24];
        VELMETAPATIENTLib::_S_TARGET_INFO target{};
    };
    // Reads them, the records of the range with the day bits `days` added
    // (0: none); false without a patient (nothing to show) or before the
    // control window exists (nowhere to show it).
    bool ReadInputs(Inputs& inputs, std::uint32_t days = 0);
    // Replaces the chart set by `set` drawing `records`: created in the
    // control window, rendered and moved to the old set's rectangle (an
    // empty one for the first). The records live as long as the set.
    void ShowChartSet(std::unique_ptr<CChartSet> set, std::unique_ptr<Records> records);
    // Moves the standard statistics window so that its top is `top`, its
    // size kept, and gives the table the records; false while the table
    // does not exist yet (the first build runs before it is made).
    bool FillStandardStats(const Records& records, VELMETAPATIENTLib::_S_TARGET_INFO& target, unsigned days, int top);
    // Moves the column statistics window so that its top is `top`, its size
    // kept, and gives the table the chart set's per-column data; the
    // window's bottom, or `top` while the table does not exist yet.
    int FillColumnStats(int top);
    QWidget* ControlWindow() const { return window_.data(); }
    // The range's dates, then `name` in the adornment's name format.
    std::string AdornmentsNaming(const char* name) const;
    const Records* RecordsShown() const { return records_.get(); }

private:
    // After a failed build: the chart hidden, the tables' notice shown.
    void ShowUnavailable();

    const GraphReportKind& kind_;
    VELGRIDREPORTSLib::_E_SETTINGS_DATA_TYPE shownLevel_;
    VELORVIADATALib::_E_DATE_RANGE dayFilter_ = VELORVIADATALib::DATERANGE_ALL;
    VELGRIDREPORTSLib::_E_COMPARE_TYPE compare_ = VELGRIDREPORTSLib::CT_BEFOREMEALS_V_AFTERMEALS;
    QPointer<QWidget> window_;
    QPointer<CChartSet> chartSet_;
    std::unique_ptr<Records> records_; // what the chart set draws
    QPointer<QWidget> standardWindow_;
    platform::com::ComPtr<VELSTATISTICSLib::IStatsStandard> standardStats_;
    QPointer<QWidget> columnWindow_;
    platform::com::ComPtr<VELSTATISTICSLib::IStatsColumn> columnStats_;
};
