/*
 * Turns one TAB-separated result line from the meter into one or two MEASUREMENTREC entries. The
 * line opens with a whole-number value, a time, a date and a hex status, followed by a field count
 * and that many fields, each starting with an id that decides how many tokens belong to it. The
 * tokenizer hands tokens out in order and cannot step back, so reading one too many or too few
 * shifts the meaning of the rest. A line that ends early still counts as parsed with what was read
 * so far, while a number the record cannot hold gives a false result.
 */
#include "drivers/framedtext/RecordParser.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

namespace beacon::framedtext {
namespace {

// Walks the TAB/CR-separated tokens of one line.
class Tokens {
public:
    // Without a CR, find gives npos and substr keeps the whole line.
    explicit Tokens(std::string_view line) : line_(line.substr(0, line.find('\r'))) {}
    bool next(std::string_view& token)
    {
        // The test is > and not >=, so that a line ending in TAB still yields a last empty token.
        // For "a\t" the size is 2: the second call starts at 2 and returns "", after which pos_ is
        // 3 and the walk ends.
        if (pos_ > line_.size()) return false;
        const size_t end = std::min(line_.find('\t', pos_), line_.size());
        token = line_.substr(pos_, end - pos_);
        pos_ = end + 1;
        return true;
    }
    // False means only that no token was left. An empty or non-numeric token still returns true
    // with value 0, and "12x" gives 12, because from_chars stops at the first character that does
    // not fit.
    bool nextInt(long& value)
    {
        std::string_view t;
        if (!next(t)) return false;
        value = 0;
        std::from_chars(t.data(), t.data() + t.size(), value);
        return true;
    }
    // from_chars also accepts "inf" and "nan", which is why the callers test isfinite before they
    // store the result.
    bool nextFloat(float& value)
    {
        std::string_view t;
        if (!next(t)) return false;
        // from_chars leaves its target alone when it fails, so this zero is what an unreadable
        // token counts as.
        value = 0;
        std::from_chars(t.data(), t.data() + t.size(), value);
        return true;
    }
    // The digits are expected without a prefix: "0x10" would stop at the x and give 0.
    bool nextHex(unsigned long& value)
    {
        std::string_view t;
        if (!next(t)) return false;
        value = 0;
        std::from_chars(t.data(), t.data() + t.size(), value, 16);
        return true;
    }

private:
    std::string_view line_;
    size_t pos_ = 0;
};

// A number a record's 16-bit field can hold.
bool fitsShort(long value)
{
    // Checked before each narrowing to int16_t of a number from the line; 40000, for instance,
    // would otherwise be stored as -25536.
    return value >= std::numeric_limits<int16_t>::min() && value <= std::numeric_limits<int16_t>::max();
}

// True for an empty text too, so callers check the length as well.
bool allDigits(std::string_view t)
{
    for (char c : t) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// Accepts "0830", stored as "083000", or six digits as they stand. Other texts leave the field as
// the caller zeroed it. No terminator is written here.
void parseTime(std::string_view t, MEASUREMENTREC& r)
{
    if (t.size() == 4 && allDigits(t)) {
        std::memcpy(r.time, t.data(), 4);
        std::memcpy(r.time + 4, "00", 2);
    } else if (t.size() == 6 && allDigits(t)) {
        std::memcpy(r.time, t.data(), 6);
    }
}

// "240315" becomes "20240315". A date without a year, such as "--0315", takes its year from the
// reference date: with 10 March 2024 as reference, 15 March is later in the year, so the result is
// "20230315". Other forms leave the field zeroed.
void parseDate(std::string_view t, const drivers::ReferenceDate& reference, MEASUREMENTREC& r)
{
    if (t.size() != 6) return;
    if (allDigits(t)) {
        std::memcpy(r.date, "20", 2);
        std::memcpy(r.date + 2, t.data(), 6);
    } else if (t.substr(0, 2) == "--" && allDigits(t.substr(2))) {
        const int month = (t[2] - '0') * 10 + (t[3] - '0');
        const int day = (t[4] - '0') * 10 + (t[5] - '0');
        char year[8];
        // The remainder keeps the year within four digits, of which exactly four are copied
        // without the terminator.
        std::snprintf(year, sizeof year, "%04d", reference.yearOf(month, day) % 10000);
        std::memcpy(r.date, year, 4);
        std::memcpy(r.date + 4, t.data() + 2, 4);
    }
}

// Needs value, time and date already in the record: the range depends on the value, and one status
// bit overwrites date and time.
void applyStatus(unsigned long s, ParserKind kind, MEASUREMENTREC& r)
{
    const bool full = kind == ParserKind::Full;
    if (full && (s & 0x0001)) r.flags |= 0x10;
    if (full && (s & 0x0002)) r.flags |= 0x20;
    // Both bits together mean no measurement for the Full kind only. For other kinds the next
    // branch takes them as low, since 0x0004 is tested before 0x0008.
    if (full && (s & 0x0004) && (s & 0x0008)) {
        r.range = IR_NOMEASUREMENT;
    } else if (s & 0x0004) {
        r.range = IR_LOW;
    } else if (s & 0x0008) {
        r.range = IR_HIGH;
    } else {
        r.range = r.value != 0 ? IR_INRANGE : IR_NOMEASUREMENT;
    }
    // The first bit that matches wins, in the order 0x0020, 0x0010, 0x0400. For the Full kind,
    // 0x8000 then overrides the outcome with 1.
    if (s & 0x0020) {
        r.control = 1;
    } else if (s & 0x0010) {
        r.control = 2;
    } else if (s & 0x0400) {
        r.control = 3;
    }
    if (full && (s & 0x8000)) r.control = 1;
    if (s & 0x2000) r.flags |= 0x400;
    if (s & 0x01000000) r.flags |= FI_MODIFIED;
    if (s & 0x0040) r.flags |= FI_TEMPWARNING;
    if (s & 0x0080) {
        std::memcpy(r.date, "00000000", 8);
        std::memcpy(r.time, "000000", 6);
    }
    // A later field with id 37 replaces this, because applyEvents writes all four slots.
    if (s & 0x4000) r.event[0] = 36;
    r.flags |= 0x10000;
}

// Codes 1, 2 and 9 move to the diet and hypo fields, 41 to 43 are dropped, and the rest stay in
// their slot. The codes 1, 9, 41, 5 thus leave the events 0, 0, 0, 5 with diet and hypo set. If
// both 1 and 2 occur, the later one decides the diet. The caller has checked that each code fits
// 16 bits.
void applyEvents(const long events[4], MEASUREMENTREC& r)
{
    for (int i = 0; i < 4; ++i) {
        long e = events[i];
        if (e == 1) {
            e = 0;
            r.diet = DI_BEFOREMAIN;
        } else if (e == 2) {
            e = 0;
            r.diet = DI_AFTERMAIN;
        } else if (e == 9) {
            e = 0;
            r.hypo = HI_FEELHYPO;
        } else if (e == 41 || e == 42 || e == 43) {
            e = 0;
        }
        r.event[i] = static_cast<int16_t>(e);
    }
}

} // namespace

// The parameter sits in the top byte of flags, and the lower 24 bits are kept: flags 0x00010010
// with parameter 3 become 0x03010010. The work is done unsigned so that the shift does not run
// into a sign bit.
void setParameter(MEASUREMENTREC& r, int parameter)
{
    r.flags = static_cast<int32_t>((static_cast<uint32_t>(r.flags) & 0x00FFFFFFu) |
                                   (static_cast<uint32_t>(parameter & 0xFF) << 24));
}

// out must have room for two records even if one is used; both are zeroed first. The count in the
// result tells how many are filled, and it can be 0.
ParseResult parseResultLine(std::string_view line, const drivers::ReferenceDate& reference, ParserKind kind,
                            MEASUREMENTREC out[2])
{
    std::memset(out, 0, 2 * sizeof(MEASUREMENTREC));
    MEASUREMENTREC* r = &out[0];
    ParseResult result{1, true};
    Tokens tokens(line);
    std::string_view token;
    long number = 0;
    if (!tokens.nextInt(number)) return result;
    r->value = static_cast<float>(number);
    // Blood glucose is the assumption until a field with another id changes the parameter.
    setParameter(*r, MP_BG);
    if (!tokens.next(token)) return result;
    parseTime(token, *r);
    if (!tokens.next(token)) return result;
    parseDate(token, reference, *r);
    unsigned long status = 0;
    if (!tokens.nextHex(status)) return result;
    // The first record is partly filled by now, but a count of 0 tells the caller to take none.
    if (status & 0x0100) return ParseResult{0, true};
    applyStatus(status, kind, *r);

    long fields = 0;
    if (!tokens.nextInt(fields)) return result;
    // A count of zero or less reads no fields; one larger than the line holds ends at the first
    // missing token.
    for (long f = 0; f < fields; ++f) {
        long id = 0;
        if (!tokens.nextInt(id)) return result;
        float decimal = 0;
        switch (id) {
        case 2:
        case 3:
        case 6:
            if (!tokens.nextFloat(decimal)) return result;
            if (!std::isfinite(decimal)) return ParseResult{result.count, false};
            // Replaces the whole number from the start of the line, so that the decimals are kept.
            r->value = decimal;
            setParameter(*r, static_cast<int>(id));
            break;
        case 12:
            if (!tokens.nextInt(number)) return result;
            if (!fitsShort(number)) return ParseResult{result.count, false};
            r->carbohydrates = static_cast<int16_t>(number);
            break;
        case 14:
        case 15: {
            if (!tokens.nextFloat(decimal)) return result;
            if (!std::isfinite(decimal)) return ParseResult{result.count, false};
            const int other = id == 14 ? MP_BP_DIAS : MP_BP_SYST;
            // When the record already holds the other half of the pair, this value needs a record
            // of its own.
            if (parameterOf(*r) == other) {
                // The pair splits into two records with the same date and time.
                if (r != &out[0]) return ParseResult{result.count, false};
                // Copying the whole record also carries over status, flags and the fields read so
                // far. From here on r points at the second record, so later fields land there
                // alone.
                out[1] = out[0];
                r = &out[1];
                result.count = 2;
            }
            r->value = decimal;
            setParameter(*r, static_cast<int>(id));
            break;
        }
        case 31:
        case 38:
        case 39:
            // The token is read just to stay in step; left in place, it would be taken for the
            // next id.
            if (!tokens.next(token)) return result;
            break;
        case 34: {
            long index = 0, type = 0;
            // All three tokens are read before anything is stored, so a line cut off here leaves
            // no half-filled slot.
            if (!tokens.nextInt(index) || !tokens.nextInt(type) || !tokens.nextFloat(decimal)) return result;
            // The record has four insulin slots; any other index names none of them.
            if (index < 1 || index > 4) return ParseResult{result.count, false};
            // A dose that is no number, or a type the record cannot hold, is no dose.
            if (!std::isfinite(decimal) || !fitsShort(type)) return ParseResult{result.count, false};
            // The line counts slots from 1, the array from 0.
            r->insulinType[index - 1] = static_cast<int16_t>(type);
            r->insulin[index - 1] = decimal;
            break;
        }
        case 37: {
            // The codes are gathered here first, so the record's events stay as they were if the
            // line ends among the four.
            long events[4] = {};
            for (long& e : events) {
                if (!tokens.nextInt(e)) return result;
                if (!fitsShort(e)) return ParseResult{result.count, false};
            }
            applyEvents(events, *r);
            break;
        }
        default: break; // the id alone
        }
    }
    return result;
}

} // namespace beacon::framedtext
