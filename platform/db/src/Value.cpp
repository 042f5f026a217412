#include "platform/db/Value.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/db/DbError.h"
#include "platform/text/Collation.h"

namespace platform::db {

namespace {

// Succeeds only when the whole text, apart from spaces around it, is one finite number; out is
// left alone otherwise. So " +2.5 " gives 2.5, while "12kg" is refused because reading stops
// before the end.
bool parseNumber(std::string_view text, double& out)
{
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (text.empty()) return false;
    // from_chars accepts a leading minus but not a plus.
    if (text.front() == '+') text.remove_prefix(1);
    double parsed = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // "nan", "inf" and "infinity" parse, and would pass every range check after: no reading is one.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(parsed)) return false;
    out = parsed;
    return true;
}

[[noreturn]] void conversionError(const std::string& text)
{
    throw DbError(kErrDataConversion, "The text \"" + text + "\" is not a number.", "Value");
}

bool isNumberKind(ValueKind k)
{
    return k == ValueKind::Integer || k == ValueKind::Real || k == ValueKind::Date || k == ValueKind::Boolean;
}

} // namespace

std::string* Value::newText(std::string_view v) { return new std::string(v); }
void Value::deleteText(std::string* s) noexcept { delete s; }

double Value::toDouble() const
{
    switch (kind()) {
    case ValueKind::Empty:
    case ValueKind::Null: return 0.0;
    case ValueKind::Integer:
    case ValueKind::Boolean: return static_cast<double>(i_);
    case ValueKind::Real:
    case ValueKind::Date: return d_;
    case ValueKind::Text: {
        double d = 0;
        if (!parseNumber(text(), d)) conversionError(text());
        return d;
    }
    }
    return 0.0;
}

std::int64_t Value::toInt64() const
{
    switch (kind()) {
    case ValueKind::Integer:
    case ValueKind::Boolean: return i_;
    case ValueKind::Empty:
    case ValueKind::Null: return 0;
    default: break;
    }
    // Reals round half away from zero, as the change-type of automation values does for whole numbers.
    const double d = toDouble();
    // The limits lie just inside the 64-bit range of about 9.22e18 either way, so llround cannot
    // overflow. Rounding then takes 2.5 to 3 and -2.5 to -3.
    if (!std::isfinite(d) || d >= 9.2e18 || d <= -9.2e18)
        throw DbError(kErrDataConversion, "A number is out of range for a whole number.", "Value");
    return static_cast<std::int64_t>(std::llround(d));
}

std::int32_t Value::toInt32() const
{
    const std::int64_t v = toInt64();
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        throw DbError(kErrDataConversion, "A number is out of range for a 32-bit field.", "Value");
    return static_cast<std::int32_t>(v);
}

bool Value::toBool() const
{
    // NaN differs from 0.0, so without this check it would read as true.
    if ((kind() == ValueKind::Real || kind() == ValueKind::Date) && std::isnan(d_))
        throw DbError(kErrDataConversion, "A value that is not a number has no truth value.", "Value");
    if (kind() == ValueKind::Real || kind() == ValueKind::Date || kind() == ValueKind::Text) return toDouble() != 0.0;
    return toInt64() != 0;
}

std::string Value::toText() const
{
    switch (kind()) {
    case ValueKind::Empty:
    case ValueKind::Null: return {};
    case ValueKind::Text: return text();
    case ValueKind::Integer:
    case ValueKind::Boolean: return std::to_string(i_);
    case ValueKind::Real:
    case ValueKind::Date: {
        char buf[32];
        // Writes the shortest form that reads back as the same double, which fits in the buffer. A
        // date comes out as its day number, not as a calendar date.
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, toDouble());
        return ec == std::errc() ? std::string(buf, end) : std::string();
    }
    }
    return {};
}

// Stricter than compareValues: the kinds must match, so Integer 1 and Real 1.0 are unequal here
// but equivalent there, and text must match exactly, case included.
bool operator==(const Value& a, const Value& b)
{
    if (a.kind_ != b.kind_) return false;
    switch (a.kind_) {
    case ValueKind::Empty:
    case ValueKind::Null: return true;
    case ValueKind::Text: return *a.s_ == *b.s_;
    case ValueKind::Real:
    case ValueKind::Date: return a.d_ == b.d_;
    default: return a.i_ == b.i_;
    }
}

std::weak_ordering compareTextNoCase(std::string_view a, std::string_view b)
{
    return platform::text::CollateNoCase(a, b) <=> 0;
}

std::weak_ordering compareValues(const Value& a, const Value& b)
{
    const bool am = a.isMissing(), bm = b.isMissing();
    // The operands are swapped because false orders before true: with only a missing, false <=>
    // true gives less. Two missing values are equivalent, be they Empty or Null.
    if (am || bm) return bm <=> am; // missing sorts first
    const ValueKind ka = a.kind(), kb = b.kind();
    if (isNumberKind(ka) && isNumberKind(kb)) {
        // Compared as integers because a double cannot tell neighbours apart above 2^53, such as
        // 9007199254740992 and 9007199254740993.
        if (ka == ValueKind::Integer && kb == ValueKind::Integer) return a.toInt64() <=> b.toInt64();
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? std::weak_ordering::less
                     : (y < x ? std::weak_ordering::greater : std::weak_ordering::equivalent);
    }
    if (ka == ValueKind::Text && kb == ValueKind::Text) return compareTextNoCase(a.text(), b.text());
    // One number, one text: as numbers when the text is one.
    double x = 0, y = 0;
    // The comma expression stores the number and yields true, so only a text can fail here.
    // Integer 10 against "9" compares as numbers and is greater; against "abc" it compares as the
    // text "10".
    const bool xn = ka == ValueKind::Text ? parseNumber(a.text(), x) : (x = a.toDouble(), true);
    const bool yn = kb == ValueKind::Text ? parseNumber(b.text(), y) : (y = b.toDouble(), true);
    if (xn && yn)
        return x < y ? std::weak_ordering::less
                     : (y < x ? std::weak_ordering::greater : std::weak_ordering::equivalent);
    return compareTextNoCase(a.toText(), b.toText());
}

} // namespace platform::db
