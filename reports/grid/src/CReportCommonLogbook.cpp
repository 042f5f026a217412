#include "reports/grid/src/CReportCommonLogbook.h"

#include "reports/common/COrvControlModuleExt.h"
#include "reports/grid/src/GridResources.h"

#include "VelReport/VelReport.h"
#include "VelUtilities/COrvMessageText.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComError.h"
#include "platform/locale/Locale.h"

#include <QString>

#include <cmath>

using namespace VELMETAPATIENTLib;
using namespace VELORVIADATALib;
namespace com = platform::com;

namespace {

// A logbook record array the store handed out, freed on every way out.
struct Records {
    _S_REPORT_DATA* data = nullptr;
    std::int32_t count = 0;
    ~Records() { CoTaskMemFree(data); }
};

// The calendar day of an automation date (its whole part, also before 1900).
double DayOf(DATE date) { return std::trunc(date); }

} // namespace

CReportCommonLogbook::CReportCommonLogbook() : dateTime_(platform::locale::UserDefaultLocale(), 1033) {}

std::string CReportCommonLogbook::ModuleString(std::uint32_t id, int characters)
{
    const platform::locale::SatelliteBundle* satellite = ThisControlModule().GetResourceInstance();
    const std::string text = satellite ? satellite->FindString(id).value_or(std::string()) : std::string();
    return QString::fromStdString(text).left(characters).toStdString();
}

void CReportCommonLogbook::Initialize()
{
    // The stores' objects speak the library locale this sets.
    InitializeLocale();
    CReportCommon::Initialize();
    CBgCommon::Initialize();
    const com::ComPtr<IUnknown> measurement = GetMeasInterface();
    presentation_.Reset();
    if (!measurement ||
        FAILED(measurement->QueryInterface(IPresentation::Iid, presentation_.ReleaseAndGetVoidAddress())))
        throw com::ComError(E_POINTER, "the measurement object has no presentation");
}

void CReportCommonLogbook::InitializeLocale()
{
    VelReport::SetLocale(ThisControlModule().GetLocale());
    PutName(ModuleString(kLogbookName).c_str());
    CTimeRangeSelection::Initialize();
    CTimeRangeSelection::PutDateRange(DATERANGE_PAST_7_DAYS, 0, 0);
    dateTime_.RefreshLocaleSettings(platform::locale::UserDefaultLocale(), ThisControlModule().GetLocale());
}

void CReportCommonLogbook::PutDateRange(_E_DATE_RANGE range, DATE start, DATE end)
{
    CTimeRangeSelection::PutDateRange(range, start, end);
    Refresh();
}

void CReportCommonLogbook::GetDateRangeList(_E_DATE_RANGE** ranges, short* count)
{
    if (!ranges || !count) throw com::ComError(E_POINTER, "the range list");
    static constexpr _E_DATE_RANGE kOffered[] = {DATERANGE_PAST_7_DAYS, DATERANGE_PAST_14_DAYS,
                                                 DATERANGE_PAST_30_DAYS, DATERANGE_RANGE};
    auto* list = static_cast<_E_DATE_RANGE*>(CoTaskMemAlloc(sizeof kOffered));
    if (!list) throw com::ComError(E_OUTOFMEMORY, "the range list");
    std::copy(std::begin(kOffered), std::end(kOffered), list);
    *ranges = list;
    *count = static_cast<short>(std::size(kOffered));
}

void CReportCommonLogbook::PutMetaPatient(com::ComPtr<IUnknown> patient)
{
    CReportCommon::PutMetaPatient(std::move(patient));
    Refresh();
}

std::optional<std::string> CReportCommonLogbook::GetTitle() const
{
    const char* name = GetName();
    if (!name) return std::nullopt;
    return COrvMessageText::ExpandInserts(ModuleString(kLogbookTitleFormat), {name, ModuleString(kLogbookTitleWord)});
}

std::string CReportCommonLogbook::GetTitleAdornments() const
{
    _E_DATE_RANGE range{};
    DATE start = 0, end = 0;
    GetDateRange(range, start, end);
    CLocaleDateTime dates(platform::locale::UserDefaultLocale(), ThisControlModule().GetLocale());
    return COrvMessageText::ExpandInserts(ModuleString(kLogbookAdornmentFormat),
                                          {dates.Format(start, "%l"), dates.Format(end, "%l")});
}

void CReportCommonLogbook::Refresh()
{
    if (!HasPatient() || !presentation_) return;
    _S_TARGET_INFO target{};
    target.eMeasParam = PARAM_BG;
    GetTarget(target);
    _E_DATE_RANGE range{};
    DATE start = 0, end = 0;
    GetDateRange(range, start, end);
    // The store gets copies: the days follow the range the title shows.
    DATE readFrom = start, readTo = end;
    Records records;
    GetLogbookData(range, &readFrom, &readTo, &records.data, &records.count);
    bgUnitName_ = GetBgAxisUnitsOfMeasure().get();
    target_ = target;
    BuildDays(start, end, records.data, records.count);
}

void CReportCommonLogbook::BuildDays(DATE start, DATE end, const _S_REPORT_DATA* records, std::int32_t count)
{
    font_ = logbook_rtf::SchemeCellFont();
    bgTexts_.clear();
    doseTexts_.clear();
    abbreviations_.clear();
    days_.clear();
    const double first = DayOf(start), last = DayOf(end);
    for (double day = first; day <= last; ++day) days_.push_back(NewDay(day));
    for (std::int32_t i = 0; i < count; ++i) {
        const _S_REPORT_DATA& record = records[i];
        // Each record's row comes from its own day: one outside the range has none.
        const double index = DayOf(record.dtDateTime) - first;
        if (index < 0 || index >= static_cast<double>(days_.size())) continue;
        S_LOGBOOK_DAY& day = days_[static_cast<std::size_t>(index)];
        for (const _S_INS_DOSE& dose : record.insDoses) PlaceDose(day, dose.eInsulin, dose.dDose, record.eMealTag);
        PlaceBG(day, record.dValue, record.eMealTag, record.eMeterRange);
    }
    for (S_LOGBOOK_DAY& day : days_) {
        for (S_LOGBOOK_GROUP& group : day.groups)
            for (std::string* text : {&group.insulinText, &group.beforeText, &group.afterText, &group.singleText})
                *text += "}";
    }
}

S_LOGBOOK_DAY CReportCommonLogbook::NewDay(DATE date)
{
    const std::string spec = logbook_rtf::FontSpec(font_);
    const std::string head = std::string(logbook_rtf::kDocumentStart) + logbook_rtf::FontTable(font_);
    S_LOGBOOK_DAY day;
    day.dayText = logbook_rtf::DayCell(font_, dateTime_.Format(date, "%d"), dateTime_.Format(date, "%l"), true);
    const std::string insulin = head + "\\plain\\ql" + spec;
    const std::string bg = head + std::string(logbook_rtf::kColorTable) + "\\plain\\qr" + spec;
    for (S_LOGBOOK_GROUP& group : day.groups) {
        group.insulinText = insulin;
        group.beforeText = group.afterText = group.singleText = bg;
    }
    return day;
}

void CReportCommonLogbook::PlaceBG(S_LOGBOOK_DAY& day, double value, _E_TIME_BLOCK tag, _E_METER_RANGE range)
{
    if (value == 0 || tag < TMBLK_BEFORE_BFAST || tag > TMBLK_NIGHT) return;
    std::string* text = nullptr;
    std::int32_t before = 0;
    auto mealCell = [&](S_LOGBOOK_GROUP& group, bool after) {
        if (after) {
            text = &group.afterText;
            before = group.afterCount++;
        } else {
            text = &group.beforeText;
            before = group.beforeCount++;
        }
    };
    auto singleCell = [&](S_LOGBOOK_GROUP& group) {
        text = &group.singleText;
        before = group.singleCount++;
    };
    const std::string marked = MarkedBg(value, range);
    switch (tag) {
    case TMBLK_BEFORE_BFAST:
    case TMBLK_AFTER_BFAST: mealCell(day.groups[S_LOGBOOK_DAY::BREAKFAST], tag == TMBLK_AFTER_BFAST); break;
    case TMBLK_BEFORE_LUNCH:
    case TMBLK_AFTER_LUNCH: mealCell(day.groups[S_LOGBOOK_DAY::LUNCH], tag == TMBLK_AFTER_LUNCH); break;
    case TMBLK_BEFORE_DINNER:
    case TMBLK_AFTER_DINNER: mealCell(day.groups[S_LOGBOOK_DAY::DINNER], tag == TMBLK_AFTER_DINNER); break;
    case TMBLK_EVENING: singleCell(day.groups[S_LOGBOOK_DAY::EVENING]); break;
    default: singleCell(day.groups[S_LOGBOOK_DAY::NIGHT]); break;
    }
    if (before > 0) *text += "\\line ";
    *text += marked;
}

std::string CReportCommonLogbook::MarkedBg(double value, _E_METER_RANGE range)
{
    auto known = bgTexts_.find({value, range});
    if (known == bgTexts_.end())
        known = bgTexts_.emplace(std::pair<double, int>(value, range), logbook_rtf::Escape(BgText(value, range))).first;
    const std::string& text = known->second;
    if (range != MTRANGE_IN_RANGE) return text;
    const std::string spec = logbook_rtf::FontSpec(font_);
    if (value < target_.dHypoLevel) return "\\qr\\b" + spec + "{\\f0\\cf2 " + text + "}\\plain" + spec;
    if (value > target_.dHighLevel || value < target_.dLowLevel) return "\\qr\\b" + spec + text + "\\plain" + spec;
    return text;
}

void CReportCommonLogbook::PlaceDose(S_LOGBOOK_DAY& day, _E_INSULIN insulin, double dose, _E_TIME_BLOCK tag)
{
    if (insulin == 0 || dose == 0 || tag < TMBLK_BEFORE_BFAST || tag > TMBLK_NIGHT) return;
    static constexpr S_LOGBOOK_DAY::E_GROUP kBlockOf[] = {
        S_LOGBOOK_DAY::NIGHT,   S_LOGBOOK_DAY::BREAKFAST, S_LOGBOOK_DAY::BREAKFAST, S_LOGBOOK_DAY::LUNCH,
        S_LOGBOOK_DAY::LUNCH,   S_LOGBOOK_DAY::DINNER,    S_LOGBOOK_DAY::DINNER,    S_LOGBOOK_DAY::EVENING,
        S_LOGBOOK_DAY::NIGHT};
    S_LOGBOOK_GROUP& group = day.groups[kBlockOf[tag]];
    std::string entry;
    try {
        auto doseText = doseTexts_.find(dose);
        if (doseText == doseTexts_.end()) doseText = doseTexts_.emplace(dose, logbook_rtf::Escape(DoseText(dose))).first;
        auto abbreviation = abbreviations_.find(insulin);
        if (abbreviation == abbreviations_.end())
            abbreviation = abbreviations_.emplace(insulin, logbook_rtf::Escape(GetInsulinAbbrev(insulin))).first;
        entry = doseText->second + " " + abbreviation->second;
    } catch (const com::ComError&) {
        return; // a dose that cannot be written is left out, the rest of the day stays
    }
    if (group.insulinCount++ > 0) group.insulinText += "\\line ";
    group.insulinText += entry;
}

IPresentation& CReportCommonLogbook::Presentation() const
{
    if (!presentation_) throw com::ComError(E_POINTER, "the logbook model is not initialised");
    return *presentation_.Get();
}

std::string CReportCommonLogbook::BgText(double value, _E_METER_RANGE range)
{
    com::Bstr text;
    com::CheckHr(Presentation().GetMeasDisplayText(PARAM_BG, value, false, range, text.GetAddress()),
                 "a blood-glucose text");
    return text.ToUtf8();
}

std::string CReportCommonLogbook::DoseText(double dose)
{
    com::Bstr text;
    com::CheckHr(Presentation().GetItemDisplayText(ITEM_INSULIN_DOSE, dose, text.GetAddress()), "a dose text");
    return text.ToUtf8();
}

std::string CReportCommonLogbook::GetBgMaximumText()
{
    if (!HasPatient()) return {};
    return BgText(GetBgDisplayParameters().dMaxLimit, MTRANGE_IN_RANGE);
}
