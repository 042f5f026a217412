/*
 * Translates between the meter's field texts and the API records. Replies are split into fields,
 * each field is converted on its own, and the record is replaced only after the last one has
 * converted. In the other direction the record's fields are checked and joined with ",", so that a
 * bad value throws before the caller has a text to send. No state is kept between calls.
 */
#include "drivers/serial/VelTSR32/TsrSetupRecords.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>

#include "drivers/serial/DriverExceptions.h"
#include "drivers/serial/VelTSR32/TsrSetupLists.h"

namespace beacon::tessera {

using serialdrv::EConvertError;
using serialdrv::ERangeError;
using serialdrv::kRangeErrorText;

namespace {

// An empty field is no value; anything but a whole decimal integer within
// [low, high] is an error.
std::optional<int32_t> IntField(const std::string& field, int32_t low, int32_t high)
{
    if (field.empty())
        return std::nullopt;
    return IntegerValue(field, low, high);
}

std::optional<int16_t> ShortField(const std::string& field)
{
    // The limits make the narrowing cast below lossless: "40000" is a range error here and never
    // wraps to a negative number.
    const auto value = IntField(field, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max());
    return value ? std::optional<int16_t>(static_cast<int16_t>(*value)) : std::nullopt;
}

// A decimal number with a point or a decimal comma.
std::optional<float> DecimalField(std::string field)
{
    if (field.empty())
        return std::nullopt;
    // from_chars knows only the point, so "1,5" is rewritten and reads as 1.5 under any process
    // locale.
    std::replace(field.begin(), field.end(), ',', '.');
    float value = 0;
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
    // from_chars also accepts "inf" and "nan", which the isfinite test turns away. The end test
    // refuses a number with trailing text, such as "1.5x".
    if (ec != std::errc() || end != field.data() + field.size() || !std::isfinite(value))
        throw EConvertError("'" + field + "' is not a valid floating point value");
    return value;
}

// Leaves the target alone when the field was empty; this is how a record keeps its value for a
// field the meter did not fill.
template <typename T>
void Keep(T& target, const std::optional<T>& value)
{
    if (value)
        target = *value;
}

// Field n of a list, empty when the meter sent fewer.
std::string FieldAt(const std::vector<std::string>& fields, size_t n)
{
    return n < fields.size() ? fields[n] : std::string();
}

// A decimal with one digit after the point, whatever the process locale.
std::string OneDecimal(float value)
{
    if (!std::isfinite(value))
        InvalidParameter();
    // The largest float has 39 digits before the point, so 64 characters hold any finite value
    // with its sign and one decimal. 1.26 becomes "1.3".
    char text[64];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, static_cast<double>(value), std::chars_format::fixed, 1);
    if (ec != std::errc())
        InvalidParameter();
    return std::string(text, end);
}

// A fixed field read up to its width or its first zero.
std::string FieldText(const char* field, size_t width)
{
    // strnlen stops at the width, since a field filled to its last byte has no terminating zero.
    return std::string(field, strnlen(field, width));
}

// "HH:MM" as the four digits HHMM; anything else is 5/104.
std::string ClockDigits(const char* field, size_t width)
{
    const std::string text = FieldText(field, width);
    const bool digits = text.size() == 5 && text[2] == ':' &&
                        std::all_of(text.begin(), text.end(), [](char c) { return c == ':' || (c >= '0' && c <= '9'); });
    if (!digits)
        InvalidParameter();
    // "07:30" becomes "0730"; the callers append "00" for the seconds.
    return text.substr(0, 2) + text.substr(3, 2);
}

} // namespace

int32_t IntegerValue(std::string_view text, int32_t low, int32_t high)
{
    // Parsed in 64 bits so that a number just outside int32_t is still read and then refused by
    // the range test. Only numbers too long even for 64 bits take the out_of_range branch, with
    // the same error.
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec == std::errc::result_out_of_range)
        throw ERangeError(kRangeErrorText);
    // Both tests are needed: the first catches empty or non-numeric text, the second a number with
    // something behind it, such as "12x".
    if (ec != std::errc() || end != text.data() + text.size())
        throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
    if (value < low || value > high)
        throw ERangeError(kRangeErrorText);
    return static_cast<int32_t>(value);
}

std::vector<std::string> SplitFields(std::string_view reply)
{
    // Without a CR, find gives npos and substr keeps the whole reply.
    reply = reply.substr(0, reply.find('\r'));
    std::vector<std::string> fields;
    size_t from = 0;
    for (;;) {
        const size_t tab = reply.find('\t', from);
        // On the last field tab is npos, and substr cuts the huge length down to what is left.
        // "a\t\tb\r" gives "a", "" and "b"; an empty reply gives one empty field, so the list is
        // never empty.
        fields.emplace_back(reply.substr(from, tab - from));
        if (tab == std::string_view::npos)
            return fields;
        from = tab + 1;
    }
}

void PutField(char* field, size_t width, std::string_view text)
{
    const size_t n = std::min(width, text.size());
    std::memcpy(field, text.data(), n);
    // Text that fills the field leaves no room for a zero, so such a field is not terminated and
    // must be read by its width.
    std::memset(field + n, 0, width - n);
}

void RequireFieldText(std::string_view text)
{
    RequirePlainValue(text);
    if (text.find(',') != std::string_view::npos)
        InvalidParameter();
}

std::string TimeBlockSetting(int i, const TIMEBLOCKREC& block, std::string_view current)
{
    // With an empty current text there is no tail and only the start is checked, which is how
    // PutTimeBlocks tests its entries beforehand.
    const size_t tab = current.find('\t');
    // The meter's own tail goes back as it came, but a control byte in it
    // would end the command early.
    for (const char c : current)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t')
            throw serialdrv::ETesseraMtrException(502, "Incorrect character from meter");
    std::string setting = std::to_string(i) + "\t" + ClockDigits(block.timeFrom, sizeof block.timeFrom) + "00";
    if (tab != std::string_view::npos)
        setting.append(current.substr(tab));
    // Done last, so the TAB after the block number and those in the tail change together. Block 3
    // with start "07:30" and current "060000\t1" gives "3,073000,1".
    std::replace(setting.begin(), setting.end(), '\t', ',');
    return setting;
}

void ReadDiaryDefault(int i, std::string_view reply, DIARYDEFAULTREC& entry)
{
    const std::vector<std::string> f = SplitFields(reply);
    // Conversions below can throw halfway, so they fill a copy and the caller's entry is assigned
    // at the end.
    DIARYDEFAULTREC e = entry;
    e.timeBlockNo = static_cast<int16_t>(i);
    // Unlike the numbers, the start time is always overwritten: an empty field zeroes it.
    PutField(e.startTime, sizeof e.startTime, FieldAt(f, 0));
    Keep(e.dose1, DecimalField(FieldAt(f, 1)));
    Keep(e.dose2, DecimalField(FieldAt(f, 2)));
    Keep(e.dose3, DecimalField(FieldAt(f, 3)));
    // The reply has no fourth dose; field 4 already holds the carbohydrates.
    e.dose4 = 0;
    Keep(e.carbohydrates, ShortField(FieldAt(f, 4)));
    Keep(e.exerciseType, ShortField(FieldAt(f, 5)));
    Keep(e.exerciseDuration, IntField(FieldAt(f, 6), std::numeric_limits<int32_t>::min(),
                                      std::numeric_limits<int32_t>::max()));
    Keep(e.eventA, ShortField(FieldAt(f, 7)));
    Keep(e.eventB, ShortField(FieldAt(f, 8)));
    Keep(e.eventC, ShortField(FieldAt(f, 9)));
    Keep(e.eventD, ShortField(FieldAt(f, 10)));
    entry = e;
}

std::string DiaryDefaultValue(const DIARYDEFAULTREC& e)
{
    const std::string start = FieldText(e.startTime, sizeof e.startTime);
    RequireFieldText(start);
    char duration[16];
    // The duration is padded to six digits, so 30 goes out as "000030". The buffer also holds the
    // longest negative int, 11 characters.
    std::snprintf(duration, sizeof duration, "%.6d", static_cast<int>(e.exerciseDuration));
    // The order must match the field numbers in ReadDiaryDefault: start, three doses,
    // carbohydrates, exercise type, duration and four events, eleven in all.
    std::string value = start;
    for (const float dose : {e.dose1, e.dose2, e.dose3})
        value += "," + OneDecimal(dose);
    value += "," + std::to_string(e.carbohydrates) + "," + std::to_string(e.exerciseType) + "," + duration;
    for (const int16_t event : {e.eventA, e.eventB, e.eventC, e.eventD})
        value += "," + std::to_string(event);
    return value;
}

void ReadBasalSegment(std::string_view segment, BASALPROFILEREC& entry)
{
    const std::vector<std::string> f = SplitFields(segment);
    BASALPROFILEREC e = entry;
    PutField(e.date, sizeof e.date, FieldAt(f, 1));
    PutField(e.time, sizeof e.time, FieldAt(f, 2));
    Keep(e.insulinType, ShortField(FieldAt(f, 11)));
    Keep(e.flowRate, DecimalField(FieldAt(f, 17)));
    // The limit of 99 keeps the text built below at two digits on each side of the colon.
    const auto hours = IntField(FieldAt(f, 18), 0, 99);
    const auto minutes = IntField(FieldAt(f, 19), 0, 99);
    // The start changes only when both parts came; 7 and 5 give "07:05". With one part missing the
    // old start stays whole.
    if (hours && minutes) {
        char start[32];
        std::snprintf(start, sizeof start, "%.2d:%.2d", *hours, *minutes);
        PutField(e.startTime, sizeof e.startTime, start);
    }
    entry = e;
}

std::string BasalProfileText(const BASALPROFILEREC* entries, int count)
{
    if (count > kProfileSegments)
        throw ERangeError(kRangeErrorText);
    // Date, time and insulin type come from the first entry alone; those of later entries are not
    // sent. entries must therefore hold one record even for a count of 0.
    const BASALPROFILEREC& head = entries[0];
    const std::string date = FieldText(head.date, sizeof head.date);
    const std::string time = FieldText(head.time, sizeof head.time);
    RequireFieldText(date);
    RequireFieldText(time);
    std::string text = date + "," + time + "," + std::to_string(head.insulinType) + ",";
    int n = 0;
    for (; n < count; ++n) {
        const BASALPROFILEREC& e = entries[n];
        text += ClockDigits(e.startTime, sizeof e.startTime) + "00," + OneDecimal(e.flowRate) + ",";
    }
    // n runs on from the loop above, so both loops together give twelve segments. Two entries are
    // followed by ten closing segments.
    for (; n < kProfileSegments; ++n)
        text += "240000,0.0,";
    // Each segment ends with a comma, and the last one would add an empty field.
    text.pop_back();
    return text;
}

} // namespace beacon::tessera
