/*
 * Lays out a time axis for a date range and turns dates into positions on it.
 * GenerateChartingAxisData picks a tick kind from the range's length, sets the axis ends and
 * builds the labels by stepping from axisFrom_ with GetTickSpanIncrement. AxisValue then converts
 * a date by the same tick kind, one axis unit for each tick period; Normalize and Place add the
 * handling of dates outside the range. GetMax is derived from the number of labels, so the labels
 * must be built before it is called.
 */
#include "VelReport/CChartTimeRange.h"

#include "VelReport/VelReport.h"
#include "VelUtilities/CEnumText.h"
#include "VelUtilities/CPrintfFormat.h"
#include "platform/locale/Locale.h"

#include <cmath>

using namespace VELORVIADATALib;
using platform::locale::LocaleItem;

const double CChartTimeRange::MAJOR_STEP = 1.0;
const double CChartTimeRange::THREE_HOUR_STEP = 3.0;
const double CChartTimeRange::SIX_HOUR_STEP = 6.0;
const double CChartTimeRange::TWO_DAY_STEP = 2.0;
const double CChartTimeRange::FIVE_DAY_STEP = 5.0;
const double CChartTimeRange::TEN_DAY_STEP = 10.0;
const double CChartTimeRange::ONE_MONTH_STEP = 1.0;
const double CChartTimeRange::TWO_MONTH_STEP = 2.0;
const double CChartTimeRange::ONE_YEAR_STEP = 1.0;

const COleDateTimeSpan CChartTimeRange::SPAN_3_HOURS(0, 3, 0, 0);
const COleDateTimeSpan CChartTimeRange::SPAN_6_HOURS(0, 6, 0, 0);
const COleDateTimeSpan CChartTimeRange::SPAN_1_DAY(1, 0, 0, 0);
const COleDateTimeSpan CChartTimeRange::SPAN_2_DAYS(2, 0, 0, 0);
const COleDateTimeSpan CChartTimeRange::SPAN_5_DAYS(5, 0, 0, 0);
const COleDateTimeSpan CChartTimeRange::SPAN_10_DAYS(10, 0, 0, 0);
const COleDateTimeSpan CChartTimeRange::SPAN_14_DAYS(14, 0, 0, 0);
const COleDateTimeSpan CChartTimeRange::SPAN_28_DAYS(28, 0, 0, 0);
const COleDateTimeSpan CChartTimeRange::SPAN_45_DAYS(45, 0, 0, 0);
const COleDateTimeSpan CChartTimeRange::SPAN_58_DAYS(58, 0, 0, 0);
const COleDateTimeSpan CChartTimeRange::SPAN_60_DAYS(60, 0, 0, 0);
const COleDateTimeSpan CChartTimeRange::SPAN_90_DAYS(90, 0, 0, 0);
const COleDateTimeSpan CChartTimeRange::SPAN_182_DAYS(182, 0, 0, 0);
const COleDateTimeSpan CChartTimeRange::SPAN_365_DAYS(365, 0, 0, 0);
const COleDateTimeSpan CChartTimeRange::SPAN_730_DAYS(730, 0, 0, 0);
// By tick kind: 3 and 6 hours, 1, 2, 5, 10, 28, 58 and 365 days.
const COleDateTimeSpan CChartTimeRange::_c_tickSpans[9] = {
    COleDateTimeSpan(0, 3, 0, 0), COleDateTimeSpan(0, 6, 0, 0),  COleDateTimeSpan(1, 0, 0, 0),
    COleDateTimeSpan(2, 0, 0, 0), COleDateTimeSpan(5, 0, 0, 0),  COleDateTimeSpan(10, 0, 0, 0),
    COleDateTimeSpan(28, 0, 0, 0), COleDateTimeSpan(58, 0, 0, 0), COleDateTimeSpan(365, 0, 0, 0)};

namespace {

// The order matters: the values index the limits in GenerateChartingAxisData and _c_tickSpans, the
// four day kinds index kDaysPerTick, and everything from kMonth on counts calendar periods of
// uneven length.
enum Kind { kThreeHours, kSixHours, kDay, kTwoDays, kFiveDays, kTenDays, kMonth, kTwoMonths, kYear };

constexpr std::uint32_t kTimePatternId = 105;
constexpr std::uint32_t kMonthDayPictureId = 185;
constexpr std::uint32_t kDayMonthPictureId = 186;
constexpr int kPictureChars = 9;
constexpr int kLabelChars = 99;
constexpr double kHalfSecond = 0.5 / 86400.0; // lengths within half a second of a limit are on it

COleDateTime DayStart(const COleDateTime& t) { return COleDateTime(t.GetYear(), t.GetMonth(), t.GetDay(), 0, 0, 0); }

// Whole minutes from `from` to `to`, a hair of rounding allowed for.
long long MinutesBetween(const COleDateTime& from, const COleDateTime& to)
{
    // A span that comes out as 59.999999 minutes still counts as 60; plain truncation would put
    // the date in the minute before.
    return static_cast<long long>(std::trunc((to - from).GetTotalDays() * 1440.0 + 0.000005787037037037037));
}

int DaysInMonthOf(int year, int month)
{
    // Months counted past December or before January roll into the neighbouring year.
    while (month > 12) {
        month -= 12;
        ++year;
    }
    while (month < 1) {
        month += 12;
        --year;
    }
    // Callers pass a neighbouring month without checking the year: month 13 of 2023 is January
    // 2024, month 0 is December 2022.
    return COleDateTime::GetDaysInMonth(year, month);
}

// The second a date falls in, counted along the time line (rounded as the
// calendar fields round it).
long long WholeSecond(const COleDateTime& date)
{
    return std::llround((date - COleDateTime(0.0)).GetTotalDays() * 86400.0);
}

int DaysInYear(int year) { return COleDateTime::IsLeapYear(year) ? 366 : 365; }

} // namespace

// For all data, readings from 3 May 14:20 to 5 May 08:00 give an axis from 3 May 00:00:00 to 5 May
// 23:59:59.
CChartTimeRange::CChartTimeRange(unsigned long lcid, _E_DATE_RANGE range, const COleDateTime& from,
                                 const COleDateTime& to)
    : CTimeRange(range, from, to), locale_(lcid), formatter_(platform::locale::LOCALE_USER_DEFAULT, lcid)
{
    // "All data" comes with the first and last reading's times; the axis covers their whole days.
    if (range == DATERANGE_ALL && from.IsValid() && to.IsValid())
        Set(range, DayStart(from), DayStart(to) + COleDateTimeSpan(1, 0, 0, -1));
    // Comes after the Set call because the axis is built from GetFrom and GetTo.
    if (range != DATERANGE_NONE) GenerateChartingAxisData();
}

CChartTimeRange::~CChartTimeRange() = default;

bool CChartTimeRange::IsLeapYear(int year) { return COleDateTime::IsLeapYear(year); }

long CChartTimeRange::GetDaysInMonth(const COleDateTime& date)
{
    return date.IsValid() ? COleDateTime::GetDaysInMonth(date.GetYear(), date.GetMonth()) : 0;
}

// Returns true for an invalid range as well; IsValid is what tells whether there is an axis. The
// old labels are dropped first, so a failed layout leaves none behind.
bool CChartTimeRange::GenerateChartingAxisData()
{
    const COleDateTime& from = GetFrom();
    const COleDateTime& to = GetTo();
    labels_.clear();
    if (!from.IsValid() || !to.IsValid()) return true; // nothing to lay out: the range is not valid
    const double length = (to - from).GetTotalDays();
    // One axis unit is one tick period whatever the kind, so only the minor step and the ends
    // differ below.
    step_ = MAJOR_STEP;
    min_ = 0.0;
    centerLabels_ = false;
    monthUnit_ = false;
    // Must precede the first GenerateLabel, which uses the cached picture, clock and markers.
    CacheLocaleSettings();

    const COleDateTimeSpan* limits[] = {&SPAN_1_DAY,    &SPAN_2_DAYS,   &SPAN_14_DAYS,  &SPAN_45_DAYS,
                                        &SPAN_90_DAYS,  &SPAN_182_DAYS, &SPAN_365_DAYS, &SPAN_730_DAYS};
    // The limits run from shortest to longest and the first that fits wins; a range past 730 days
    // keeps kYear. Thirty days exceed 14 but not 45, which gives kind 3, a tick every two days.
    stepKind_ = kYear;
    for (int kind = 0; kind < 8; ++kind) {
        if (length <= limits[kind]->GetTotalDays() + kHalfSecond) {
            stepKind_ = kind;
            break;
        }
    }
    // Counts the days a range touches when it runs from midnight to 23:59:59. Thirty such days are
    // one second short of 30, which truncates to 29, and the added 1 restores 30.
    const double wholeDays = std::trunc(length + kHalfSecond) + 1;
    bool labelAtStart = true;
    bool labelAtEnd = true;
    axisFrom_ = DayStart(from);
    switch (stepKind_) {
    case kThreeHours:
    case kSixHours:
        // Hour ticks start at the full hour of the range's start, not at midnight.
        axisFrom_ = COleDateTime(from.GetYear(), from.GetMonth(), from.GetDay(), from.GetHour(), 0, 0);
        minorStep_ = stepKind_ == kThreeHours ? 1.0 / 3 : 1.0 / 6;
        // Eight periods of 3 or 6 hours make the one or two days that these kinds are limited to.
        endFraction_ = 8;
        break;
    case kDay:
        minorStep_ = 1.0;
        endFraction_ = wholeDays;
        centerLabels_ = true;
        break;
    case kTwoDays:
        minorStep_ = 1.0 / 2;
        endFraction_ = wholeDays / 2;
        break;
    case kFiveDays:
        minorStep_ = 1.0 / 5;
        endFraction_ = wholeDays / 5;
        break;
    case kTenDays:
        minorStep_ = 1.0 / 5;
        endFraction_ = wholeDays / 10;
        break;
    case kMonth: {
        const double days = COleDateTime::GetDaysInMonth(from.GetYear(), from.GetMonth());
        minorStep_ = 1.0;
        // The opening month lies below zero and the first full month starts at 0. A start on 16
        // April leaves 15 of 30 days, so the axis begins at -0.5.
        min_ = -((days - from.GetDay() + 1) / days);
        endFraction_ = static_cast<double>(to.GetDay()) / COleDateTime::GetDaysInMonth(to.GetYear(), to.GetMonth());
        break;
    }
    case kTwoMonths: {
        // Periods of two months open in the start's month; each counts the days of both months.
        const int startDays = COleDateTime::GetDaysInMonth(from.GetYear(), from.GetMonth());
        const int startPeriod = startDays + DaysInMonthOf(from.GetYear(), from.GetMonth() + 1);
        minorStep_ = 1.0 / 2;
        // A start on the first gives -1, a whole period. From 16 January 2023 the period has 31 +
        // 28 days, and 15 of 59 have passed, giving about -0.75.
        min_ = -1.0 + static_cast<double>(from.GetDay() - 1) / startPeriod;
        const int endDays = COleDateTime::GetDaysInMonth(to.GetYear(), to.GetMonth());
        // An even distance in months means that the end's month opens a period, an odd one that it
        // closes it. The years can be left out, since 12 months keep the parity. From March to 10
        // June the distance is 3, so June closes May's period and the fraction is (31 + 10) / 61.
        if ((to.GetMonth() - from.GetMonth()) % 2 == 0) {
            endFraction_ = static_cast<double>(to.GetDay()) / (endDays + DaysInMonthOf(to.GetYear(), to.GetMonth() + 1));
        } else {
            const int openingDays = DaysInMonthOf(to.GetYear(), to.GetMonth() - 1);
            endFraction_ = static_cast<double>(openingDays + to.GetDay()) / (openingDays + endDays);
        }
        break;
    }
    case kYear: {
        const double days = DaysInYear(from.GetYear());
        minorStep_ = 1.0;
        min_ = -((days - from.GetDayOfYear() + 1) / days);
        endFraction_ = static_cast<double>(to.GetDayOfYear()) / DaysInYear(to.GetYear());
        break;
    }
    }
    // Read once here: every placed reading needs them.
    axisYear_ = axisFrom_.GetYear();
    axisMonth_ = axisFrom_.GetMonth();
    if (stepKind_ >= kMonth) {
        // The exact comparison works because a start on the first day divides a number by itself
        // or adds zero. A period cut off at the start gets no label there, and the first label
        // goes to the next period's opening.
        labelAtStart = min_ == -1.0;
        labelAtEnd = endFraction_ == 1.0;
        monthUnit_ = true;
    }

    if (labelAtStart) labels_.push_back(GenerateLabel(axisFrom_, true));
    // Ticks step forward until one reaches the end; the tick closing a range
    // that ends in the calendar's last year lies past it and is never stepped from.
    COleDateTime tick = axisFrom_ + GetTickSpanIncrement(axisFrom_);
    while (tick < to) {
        // The list is empty here only if the start got no label; this tick then counts as the
        // first and shows its year.
        labels_.push_back(GenerateLabel(tick, labels_.empty()));
        tick += GetTickSpanIncrement(tick);
    }
    if (labelAtEnd) labels_.push_back(GenerateLabel(tick, false));
    // Kept as a span because the closing tick may lie past the last date the calendar can name.
    axisSpan_ = tick - axisFrom_;
    return true;
}

// From a date inside a month or year the step reaches the next period's first day, so later ticks
// fall on the first. With monthly ticks 16 April steps 15 days to 1 May; with two-month ticks 16
// January 2023 steps 16 + 28 days to 1 March.
COleDateTimeSpan CChartTimeRange::GetTickSpanIncrement(const COleDateTime& tick) const
{
    const int restOfMonth = COleDateTime::GetDaysInMonth(tick.GetYear(), tick.GetMonth()) - tick.GetDay() + 1;
    switch (stepKind_) {
    case kMonth: return COleDateTimeSpan(restOfMonth, 0, 0, 0);
    case kTwoMonths:
        return COleDateTimeSpan(restOfMonth + DaysInMonthOf(tick.GetYear(), tick.GetMonth() + 1), 0, 0, 0);
    // Counted in days, so that the step from the calendar's last year reaches
    // the 1 January after it, which no date can name.
    case kYear: return COleDateTimeSpan(DaysInYear(tick.GetYear()) - tick.GetDayOfYear() + 1, 0, 0, 0);
    default: return _c_tickSpans[stepKind_];
    }
}

// For calendar kinds the whole periods come from the label count, corrected for the labels at the
// start and end. A full year by months has 13 labels, and -2 - 1 + 1 + 13 gives 11, twelve units
// above the minimum of -1. From 16 April to 15 November there are 7 labels and the result is -1 +
// 0.5 + 7 = 6.5.
double CChartTimeRange::GetMax() const
{
    if (stepKind_ < kMonth) return endFraction_;
    double max = min_ == -1.0 ? -2.0 : -1.0;
    if (endFraction_ == 1.0) max -= 1.0;
    return max + endFraction_ + static_cast<double>(labels_.size());
}

// Besides centred labels, this holds when up to a tenth of the first period is cut off: a start on
// 2 January by months gives -30/31, about -0.97.
bool CChartTimeRange::GetShiftLabels() const { return centerLabels_ || (min_ > -1.0 && min_ <= -0.9); }

bool CChartTimeRange::IsValid() const
{
    return CTimeRange::IsValid() && axisFrom_ + axisSpan_ >= GetTo() && step_ >= minorStep_ && !labels_.empty();
}

// The 0.0 returned for a date out of range is also a real axis position, so a caller that must
// tell them apart has to test the date itself.
double CChartTimeRange::Normalize(const COleDateTime& date) const
{
    return InRange(date) ? AxisValue(date) : 0.0;
}

// Compares whole seconds, so a reading that rounding has put a few milliseconds past the end still
// counts as inside.
bool CChartTimeRange::Covers(const COleDateTime& date) const
{
    if (!date.IsValid() || !CTimeRange::IsValid()) return false;
    const long long second = WholeSecond(date);
    return WholeSecond(GetFrom()) <= second && second <= WholeSecond(GetTo());
}

// Dates outside the range land on its nearer end, including one that Covers accepts although it
// lies a fraction of a second past the end.
double CChartTimeRange::Place(const COleDateTime& date) const
{
    if (date < GetFrom()) return AxisValue(GetFrom());
    if (GetTo() < date) return AxisValue(GetTo());
    return AxisValue(date);
}

// The result is the index of the tick period the date falls in plus the share of that period gone
// by. Each branch finds the period's opening tick, its index and its length in minutes. Calendar
// periods use their real length, so a short month is as wide on the axis as a long one.
double CChartTimeRange::AxisValue(const COleDateTime& date) const
{
    const long long minutes = MinutesBetween(axisFrom_, date);
    SYSTEMTIME fields{};
    date.GetAsSystemTime(fields); // once: each field read alone would convert the date again
    const int year = fields.wYear;
    const int month = fields.wMonth;
    const int axisYear = axisYear_;
    const int axisMonth = axisMonth_;
    COleDateTime tick;
    long long index = 0;
    double period = 0; // minutes of one step
    switch (stepKind_) {
    case kThreeHours:
    case kSixHours: {
        const int hours = stepKind_ == kThreeHours ? 3 : 6;
        // Full hours since the last tick. With an axis from 08:00 and three-hour ticks, 13:30 is
        // 330 minutes in: 5 hours leave 2 over, the tick is 11:00, the index 1, and 150 / 180
        // makes the value about 1.83.
        const long long over = minutes / 60 % hours;
        const COleDateTime hour(year, month, fields.wDay, fields.wHour, 0, 0);
        tick = hour - COleDateTimeSpan(0, static_cast<int>(over), 0, 0);
        index = minutes / (60 * hours);
        period = 60.0 * hours;
        break;
    }
    case kDay:
    case kTwoDays:
    case kFiveDays:
    case kTenDays: {
        // Ticks every 1, 2, 5 or 10 days from the axis start.
        static constexpr long long kDaysPerTick[] = {1, 2, 5, 10};
        const long long days = kDaysPerTick[stepKind_ - kDay];
        tick = COleDateTime(year, month, fields.wDay, 0, 0, 0) -
               COleDateTimeSpan(static_cast<long>(minutes / 1440 % days), 0, 0, 0);
        // With an axis from 1 May and two-day ticks, noon on 4 May is 5040 minutes in: the index
        // is 1, the tick is 3 May, and 2160 / 2880 gives 1.75.
        index = minutes / (1440 * days);
        period = 1440.0 * days;
        break;
    }
    case kMonth:
        tick = COleDateTime(year, month, 1, 0, 0, 0);
        period = COleDateTime::GetDaysInMonth(year, month) * 1440.0;
        // The start's own month has index -1, which matches min_ and puts the first full month at
        // 0.
        index = (year - axisYear) * 12LL + month - axisMonth - 1;
        break;
    case kTwoMonths: {
        // The same parity rule as for the end fraction decides whether this month opens or closes
        // its period.
        const bool opens = (month - axisMonth) % 2 == 0;
        const int partner = opens ? month + 1 : month - 1;
        // A January that closes a period belongs to the December before it, so the year steps back
        // as well. With an axis from December, 10 January has its tick on 1 December and index -1.
        const int openingMonth = opens ? month : (month == 1 ? 12 : month - 1);
        const int openingYear = opens || month != 1 ? year : year - 1;
        tick = COleDateTime(openingYear, openingMonth, 1, 0, 0, 0);
        period = (COleDateTime::GetDaysInMonth(year, month) + DaysInMonthOf(year, partner)) * 1440.0;
        // Both months have the same parity, so halving is exact even when negative: from November
        // to the next January it is -5 + 6 - 1 = 0.
        index = (openingMonth - axisMonth) / 2 + (openingYear - axisYear) * 6LL - 1;
        break;
    }
    case kYear:
        tick = COleDateTime(year, 1, 1, 0, 0, 0);
        period = DaysInYear(year) * 1440.0;
        index = year - axisYear - 1LL;
        break;
    }
    return static_cast<double>(index) + static_cast<double>(MinutesBetween(tick, date)) / period;
}

// Prints the parts of the date that have changed since the previous tick, so that month and year
// are not repeated under each label. The first label shows its year in full.
std::string CChartTimeRange::GenerateLabel(const COleDateTime& tick, bool first)
{
    // The tick closing a range at the calendar's end names no date.
    if (!tick.IsValid()) return {};
    // The spans for months and years are no longer than the shortest period, so going back from a
    // first of the month lands inside the period before: 28 days before 1 March is still February.
    const COleDateTime previous = tick - _c_tickSpans[stepKind_];
    const bool newYear = first || previous.GetYear() != tick.GetYear();
    // A new year also counts as a new month and day, since the month number alone may be the same
    // a year later.
    const bool newMonth = newYear || previous.GetMonth() != tick.GetMonth();
    const bool newDay = newMonth || previous.GetDay() != tick.GetDay();
    std::string pattern;
    switch (stepKind_) {
    case kThreeHours:
    case kSixHours:
        pattern = FormatTime(tick);
        if (newDay) pattern += "\r\n" + dayMonthPicture_;
        if (newYear) pattern += "/%Y";
        break;
    case kDay:
        pattern = dayMonthPicture_;
        if (newYear) pattern += "\r\n%Y";
        break;
    case kTwoDays:
    case kFiveDays:
    case kTenDays:
        pattern = "%e";
        if (newMonth) pattern += newYear ? "\r\n%m\r\n%Y" : "\r\n%m";
        break;
    case kMonth:
    case kTwoMonths:
        if (newMonth) pattern = newYear ? "%m\r\n%Y" : "%m";
        break;
    case kYear:
        if (newYear) pattern = "%Y";
        break;
    }
    return CutToChars(formatter_.Format(tick, pattern), kLabelChars);
}

void CChartTimeRange::CacheLocaleSettings()
{
    using platform::locale::GetLocaleInfo;
    using platform::locale::LOCALE_USER_DEFAULT;
    // Date order and clock follow the user's default locale, while the AM and PM markers come from
    // the locale given to the constructor.
    const bool dayFirst = GetLocaleInfo(LOCALE_USER_DEFAULT, LocaleItem::DateOrder) == "1";
    dayMonthPicture_ = CutToChars(VelReport::LoadString(dayFirst ? kDayMonthPictureId : kMonthDayPictureId),
                                  kPictureChars);
    // A locale that does not say counts as 24-hour.
    clock24_ = GetLocaleInfo(LOCALE_USER_DEFAULT, LocaleItem::Clock24) != "0";
    amMarker_ = GetLocaleInfo(locale_, LocaleItem::AMDesignator);
    pmMarker_ = GetLocaleInfo(locale_, LocaleItem::PMDesignator);
}

std::string CChartTimeRange::FormatTime(const COleDateTime& tick) const
{
    const char* hourCode = clock24_ ? "%#H" : "%#I";
    const std::string marker = clock24_ ? std::string() : tick.GetHour() < 12 ? amMarker_ : pmMarker_;
    return tick.Format(CPrintfFormat::Format(VelReport::LoadString(kTimePatternId), {hourCode, marker}).c_str());
}
