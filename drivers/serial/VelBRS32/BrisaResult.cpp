/*
 * Decodes one fixed-column result text into a MEASUREMENTREC. The columns are first checked and
 * converted, with a conversion error on a bad character; then the record is filled from the
 * characters and the flag bits. The variant sets the least length, whether a second flag byte is
 * read and what a zero value means.
 */
#include "drivers/serial/VelBRS32/BrisaResult.h"

#include <cstring>

#include "drivers/serial/DriverExceptions.h"

namespace beacon::brisa {
namespace {

int digitsAt(const std::string& text, size_t at, size_t n, int base)
{
    int value = 0;
    for (size_t i = at; i < at + n; ++i) {
        const char c = text[i];
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        if (d < 0) throw serialdrv::EConvertError("'" + text.substr(at, n) + "' is not a valid integer value");
        value = value * base + d;
    }
    return value;
}

} // namespace

std::string Century(int twoDigitYear) { return twoDigitYear <= 50 ? "20" : "19"; }

MEASUREMENTREC DecodeResult(const std::string& text, const BrisaVariant& variant, bool mmol)
{
    if (text.size() < variant.textLength)
        throw serialdrv::EConvertError("'" + text + "' is not a valid result");
    const int value = digitsAt(text, 0, 4, 10);
    // Called for its exception alone: these columns are copied as text below, so they must be
    // digits.
    for (const size_t at : {size_t{4}, size_t{6}, size_t{8}, size_t{10}}) digitsAt(text, at, 2, 10);
    const int year = digitsAt(text, 12, 2, 10);
    const int flag = digitsAt(text, 14, 2, 16);
    const int second = variant.secondFlagByte ? digitsAt(text, 16, 2, 16) : 0;

    MEASUREMENTREC r{};
    // Day, month, year become century, year, month, day: "150304" gives "20040315".
    const std::string date = Century(year) + text.substr(12, 2) + text.substr(10, 2) + text.substr(8, 2);
    const std::string time = text.substr(4, 4) + "00";
    std::memcpy(r.date, date.data(), sizeof r.date);
    std::memcpy(r.time, time.data(), sizeof r.time);
    r.value = static_cast<float>(mmol && value != 0 ? value * kMmolFactor : value);
    // Low and high need their bit alone; 0x0C, both bits, keeps the measured value and sets 0x80
    // below.
    const bool low = (flag & 0x0C) == 0x04, high = (flag & 0x0C) == 0x08;
    if (low) {
        r.range = IR_LOW;
        // Replaces the measured value, with or without mmol.
        r.value = 9.0f;
    } else if (high) {
        r.range = IR_HIGH;
        r.value = 601.0f;
    } else {
        r.range = variant.zeroValueNoResult && r.value == 0.0f ? IR_NOMEASUREMENT : IR_INRANGE;
    }
    if ((flag & 0x0C) == 0x0C) r.flags |= 0x80;
    r.control = (flag & 0x20) ? CT_CONTROLONE : CT_NONE;
    if (flag & 0x40) r.flags |= FI_TEMPWARNING;
    if (flag & 0x01) r.flags |= 0x10;
    if (flag & 0x02) r.flags |= 0x20;
    if (flag & 0x80) r.flags |= 0x40;
    if (second & 0x01) r.event[0] = 36;
    return r;
}

} // namespace beacon::brisa
