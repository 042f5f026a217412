#pragma once
// The model of the logbook report: for every calendar day of the chosen
// range one S_LOGBOOK_DAY of rich-text cells, the day's blood-glucose
// readings placed by meal time block (bold outside the patient's targets,
// bold red below the hypo level) and its insulin doses by block. It offers
// the past 7, 14 and 30 days and a range of days, and reads the records
// again on every change of range or patient.
//
// A range may span centuries: a day's texts are made only when the day is
// asked for (the rows shown or printed), and only the last days asked for
// are kept, so memory follows the records and the page, not the range. The
// store's texts are all read when the records are, so a store failure
// reaches the caller of Refresh or BuildDays, never a painting.
//
// A record whose day lies outside the range is left out; every text taken
// from the stores is escaped, so it shows as written. Store failures reach
// the caller as platform::com::ComError. User-interface thread only.
#include "reports/grid/src/LogbookDay.h"
#include "reports/grid/src/LogbookRichText.h"

#include "VelReport/CBgCommon.h"
#include "VelReport/CReportCommon.h"
#include "VelReport/CTimeRangeSelection.h"

#include "VelMetaPatient/VelMetaPatient.h"
#include "VelOrviaData/VelOrviaData.h"
#include "VelUtilities/CLocaleDateTime.h"
#include "platform/com/ComPtr.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CReportCommonLogbook : public CTimeRangeSelection,
                             public CReportCommon,
                             public CBgCommon,
                             public LogbookDaySource {
public:
    CReportCommonLogbook();
    CReportCommonLogbook(const CReportCommonLogbook&) = delete;
    CReportCommonLogbook& operator=(const CReportCommonLogbook&) = delete;

    // InitializeLocale, then the stores' objects.
    void Initialize();
    // The report library's locale, the report's name (string 155) and the
    // past 7 days (nothing rebuilt), in the module's locale.
    void InitializeLocale();

    // The base's selection, then Refresh.
    void PutDateRange(VELORVIADATALib::_E_DATE_RANGE range, DATE start, DATE end) override;
    // Past 7, 14 and 30 days, then a range of days.
    void GetDateRangeList(VELORVIADATALib::_E_DATE_RANGE** ranges, short* count) override;
    // The base's patient, then Refresh.
    void PutMetaPatient(platform::com::ComPtr<IUnknown> patient) override;
    // String 159 with the name and string 156; none while no name is set.
    std::optional<std::string> GetTitle() const override;
    // String 160 with the range's first and last date as short dates.
    std::string GetTitleAdornments() const override;

    bool HasPatient() const { return static_cast<bool>(GetMetaPatient()); }
    // Reads the targets and the range's logbook records and builds the days;
    // nothing without a patient or before Initialize.
    void Refresh();
    // One day for each calendar day from `start`'s through `end`'s (none
    // when the end's day comes first), the records placed on their own days.
    // The records are copied; the days' texts are made when asked for.
    void BuildDays(DATE start, DATE end, const VELMETAPATIENTLib::_S_REPORT_DATA* records, std::int32_t count);

    // The days (LogbookDaySource): an index past the last day gives an empty day.
    std::size_t DayCount() const override { return dayCount_; }
    const S_LOGBOOK_DAY& Day(std::size_t index) override;
    int DayLines(std::size_t index) const override;
    void ForEachTallDay(const std::function<void(std::size_t index, int lines)>& each) const override;
    // The blood-glucose display unit's name as of the last Refresh.
    const std::string& GetBgUnitName() const { return bgUnitName_; }
    // The text of the highest blood glucose the display unit takes; empty
    // without a patient.
    std::string GetBgMaximumText();
    // The dose entries ("12.0 30/70") the days of the last build hold, as
    // plain text, each once; a cell shows one entry a line.
    std::vector<std::string> GetDoseEntries() const;
    // The patient's blood-glucose targets the readings are marked by.
    void SetTarget(const VELMETAPATIENTLib::_S_TARGET_INFO& target) { target_ = target; }

    // String `id` of the module's satellite cut to `characters`; empty when missing.
    static std::string ModuleString(std::uint32_t id, int characters = 256);

protected:
    // A reading's display text (the value is in the display unit already).
    virtual std::string BgText(double value, VELORVIADATALib::_E_METER_RANGE range);
    virtual std::string DoseText(double dose);

private:
    // A day of the range with records: its index from the first day, where
    // its records start in records_, how many there are, and its lines.
    struct RecordDay {
        std::size_t index = 0;
        std::size_t first = 0;
        std::size_t count = 0;
        int lines = 2;
    };
    // A day made, kept in the slot of its index modulo the slots.
    struct MadeDay {
        std::size_t index = static_cast<std::size_t>(-1);
        S_LOGBOOK_DAY day;
    };
    // Enough days for a screen or a printed page and some scrolling.
    static constexpr std::size_t kMadeDays = 128;

    VELORVIADATALib::IPresentation& Presentation() const;
    S_LOGBOOK_DAY MakeDay(std::size_t index);
    S_LOGBOOK_DAY NewDay(DATE day);
    const RecordDay* FindRecordDay(std::size_t index) const;
    // Reads every text the records need and counts each day's lines.
    int ReadTexts(const VELMETAPATIENTLib::_S_REPORT_DATA* records, std::size_t count);
    void PlaceBG(S_LOGBOOK_DAY& day, double value, VELORVIADATALib::_E_TIME_BLOCK tag,
                 VELORVIADATALib::_E_METER_RANGE range);
    void PlaceDose(S_LOGBOOK_DAY& day, VELORVIADATALib::_E_INSULIN insulin, double dose,
                   VELORVIADATALib::_E_TIME_BLOCK tag);
    // The cell's markup around a reading: plain, bold or bold red.
    std::string MarkedBg(double value, VELORVIADATALib::_E_METER_RANGE range);
    // A reading's text, asked of the store once per build.
    const std::string& BgTextOf(double value, VELORVIADATALib::_E_METER_RANGE range);
    // A dose's entry ("dose abbreviation"); none when a text cannot be had.
    const std::optional<std::string>& DoseEntry(VELORVIADATALib::_E_INSULIN insulin, double dose);

    // The texts of one build, each asked of the stores once: readings by
    // value and meter range, doses by value, abbreviations by insulin (none:
    // the store failed).
    std::map<std::pair<double, int>, std::string> bgTexts_;
    std::map<double, std::optional<std::string>> doseTexts_;
    std::map<int, std::optional<std::string>> abbreviations_;
    std::map<std::pair<int, double>, std::optional<std::string>> doseEntries_;

    platform::com::ComPtr<VELORVIADATALib::IPresentation> presentation_;
    VELMETAPATIENTLib::_S_TARGET_INFO target_{};
    std::string bgUnitName_;
    double firstDay_ = 0;
    std::size_t dayCount_ = 0;
    std::vector<VELMETAPATIENTLib::_S_REPORT_DATA> records_; // of the range, by day
    std::vector<RecordDay> recordDays_;                      // by index
    std::vector<MadeDay> made_;
    S_LOGBOOK_DAY noDay_;
    CLocaleDateTime dateTime_;
    logbook_rtf::CellFont font_;
};
