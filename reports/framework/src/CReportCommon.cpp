/*
 * Report model that reads a patient's records, targets, time blocks and workdays and hands them on
 * in the units the user sees. PutMetaPatient supplies the patient, and Initialize creates the
 * system data and measurement objects that the conversions and the insulin fallback need, so both
 * come before the reads. Record reads go through ReadInDisplayUnits, which converts the array in
 * place and frees it if the conversion fails. The rest gives the statistics font and counts the
 * days in a date range.
 */
#include "VelReport/CReportCommon.h"

#include "VelReport/ReportObjects.h"
#include "VelUtilities/COrvScheme.h"
#include "platform/com/Bstr.h"
#include "platform/sys/OleDate.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

using namespace VELORVIADATALib;
using VELMETAPATIENTLib::_S_PATIENT_INSULIN;
using VELMETAPATIENTLib::_S_REPORT_DATA;
using VELMETAPATIENTLib::_S_TARGET_INFO;
using VELMETAPATIENTLib::_S_TIME_BLOCK;
using VELMETAPATIENTLib::_S_WORKDAYS;
using platform::com::Bstr;
using platform::com::CheckHr;
using platform::com::ComPtr;
using platform::com::ThrowComError;
using VelReport::Require;

namespace {

// The display and the standard unit of a measurement.
struct UnitPair {
    _E_UNIT_OF_MEAS display{};
    _E_UNIT_OF_MEAS standard{};
    bool Differ() const { return display != standard; }
};

// Asks for both units afresh on each call, so a changed display unit takes effect at the next
// read.
UnitPair UnitsOf(IUnits* units, _E_MEAS_PARAM parameter)
{
    UnitPair pair;
    CheckHr(units->GetDisplayUnit(parameter, &pair.display));
    CheckHr(units->GetStandardUnit(parameter, &pair.standard));
    return pair;
}

// A blood-glucose value with exactly the precision of its display text: the
// text the store writes into CSV files (always with a point), read back
// without the process locale having any say.
double RoundedToDisplay(IPresentation* presentation, double value, bool valueIsStandard)
{
    // A value whose display text is "5.6" comes back as exactly 5.6, so later comparisons work
    // with the number the user sees. `valueIsStandard` must tell the unit `value` is in, or the
    // text is made from the wrong unit.
    Bstr text;
    CheckHr(presentation->GetCSVMeasDisplayText(PARAM_BG, value, valueIsStandard ? 1 : 0, MTRANGE_IN_RANGE,
                                                text.GetAddress()));
    const std::string utf8 = text.ToUtf8();
    std::string_view number(utf8);
    while (!number.empty() && number.front() == ' ') number.remove_prefix(1);
    while (!number.empty() && number.back() == ' ') number.remove_suffix(1);
    double rounded = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), rounded);
    // The whole trimmed text has to be a number: "5.6" passes, while "5.6x" stops before the x and
    // raises the error, as does an empty text.
    if (error != std::errc() || end != number.data() + number.size() || number.empty())
        ThrowComError(E_UNEXPECTED, "the display text \"" + utf8 + "\" of a blood-glucose value is not a number");
    return rounded;
}

double FromStandard(IUnitConv* conversion, _E_MEAS_PARAM parameter, double value, _E_UNIT_OF_MEAS unit)
{
    double converted = 0;
    CheckHr(conversion->FromStandard(parameter, value, unit, &converted));
    return converted;
}

// Owns an array the store handed out until the model hands it on; frees it
// when an error ends the call first.
class DeliveredRecords {
public:
    DeliveredRecords(_S_REPORT_DATA** records, std::int32_t* count) : records_(records), count_(count) {}
    ~DeliveredRecords()
    {
        // Without Keep the array is freed and the caller's pointer and count are cleared, so the
        // caller is not left with a dangling array.
        if (!kept_) {
            CoTaskMemFree(*records_);
            *records_ = nullptr;
            *count_ = 0;
        }
    }
    DeliveredRecords(const DeliveredRecords&) = delete;
    DeliveredRecords& operator=(const DeliveredRecords&) = delete;
    void Keep() { kept_ = true; }

private:
    _S_REPORT_DATA** records_;
    std::int32_t* count_;
    bool kept_ = false;
};

// The patient's insulin list, its texts and array freed however the call ends.
class PatientInsulins {
public:
    explicit PatientInsulins(VELMETAPATIENTLib::IPatientInsulins* source)
    {
        std::int32_t usesInsulin = 0;
        CheckHr(source->GetInsulinsInfo(&usesInsulin, &entries_, &count_));
    }
    ~PatientInsulins()
    {
        // Each abbreviation is a string of its own and has to go before the array that holds the
        // pointers. SysFreeString accepts null, so entries without an abbreviation need no check.
        for (int i = 0; entries_ && i < count_; ++i) SysFreeString(entries_[i].pszInsAbbr);
        CoTaskMemFree(entries_);
    }
    PatientInsulins(const PatientInsulins&) = delete;
    PatientInsulins& operator=(const PatientInsulins&) = delete;

    // The abbreviation of the last entry for `insulin` that has one.
    std::string Abbreviation(_E_INSULIN insulin) const
    {
        std::string found;
        for (int i = 0; entries_ && i < count_; ++i)
            if (entries_[i].eInsulin == insulin && SysStringLen(entries_[i].pszInsAbbr) > 0)
                found = platform::com::BstrToUtf8(entries_[i].pszInsAbbr);
        return found;
    }

private:
    _S_PATIENT_INSULIN* entries_ = nullptr;
    std::int16_t count_ = 0;
};

// Cuts UTF-8 text to at most `characters` characters.
std::string CutToCharacters(std::string text, std::size_t characters)
{
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character and are not counted, so a cut never
        // falls inside one.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        // The cut comes at the first byte of the character after the last one allowed. For "aéb"
        // and a limit of 2, the b at byte 3 finds seen at 2, and the text is resized to the 3
        // bytes of "aé".
        if (seen++ == characters) {
            text.resize(i);
            break;
        }
    }
    return text;
}

} // namespace

void CReportCommon::Initialize()
{
    // Each old object is released before its successor is made, so a failed creation leaves the
    // pointer empty and not on the previous object.
    systemData_.Reset();
    systemData_ = VelReport::CreateLocalisedObject(CLSID_CoOrviaData);
    measurement_.Reset();
    measurement_ = VelReport::CreateLocalisedObject(CLSID_CoMeasurement);
}

// The pointer refers to the stored name and is valid only until the next PutName or the end of
// this object. Null means that no name is set, which differs from an empty name.
const char* CReportCommon::GetName() const { return name_ ? name_->c_str() : nullptr; }

void CReportCommon::PutName(const char* name)
{
    if (name)
        name_ = name;
    else
        name_.reset();
}

ComPtr<IUnknown> CReportCommon::GetMetaPatient() const { return patient_; }

void CReportCommon::PutMetaPatient(ComPtr<IUnknown> patient) { patient_ = std::move(patient); }

std::optional<std::string> CReportCommon::GetTitle() const { return name_; }

std::string CReportCommon::GetTitleAdornments() const { return std::string(); }

ComPtr<IUnknown> CReportCommon::GetOrvDataInterface() const { return systemData_; }

ComPtr<IUnknown> CReportCommon::GetOrvMeasInterface() const { return measurement_; }

std::string CReportCommon::GetInsulinAbbrev(_E_INSULIN insulin)
{
    // The temporary list frees its entries at the end of this statement; the abbreviation is
    // already a copy by then.
    std::string abbreviation =
        PatientInsulins(Require<VELMETAPATIENTLib::IPatientInsulins>(patient_).Get()).Abbreviation(insulin);
    // The patient's own abbreviation wins; the system's is asked for only when the patient's list
    // has none for this insulin.
    if (abbreviation.empty()) {
        Bstr name, systemAbbreviation;
        CheckHr(Require<IInsulins>(GetOrvDataInterface())
                    ->GetInsulinName(insulin, name.GetAddress(), systemAbbreviation.GetAddress()));
        abbreviation = systemAbbreviation.ToUtf8();
    }
    return abbreviation;
}

void CReportCommon::GetTimeBlockData(_S_TIME_BLOCK** blocks, std::int16_t* count)
{
    // The array goes to the caller as the store delivered it; nothing here frees it.
    CheckHr(Require<VELMETAPATIENTLib::ITimeBlocks>(patient_)->GetTimeBlocks(blocks, count));
}

void CReportCommon::GetLogbookData(_E_DATE_RANGE range, DATE* start, DATE* end, _S_REPORT_DATA** records,
                                   std::int32_t* count)
{
    // The false leaves the carbohydrate values as delivered; only blood glucose is converted for
    // the logbook.
    ReadInDisplayUnits(&VELMETAPATIENTLib::IReportData::GetLogbookData, false, range, start, end, records, count);
}

void CReportCommon::GetReportData(_E_DATE_RANGE range, DATE* start, DATE* end, _S_REPORT_DATA** records,
                                  std::int32_t* count)
{
    ReadInDisplayUnits(&VELMETAPATIENTLib::IReportData::GetReportData, true, range, start, end, records, count);
}

// Shared path of the logbook and report reads; `read` is the IReportData method to call. `records`
// and `count` must not be null, because both are dereferenced after the read.
void CReportCommon::ReadInDisplayUnits(ReportRead read, bool carbohydrates, _E_DATE_RANGE range, DATE* start,
                                       DATE* end, _S_REPORT_DATA** records, std::int32_t* count)
{
    const auto reportData = Require<VELMETAPATIENTLib::IReportData>(patient_);
    CheckHr((reportData.Get()->*read)(range, start, end, records, count));
    // Ownership starts only after a successful read and covers the conversion, which can throw
    // halfway through the array.
    DeliveredRecords delivered(records, count);
    ToDisplayUnits(*records, *count, carbohydrates);
    // From here the array belongs to the caller.
    delivered.Keep();
}

void CReportCommon::ToDisplayUnits(_S_REPORT_DATA* records, std::int32_t count, bool carbohydrates)
{
    const auto units = Require<IUnits>(measurement_);
    const UnitPair bg = UnitsOf(units.Get(), PARAM_BG);
    // With equal units the values stay exactly as the store gave them, without the rounding below.
    if (bg.Differ()) {
        const auto conversion = Require<IUnitConv>(measurement_);
        const auto presentation = Require<IPresentation>(measurement_);
        for (std::int32_t i = 0; i < count; ++i) {
            const double converted = FromStandard(conversion.Get(), PARAM_BG, records[i].dValue, bg.display);
            // The value is already in the display unit here, hence false for valueIsStandard.
            records[i].dValue = RoundedToDisplay(presentation.Get(), converted, false);
        }
    }
    if (!carbohydrates) return;
    const UnitPair carb = UnitsOf(units.Get(), PARAM_CARBOHYDRATE);
    if (carb.Differ()) {
        const auto conversion = Require<IUnitConv>(measurement_);
        for (std::int32_t i = 0; i < count; ++i)
            records[i].dCarb = FromStandard(conversion.Get(), PARAM_CARBOHYDRATE, records[i].dCarb, carb.display);
    }
}

void CReportCommon::GetTarget(_S_TARGET_INFO& target)
{
    // The target is filled in place, so an error in a later step leaves it partly converted;
    // callers should use it only after a normal return.
    CheckHr(Require<VELMETAPATIENTLib::IPersonalGoals>(patient_)->GetTarget(&target));
    const UnitPair bg = UnitsOf(Require<IUnits>(measurement_).Get(), PARAM_BG);
    // Records which unit the levels are in for the rounding below: standard as read, display once
    // converted.
    bool standard = true;
    if (bg.Differ()) {
        const auto conversion = Require<IUnitConv>(measurement_);
        for (double* level : {&target.dHighLevel, &target.dLowLevel, &target.dHypoLevel})
            *level = FromStandard(conversion.Get(), PARAM_BG, *level, bg.display);
        standard = false;
    }
    const auto presentation = Require<IPresentation>(measurement_);
    // Unlike the records, the levels are rounded even when no conversion was needed.
    for (double* level : {&target.dHighLevel, &target.dLowLevel, &target.dHypoLevel})
        *level = RoundedToDisplay(presentation.Get(), *level, standard);
}

void CReportCommon::GetWorkdays(_S_WORKDAYS& workdays)
{
    CheckHr(Require<VELMETAPATIENTLib::IWorkdays>(patient_)->GetWorkdays(&workdays));
}

ComPtr<IFontDisp> CReportCommon::GetStatsFont()
{
    std::uint8_t charSet = 0;
    double points = 0;
    char face[128] = {};
    COrvScheme::GetFontInf(charSet, points, face, sizeof face, COrvScheme::FNT_STATISTICS);
    // The limit counts characters, not bytes, so a face name in a non-Latin script is not cut
    // short or split. `name` must outlive the font creation, since the description only points to
    // its text.
    const Bstr name(CutToCharacters(face, 30));
    // CY holds ten-thousandths, so 9.75 points becomes 97500; rounding avoids losing a unit to
    // floating-point error.
    const FONTDESC description{sizeof(FONTDESC), name.Get(), CY{std::llround(points * 10000)}, FW_NORMAL,
                               charSet, FALSE, FALSE, FALSE};
    ComPtr<IFontDisp> font;
    CheckHr(OleCreateFontIndirect(&description, IFontDisp::Iid, font.ReleaseAndGetVoidAddress()));
    return font;
}

// Drops the whole time of day, hours included: the day is the integer part of the date, so
// 45000.75 becomes 45000.
DATE CReportCommon::DiscardMinSec(DATE value) { return std::floor(value); }

int CReportCommon::GetDaysInRange(_E_DATE_RANGE range, DATE start, DATE end) const
{
    // The past 24 or 48 hours usually touch one calendar date more than the days they stand for,
    // so these ranges have fixed counts.
    if (range == DATERANGE_PAST_24_HR) return 1;
    if (range == DATERANGE_PAST_48_HR) return 2;
    // Both end days count: 45000.75 to 45002.25 gives 45002 - 45000 + 1 = 3.
    return static_cast<int>(DiscardMinSec(end) - DiscardMinSec(start) + 1);
}

// Counts the days of a range that match its workday or weekday filter. The range is half-open,
// unlike in GetDaysInRange: 45000.0 to 45007.0 gives 7 days here and 8 there. A start at or after
// the end gives 0.
int CReportCommon::GetDaysInRangeEx(_E_DATE_RANGE range, DATE start, DATE end, const _S_WORKDAYS& workdays) const
{
    // Ordered from Sunday to match wDayOfWeek, which indexes it below.
    const std::int32_t isWorkday[7] = {workdays.bSunday,   workdays.bMonday, workdays.bTuesday, workdays.bWednesday,
                                       workdays.bThursday, workdays.bFriday, workdays.bSaturday};
    int perWeekday[7] = {};
    int steps = 0, workdayCount = 0, nonWorkdayCount = 0;
    // Steps keep the start's time of day, so a last part of a day counts in full: 45000.0 to
    // 45002.5 visits 45000, 45001 and 45002.
    for (DATE day = start; day < end; day += 1.0) {
        SYSTEMTIME time{};
        if (!VariantTimeToSystemTime(day, &time)) break; // beyond the dates the calendar knows
        const int weekday = time.wDayOfWeek % 7;        // 0 Sunday .. 6 Saturday
        ++perWeekday[weekday];
        ++steps;
        if (isWorkday[weekday])
            ++workdayCount;
        else
            ++nonWorkdayCount;
    }
    int base = steps;
    // `range` carries the workday filter and the weekday filter in separate bits, so each is
    // masked out before it is compared.
    const int workdayBits = range & DATERANGE_WORKDAY_MASK;
    if (workdayBits == DATERANGE_WORKDAYS) base = workdayCount;
    if (workdayBits == DATERANGE_NONWORKDAYS) base = nonWorkdayCount;

    const int dayBits = range & DATERANGE_DAY_MASK;
    // A single weekday takes precedence over the workday filter: with the Monday value, weekday 1
    // matches and perWeekday[1] is returned. A value that matches none of the seven leaves the
    // count in base.
    for (int weekday = 0; weekday < 7; ++weekday)
        if (dayBits == (DATERANGE_SUNDAY << weekday)) return perWeekday[weekday];
    return base;
}
