/*
 * Turns readings, doses, events and durations into display text for one locale. Numbers and names
 * come from COM interfaces, and Insert puts them into format strings that GetResourceString
 * fetches from the satellite bundle and caches. Initialize has to come first: it sets the locale
 * and the interfaces, and Need throws E_POINTER where one is missing. Failures of the interfaces
 * reach the caller as exceptions, except in GetUnitLabels, which catches COM errors and fills in a
 * placeholder.
 */
#include "VelUtilities/CFormatOrvData.h"

#include "VelUtilities/CEnumText.h"
#include "VelUtilities/CLocaleDateTime.h"
#include "VelUtilities/CStrControl.h"
#include "VelUtilities/CStrMeterFlag.h"
#include "VelUtilities/CStrTimeBlock.h"
#include "VelUtilities/CVelUtilitiesApp.h"
#include "VelUtilities/Locale.h"
#include "platform/com/Activation.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComError.h"
#include "platform/locale/Locale.h"

#include <cmath>
#include <cstdio>

using namespace VELORVIADATALib;
using platform::com::Bstr;
using platform::com::CheckHr;

namespace {

// Satellite format strings and names.
constexpr std::uint32_t kExerciseFormat = 300, kKetoneFormat = 301, kHbA1cFormat = 302, kExerciseName1 = 303,
                        kInsulinBlockFormat = 307, kInsulinPairFormat = 308, kUnnamedDoseFormat = 357, kBolusDoseFormat = 309,
                        kBolusInsulinFormat = 310, kBasalFormat = 311, kWaveFormat = 314, kDurationFormat = 317,
                        kKetoneLevel0 = 318;

// Replaces %1 .. %9 of `format` with `args` (missing ones give nothing).
std::string Insert(const std::string& format, std::initializer_list<std::string> args)
{
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        // Only a percent sign followed by 1 to 9 is a placeholder, so "%12" is %1 followed by a 2,
        // and "%0" is copied as it stands. Inserted text goes straight to out and is not scanned
        // again, so a percent sign inside a name stays as it is.
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] >= '1' && format[i + 1] <= '9') {
            const std::size_t n = static_cast<std::size_t>(format[++i] - '1');
            if (n < args.size()) out += *(args.begin() + n);
        } else {
            out += format[i];
        }
    }
    return out;
}

// Turns a missing interface into an E_POINTER exception at the point of use. The returned pointer
// is borrowed: p keeps the reference.
template <class T>
T* Need(const platform::com::ComPtr<T>& p)
{
    if (!p) platform::com::ThrowComError(E_POINTER);
    return p.Get();
}

// True when `value` reaches `minimum`. Doses are decimal values held in
// binary: 5.1 - 5 is a hair below 0.1, which must still count as a tenth.
bool Reaches(double value, double minimum) { return value >= minimum - 1e-9; }

// Pads to two digits, so 5 gives "05"; a longer number is not cut.
std::string TwoDigits(long value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02ld", value);
    return text;
}

} // namespace

// Creates the measurement and data objects itself and takes the patient's insulins from meterData.
// The members are set only at the end, by the other overload, so a failure on the way leaves them
// unchanged.
void CFormatOrvData::Initialize(VELMETAPATIENTLib::IMeterData* meterData)
{
    if (!meterData) platform::com::ThrowComError(E_POINTER);
    const auto locale = static_cast<std::uint32_t>(CVelUtilitiesApp::TheApp().GetLocale());
    platform::com::ComPtr<IUnits> measurement(CLSID_CoMeasurement);
    // An object without ILocale is treated as a failure, since its texts could not be set to the
    // application's language.
    CheckHr(measurement.As<ILocale>().Get() ? measurement.As<ILocale>()->SetLocale(locale) : E_NOINTERFACE);
    platform::com::ComPtr<ITimeBlocks> system(CLSID_CoOrviaData);
    CheckHr(system.As<ILocale>().Get() ? system.As<ILocale>()->SetLocale(locale) : E_NOINTERFACE);
    platform::com::ComPtr<IPresentation> presentation;
    platform::com::ComPtr<IEvents> events;
    platform::com::ComPtr<IInsulins> insulins;
    platform::com::ComPtr<VELMETAPATIENTLib::IPatientInsulins> patientInsulins;
    CheckHr(measurement.As(presentation));
    CheckHr(system.As(events));
    CheckHr(system.As(insulins));
    CheckHr(platform::com::ComPtr<VELMETAPATIENTLib::IMeterData>(meterData).As(patientInsulins));
    Initialize({measurement.Get(), presentation.Get(), events.Get(), insulins.Get(), patientInsulins.Get()});
}

// Takes the interfaces without checking them; a null one shows up only when a method that needs it
// is called.
void CFormatOrvData::Initialize(const Sources& sources)
{
    locale_ = CVelUtilitiesApp::TheApp().GetLocale();
    units_ = sources.units;
    presentation_ = sources.presentation;
    events_ = sources.events;
    insulins_ = sources.insulins;
    patientInsulins_ = sources.patientInsulins;
}

// stdUnit is 1 when the value is in the standard unit and 0 otherwise, as FormatCarbohydrates
// passes it. FormatBG passes 1 and FormatHbA1c 0.
std::string CFormatOrvData::Measurement(_E_MEAS_PARAM param, double value, std::int32_t stdUnit, _E_METER_RANGE range)
{
    Bstr text;
    CheckHr(Need(presentation_)->GetMeasDisplayText(param, value, stdUnit, range, text.GetAddress()));
    return text.ToUtf8();
}

std::string CFormatOrvData::Number(double value, std::int16_t precision)
{
    Bstr text;
    CheckHr(Need(presentation_)->GetNumberAsDisplayText(value, precision, text.GetAddress()));
    return text.ToUtf8();
}

std::string CFormatOrvData::FormatBG(double value, _E_METER_RANGE range)
{
    // Zero stands for no reading and gives an empty text rather than a formatted 0.
    return value == 0 ? std::string() : Measurement(PARAM_BG, value, 1, range);
}

std::string CFormatOrvData::FormatCarbohydrates(double value, bool valueIsStdUnit)
{
    return value == 0 ? std::string()
                      : Measurement(PARAM_CARBOHYDRATE, value, valueIsStdUnit ? 1 : 0, MTRANGE_IN_RANGE);
}

std::string CFormatOrvData::FormatTime(DATE dateTime)
{
    return CLocaleDateTime(locale_, locale_).Format(dateTime, "%g");
}

std::string CFormatOrvData::FormatDate(DATE dateTime)
{
    return CLocaleDateTime(locale_, locale_).Format(dateTime, "%l");
}

// Lists the events first, then the control text, then the meter flags. Empty items add no
// separator, because FormatEventsAddListItem drops them.
std::string CFormatOrvData::FormatEvents(const S_DD_EVENTS_AND_MISC& events)
{
    std::string list;
    for (_E_EVENT event : events.eEvent) list = FormatEventsAddListItem(list, GetEventText(event));
    // A UTF-8 character takes up to 4 bytes, and one more byte holds the terminator.
    char text[CEnumText::kMaxChars * 4 + 1];
    CStrControl::GetControlText(events.eControl, text, sizeof text);
    list = FormatEventsAddListItem(list, text);
    // The order here is the order in the list; other bits of nMeterFlags are ignored.
    for (std::int32_t flag : {0x1, 0x2, 0x10, 0x20}) {
        if (!(events.nMeterFlags & flag)) continue;
        CStrMeterFlag::GetMeterFlagText(flag, text, sizeof text);
        list = FormatEventsAddListItem(list, text);
    }
    return list;
}

std::string CFormatOrvData::FormatEventsAddListItem(const std::string& list, const std::string& item)
{
    // With one side empty the other comes back unchanged, so a list can start from an empty
    // string. "A" and "B" with a comma as separator give "A, B".
    if (list.empty() || item.empty()) return list + item;
    return list + ListSeparator() + " " + item;
}

std::string CFormatOrvData::FormatExercise(std::int32_t exercise, std::int16_t minutes)
{
    if (exercise == 0) return {};
    // 90 minutes give hours "1" and minutes "30", and 65 give "1" and "05". An exercise outside 1
    // to 4 has an empty name but still shows its duration.
    return Insert(GetResourceString(kExerciseFormat), {GetExerciseTypeName(exercise), std::to_string(minutes / 60),
                                                       TimeSeparator(), TwoDigits(minutes % 60)});
}

std::string CFormatOrvData::FormatKetones(double level)
{
    const double whole = std::trunc(level);
    // A level code has its name; a meter's value beyond the codes is shown as it came.
    std::string name;
    // Levels 0 to 5 map to the strings 318 to 323, by their whole part: 5.7 still takes the name
    // of 5. Above that the number itself is shown, with one decimal only if the fraction reaches a
    // tenth: 7.25 gets one, 7.04 none. A level of -1 or below leaves the name empty.
    if (whole >= 0 && whole <= 5)
        name = GetResourceString(kKetoneLevel0 + static_cast<std::uint32_t>(whole));
    else if (whole > 5)
        name = Number(level, Reaches(level - whole, GetMinDose(1)) ? 1 : 0);
    return Insert(GetResourceString(kKetoneFormat), {name});
}

std::string CFormatOrvData::FormatHbA1c(double value)
{
    return Insert(GetResourceString(kHbA1cFormat), {Measurement(PARAM_HBA1C, value, 0, MTRANGE_IN_RANGE)});
}

std::string CFormatOrvData::GetEventText(_E_EVENT event)
{
    if (event == 0) return {};
    Bstr name;
    CheckHr(Need(events_)->GetEventName(event, name.GetAddress()));
    return name.ToUtf8();
}

std::string CFormatOrvData::GetExerciseTypeName(std::int32_t exercise)
{
    // Exercises 1 to 4 map to the consecutive strings 303 to 306.
    return exercise >= 1 && exercise <= 4 ? GetResourceString(kExerciseName1 + static_cast<std::uint32_t>(exercise - 1))
                                          : std::string();
}

std::string CFormatOrvData::FormatInsulin(const S_DD_INSULIN_INFO& insulin)
{
    std::string pair[3];
    for (int i = 0; i < 3; ++i) pair[i] = FormatInsulinPair(insulin.dDose[i], insulin.eInsulin[i]);
    // A line break goes only between pairs that have text. With the first and third filled, first
    // is empty and second is the break, so no blank line appears between them.
    const std::string first = !pair[0].empty() && !pair[1].empty() ? "\n" : "";
    const std::string second = !pair[2].empty() && (!pair[0].empty() || !pair[1].empty()) ? "\n" : "";
    return Insert(GetResourceString(kInsulinBlockFormat), {pair[0], first, pair[1], second, pair[2]});
}

std::string CFormatOrvData::FormatInsulinPair(double dose, _E_INSULIN insulin)
{
    // GetMinDose(2) is 0.01, so a dose of 0.005 counts as none.
    if (!Reaches(dose, GetMinDose(2)) || insulin == INSULIN_NONE) return {};
    // The decimal appears only if the fraction reaches 0.01: 5.25 is formatted with precision 1,
    // 5.004 with precision 0.
    const std::int16_t precision = Reaches(dose - std::trunc(dose), GetMinDose(2)) ? 1 : 0;
    // A dose whose insulin was not named shows its units, not a placeholder name.
    if (insulin >= INSULIN_UNK_ONE && insulin <= INSULIN_UNK_FOUR)
        return Insert(GetResourceString(kUnnamedDoseFormat), {Number(dose, precision)});
    return Insert(GetResourceString(kInsulinPairFormat), {Number(dose, precision), GetInsulinAbbrev(insulin)});
}

// Prefers the patient's own abbreviation for the insulin and falls back to the catalogue's when
// there is none or it is empty.
std::string CFormatOrvData::GetInsulinAbbrev(_E_INSULIN insulin)
{
    std::int32_t usesInsulin = 0;
    VELMETAPATIENTLib::_S_PATIENT_INSULIN* own = nullptr;
    std::int16_t count = 0;
    CheckHr(Need(patientInsulins_)->GetInsulinsInfo(&usesInsulin, &own, &count));
    std::string abbrev;
    // The array and its strings belong to this method once returned, so the loop runs to the end
    // even after a match: stopping early would leak the remaining strings. The text is converted
    // before its string is freed.
    for (std::int16_t i = 0; i < count; ++i) {
        if (abbrev.empty() && own[i].eInsulin == insulin) abbrev = platform::com::BstrToUtf8(own[i].pszInsAbbr);
        ::SysFreeString(own[i].pszInsAbbr);
    }
    ::CoTaskMemFree(own);
    if (!abbrev.empty()) return abbrev;
    Bstr name, catalogue;
    CheckHr(Need(insulins_)->GetInsulinName(insulin, name.GetAddress(), catalogue.GetAddress()));
    return catalogue.ToUtf8();
}

// The smallest dose shown at a given number of decimals: 1 gives 0.1, 2 gives 0.01.
double CFormatOrvData::GetMinDose(int precision) { return std::pow(10.0, -precision); }

std::string CFormatOrvData::GetResourceString(std::uint32_t id)
{
    auto found = strings_.find(id);
    if (found != strings_.end()) return found->second;
    const platform::locale::SatelliteBundle* satellite = VelUtilities::GetErrorModule();
    std::string text =
        satellite ? CutToChars(satellite->FindString(id).value_or(std::string()), kMaxResourceChars) : std::string();
    // Cached only when a bundle was there, so a call made without one does not fix an empty text
    // for good. A string the bundle lacks is cached as empty.
    if (satellite) strings_.emplace(id, text);
    return text;
}

std::string CFormatOrvData::FormatTimeBlock(std::int32_t timeBlock)
{
    char text[CEnumText::kMaxChars * 4 + 1];
    CStrTimeBlock::GetTimeBlockAbbrev(timeBlock, text, sizeof text);
    return text;
}

void CFormatOrvData::GetUnitLabels(S_DD_UNIT_LABELS& labels)
{
    try {
        for (auto [param, label] :
             {std::pair{PARAM_BG, &labels.bgUnit}, std::pair{PARAM_CARBOHYDRATE, &labels.carbUnit}}) {
            _E_UNIT_OF_MEAS unit{};
            // Need checks units_ here, which is why the next call can use it directly.
            CheckHr(Need(units_)->GetDisplayUnit(param, &unit));
            Bstr abbr;
            CheckHr(units_->GetUnitAbbr(unit, abbr.GetAddress()));
            *label = abbr.ToUtf8();
        }
    } catch (const platform::com::ComError&) {
        for (std::string* label : {&labels.bgUnit, &labels.carbUnit})
            if (label->empty()) *label = "???";
    }
}

std::string CFormatOrvData::FormatPumpBolus(double dose, _E_INSULIN insulin)
{
    if (!Reaches(dose, GetMinDose(1)) || insulin == INSULIN_NONE) return {};
    // Pump boluses are judged in tenths, where FormatInsulinPair uses hundredths: 5.05 is
    // formatted with precision 0. For 5.1 the binary fraction falls just short of 0.1, and the
    // tolerance in Reaches keeps its decimal.
    const std::int16_t precision = Reaches(dose - std::trunc(dose), GetMinDose(1)) ? 1 : 0;
    return Insert(GetResourceString(kBolusDoseFormat), {Number(dose, precision)}) + ListSeparator() + " " +
           Insert(GetResourceString(kBolusInsulinFormat), {GetInsulinAbbrev(insulin)});
}

// Uses three consecutive strings starting at first, for the value, the insulin and the duration:
// 311 to 313 for a basal rate, 314 to 316 for a wave. Renumbering one breaks the set. Unlike a
// bolus, a value of zero is still shown.
std::string CFormatOrvData::PumpTriple(std::uint32_t first, double value, _E_INSULIN insulin, DATE duration)
{
    if (insulin == INSULIN_NONE) return {};
    const std::string separator = ListSeparator() + " ";
    return Insert(GetResourceString(first), {Number(value, 1)}) + separator +
           Insert(GetResourceString(first + 1), {GetInsulinAbbrev(insulin)}) + separator +
           Insert(GetResourceString(first + 2), {FormatDuration(duration)});
}

std::string CFormatOrvData::FormatPumpBasal(double rate, _E_INSULIN insulin, DATE duration)
{
    return PumpTriple(kBasalFormat, rate, insulin, duration);
}

std::string CFormatOrvData::FormatPumpWave(double dose, _E_INSULIN insulin, DATE duration)
{
    return PumpTriple(kWaveFormat, dose, insulin, duration);
}

std::string CFormatOrvData::FormatDuration(DATE duration)
{
    // Hours and minutes of the time of day, read as the date's fields: rounded
    // to the second (absorbing the binary fraction), so 0:05:40 is still 0:05.
    SYSTEMTIME time{};
    // A DATE counts days, so 0.0625 is 1:30. Only the time of day is read and whole days are lost:
    // 1.0625 gives 1:30 too. A value that cannot be converted throws E_INVALIDARG.
    if (!platform::sys::DateToSystemTime(duration, time)) platform::com::ThrowComError(E_INVALIDARG);
    return Insert(GetResourceString(kDurationFormat),
                  {std::to_string(time.wHour), TimeSeparator(), TwoDigits(time.wMinute)});
}

// Taken from the locale set by Initialize, so lists follow the user's regional form instead of a
// fixed comma.
std::string CFormatOrvData::ListSeparator() const
{
    return platform::locale::GetLocaleInfo(static_cast<platform::locale::LCID>(locale_),
                                           platform::locale::LocaleItem::ListSeparator);
}

std::string CFormatOrvData::TimeSeparator() const
{
    return platform::locale::GetLocaleInfo(static_cast<platform::locale::LCID>(locale_),
                                           platform::locale::LocaleItem::TimeSeparator);
}
