#include "reports/grid/src/CReportCommonLogbook.h"

#include "reports/common/COrvControlModuleExt.h"
#include "reports/grid/src/GridResources.h"

#include "VelReport/VelReport.h"
#include "VelUtilities/COrvMessageText.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComError.h"
#include "platform/grid/RichText.h"
#include "platform/locale/Locale.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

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

// The cells of a block that take readings.
enum class BgCell { Before, After, Single };
struct BgPlace {
    S_LOGBOOK_DAY::E_GROUP group;
    BgCell cell;
};

// Where a reading goes; none for a value of 0 or a meal tag outside 1 to 8.
std::optional<BgPlace> BgPlaceOf(double value, _E_TIME_BLOCK tag)
{
    if (value == 0 || tag < TMBLK_BEFORE_BFAST || tag > TMBLK_NIGHT) return std::nullopt;
    static_assert(TMBLK_BEFORE_BFAST == 1 && TMBLK_NIGHT == 8);
    static constexpr BgPlace kPlaceOf[] = {
        {S_LOGBOOK_DAY::NIGHT, BgCell::Single},     {S_LOGBOOK_DAY::BREAKFAST, BgCell::Before},
        {S_LOGBOOK_DAY::BREAKFAST, BgCell::After},  {S_LOGBOOK_DAY::LUNCH, BgCell::Before},
        {S_LOGBOOK_DAY::LUNCH, BgCell::After},      {S_LOGBOOK_DAY::DINNER, BgCell::Before},
        {S_LOGBOOK_DAY::DINNER, BgCell::After},     {S_LOGBOOK_DAY::EVENING, BgCell::Single},
        {S_LOGBOOK_DAY::NIGHT, BgCell::Single}};
    return kPlaceOf[tag];
}

// The block a dose goes in; none without insulin or dose, or for a meal tag outside 1 to 8.
std::optional<S_LOGBOOK_DAY::E_GROUP> DoseBlockOf(_E_INSULIN insulin, double dose, _E_TIME_BLOCK tag)
{
    if (insulin == 0 || dose == 0 || tag < TMBLK_BEFORE_BFAST || tag > TMBLK_NIGHT) return std::nullopt;
    static constexpr S_LOGBOOK_DAY::E_GROUP kBlockOf[] = {
        S_LOGBOOK_DAY::NIGHT,  S_LOGBOOK_DAY::BREAKFAST, S_LOGBOOK_DAY::BREAKFAST,
        S_LOGBOOK_DAY::LUNCH,  S_LOGBOOK_DAY::LUNCH,     S_LOGBOOK_DAY::DINNER,
        S_LOGBOOK_DAY::DINNER, S_LOGBOOK_DAY::EVENING,   S_LOGBOOK_DAY::NIGHT};
    return kBlockOf[tag];
}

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
    doseEntries_.clear();
    made_.clear();
    records_.clear();
    recordDays_.clear();
    firstDay_ = DayOf(start);
    const double last = DayOf(end);
    dayCount_ = std::isfinite(firstDay_) && std::isfinite(last) && last >= firstDay_
                    ? static_cast<std::size_t>(last - firstDay_) + 1
                    : 0;
    // Each record's row comes from its own day: one outside the range has
    // none. Within a day the records keep the order they came in.
    std::vector<std::pair<std::size_t, std::int32_t>> inRange;
    inRange.reserve(records ? static_cast<std::size_t>(std::max(count, 0)) : 0);
    for (std::int32_t i = 0; records && i < count; ++i) {
        const double index = DayOf(records[i].dtDateTime) - firstDay_;
        if (index >= 0 && index < static_cast<double>(dayCount_))
            inRange.emplace_back(static_cast<std::size_t>(index), i);
    }
    // The store hands the records out in time order: then they are in day order already.
    const auto byDay = [](const auto& a, const auto& b) { return a.first < b.first; };
    if (!std::is_sorted(inRange.begin(), inRange.end(), byDay)) std::stable_sort(inRange.begin(), inRange.end(), byDay);
    records_.reserve(inRange.size());
    for (const auto& [index, i] : inRange) records_.push_back(records[i]);
    for (std::size_t first = 0; first < inRange.size();) {
        std::size_t next = first;
        while (next < inRange.size() && inRange[next].first == inRange[first].first) ++next;
        recordDays_.push_back({inRange[first].first, first, next - first, ReadTexts(&records_[first], next - first)});
        first = next;
    }
}

int CReportCommonLogbook::ReadTexts(const _S_REPORT_DATA* records, std::size_t count)
{
    // Entries per block: insulin, before, after, single.
    int entries[S_LOGBOOK_DAY::GROUP_COUNT][4] = {};
    for (std::size_t i = 0; i < count; ++i) {
        const _S_REPORT_DATA& record = records[i];
        for (const _S_INS_DOSE& dose : record.insDoses)
            if (const auto block = DoseBlockOf(dose.eInsulin, dose.dDose, record.eMealTag))
                if (DoseEntry(dose.eInsulin, dose.dDose)) ++entries[*block][0];
        if (const auto place = BgPlaceOf(record.dValue, record.eMealTag)) {
            BgTextOf(record.dValue, record.eMeterRange);
            ++entries[place->group][1 + static_cast<int>(place->cell)];
        }
    }
    int lines = 2;
    for (const auto& block : entries) lines = std::max(lines, *std::max_element(std::begin(block), std::end(block)));
    return lines;
}

const CReportCommonLogbook::RecordDay* CReportCommonLogbook::FindRecordDay(std::size_t index) const
{
    const auto found = std::lower_bound(recordDays_.begin(), recordDays_.end(), index,
                                        [](const RecordDay& day, std::size_t wanted) { return day.index < wanted; });
    return found != recordDays_.end() && found->index == index ? &*found : nullptr;
}

const S_LOGBOOK_DAY& CReportCommonLogbook::Day(std::size_t index)
{
    if (index >= dayCount_) return noDay_ = S_LOGBOOK_DAY{};
    if (made_.empty()) made_.resize(kMadeDays);
    MadeDay& slot = made_[index % kMadeDays];
    if (slot.index != index) {
        slot.day = MakeDay(index);
        slot.index = index;
    }
    return slot.day;
}

int CReportCommonLogbook::DayLines(std::size_t index) const
{
    const RecordDay* day = FindRecordDay(index);
    return day ? day->lines : 2;
}

void CReportCommonLogbook::ForEachTallDay(const std::function<void(std::size_t index, int lines)>& each) const
{
    for (const RecordDay& day : recordDays_)
        if (day.lines > 2) each(day.index, day.lines);
}

S_LOGBOOK_DAY CReportCommonLogbook::MakeDay(std::size_t index)
{
    S_LOGBOOK_DAY day = NewDay(firstDay_ + static_cast<double>(index));
    if (const RecordDay* records = FindRecordDay(index)) {
        for (std::size_t i = records->first; i < records->first + records->count; ++i) {
            const _S_REPORT_DATA& record = records_[i];
            for (const _S_INS_DOSE& dose : record.insDoses) PlaceDose(day, dose.eInsulin, dose.dDose, record.eMealTag);
            PlaceBG(day, record.dValue, record.eMealTag, record.eMeterRange);
        }
    }
    for (S_LOGBOOK_GROUP& group : day.groups)
        for (std::string* text : {&group.insulinText, &group.beforeText, &group.afterText, &group.singleText})
            *text += "}";
    return day;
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
    const std::optional<BgPlace> place = BgPlaceOf(value, tag);
    if (!place) return;
    S_LOGBOOK_GROUP& group = day.groups[place->group];
    std::string* text = &group.singleText;
    std::int32_t before = 0;
    switch (place->cell) {
    case BgCell::Before:
        text = &group.beforeText;
        before = group.beforeCount++;
        break;
    case BgCell::After:
        text = &group.afterText;
        before = group.afterCount++;
        break;
    case BgCell::Single: before = group.singleCount++; break;
    }
    if (before > 0) *text += "\\line ";
    *text += MarkedBg(value, range);
}

const std::string& CReportCommonLogbook::BgTextOf(double value, _E_METER_RANGE range)
{
    auto known = bgTexts_.find({value, range});
    if (known == bgTexts_.end())
        known = bgTexts_.emplace(std::pair<double, int>(value, range), logbook_rtf::Escape(BgText(value, range))).first;
    return known->second;
}

std::string CReportCommonLogbook::MarkedBg(double value, _E_METER_RANGE range)
{
    const std::string& text = BgTextOf(value, range);
    if (range != MTRANGE_IN_RANGE) return text;
    const std::string spec = logbook_rtf::FontSpec(font_);
    if (value < target_.dHypoLevel) return "\\qr\\b" + spec + "{\\f0\\cf2 " + text + "}\\plain" + spec;
    if (value > target_.dHighLevel || value < target_.dLowLevel) return "\\qr\\b" + spec + text + "\\plain" + spec;
    return text;
}

const std::optional<std::string>& CReportCommonLogbook::DoseEntry(_E_INSULIN insulin, double dose)
{
    const std::pair<int, double> key(insulin, dose);
    if (const auto known = doseEntries_.find(key); known != doseEntries_.end()) return known->second;
    // A text the store cannot give is asked once and leaves its doses out.
    const auto ask = [](auto& texts, auto key, auto read) -> const std::optional<std::string>& {
        auto known = texts.find(key);
        if (known == texts.end()) {
            std::optional<std::string> text;
            try {
                text = logbook_rtf::Escape(read());
            } catch (const com::ComError&) {}
            known = texts.emplace(key, std::move(text)).first;
        }
        return known->second;
    };
    const std::optional<std::string>& doseText = ask(doseTexts_, dose, [&] { return DoseText(dose); });
    std::optional<std::string> entry;
    if (doseText) {
        const std::optional<std::string>& abbreviation =
            ask(abbreviations_, static_cast<int>(insulin), [&] { return GetInsulinAbbrev(insulin); });
        if (abbreviation) entry = *doseText + " " + *abbreviation;
    }
    return doseEntries_.emplace(key, std::move(entry)).first->second;
}

void CReportCommonLogbook::PlaceDose(S_LOGBOOK_DAY& day, _E_INSULIN insulin, double dose, _E_TIME_BLOCK tag)
{
    const std::optional<S_LOGBOOK_DAY::E_GROUP> block = DoseBlockOf(insulin, dose, tag);
    if (!block) return;
    const std::optional<std::string>& entry = DoseEntry(insulin, dose);
    if (!entry) return; // a dose that cannot be written is left out, the rest of the day stays
    S_LOGBOOK_GROUP& group = day.groups[*block];
    if (group.insulinCount++ > 0) group.insulinText += "\\line ";
    group.insulinText += *entry;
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

std::vector<std::string> CReportCommonLogbook::GetDoseEntries() const
{
    std::set<std::string> entries;
    for (const auto& [key, entry] : doseEntries_)
        if (entry) entries.insert(platform::grid::RichText::Parse(*entry).PlainText());
    return {entries.begin(), entries.end()};
}

std::string CReportCommonLogbook::GetBgMaximumText()
{
    if (!HasPatient()) return {};
    return BgText(GetBgDisplayParameters().dMaxLimit, MTRANGE_IN_RANGE);
}
