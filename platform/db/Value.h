#pragma once
// A database value: what one field of one row holds. Sixteen bytes, no heap
// use for numbers, because client-side record sets keep one per cell.
#include <compare>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform::db {

// What a value holds. Empty is "never set" (a field of a new row before it is
// written); Null is the database's NULL. Dates are OLE automation dates
// (days since 1899-12-30, fraction = time of day).
enum class ValueKind : std::uint8_t { Empty, Null, Integer, Real, Text, Date, Boolean };

struct NullValue {};
struct DateValue {
    double oleDate = 0.0;
};

class Value {
public:
    Value() noexcept : kind_(ValueKind::Empty), i_(0) {}
    Value(std::int64_t v) noexcept : kind_(ValueKind::Integer), i_(v) {}
    Value(std::int32_t v) noexcept : Value(std::int64_t{v}) {}
    Value(std::uint32_t v) noexcept : Value(std::int64_t{v}) {}
    Value(std::int16_t v) noexcept : Value(std::int64_t{v}) {}
    Value(double v) noexcept : kind_(ValueKind::Real), d_(v) {}
    Value(bool v) noexcept : kind_(ValueKind::Boolean), i_(v ? 1 : 0) {}
    Value(DateValue v) noexcept : kind_(ValueKind::Date), d_(v.oleDate) {}
    Value(NullValue) noexcept : kind_(ValueKind::Null), i_(0) {}
    Value(std::string_view v) : kind_(ValueKind::Text), s_(newText(v)) {}
    Value(const std::string& v) : Value(std::string_view(v)) {}
    Value(const char* v) : Value(std::string_view(v)) {}

    Value(const Value& o) : kind_(o.kind_), i_(o.i_)
    {
        if (kind_ == ValueKind::Text) s_ = newText(*o.s_);
    }
    Value(Value&& o) noexcept : kind_(o.kind_), i_(o.i_) { o.kind_ = ValueKind::Empty; }
    Value& operator=(const Value& o)
    {
        if (this != &o) {
            Value copy(o);
            swap(copy);
        }
        return *this;
    }
    Value& operator=(Value&& o) noexcept
    {
        Value moved(std::move(o));
        swap(moved);
        return *this;
    }
    ~Value()
    {
        if (kind_ == ValueKind::Text) deleteText(s_);
    }
    void swap(Value& o) noexcept
    {
        std::swap(kind_, o.kind_);
        std::swap(i_, o.i_);
    }

    static Value null() { return Value(NullValue{}); }
    static Value date(double oleDate) { return Value(DateValue{oleDate}); }

    ValueKind kind() const { return kind_; }
    bool isEmpty() const { return kind_ == ValueKind::Empty; }
    bool isNull() const { return kind_ == ValueKind::Null; }
    // Empty or Null: no value to read.
    bool isMissing() const { return kind_ == ValueKind::Empty || kind_ == ValueKind::Null; }

    // Conversions in the manner of an automation change-type: numbers, dates
    // and booleans convert among each other, a text parses as a number in the
    // C locale, a missing value reads as 0 or "". A text that is no number, or
    // a number out of range, raises DbError (data conversion).
    std::int64_t toInt64() const;
    std::int32_t toInt32() const;
    double toDouble() const;
    double toDate() const { return toDouble(); }
    bool toBool() const;
    std::string toText() const;

    // The stored text; only for a value of kind Text.
    const std::string& text() const { return *s_; }

    // Same kind and same content (texts compared exactly).
    friend bool operator==(const Value& a, const Value& b);

private:
    // Out of line, so that the compiler never sees a delete of a union member it cannot follow.
    static std::string* newText(std::string_view v);
    static void deleteText(std::string* s) noexcept;

    ValueKind kind_;
    union {
        std::int64_t i_;
        double d_;
        std::string* s_;
    };
};

// Orders two values the way criteria and sorting compare them: missing values
// first, numbers (integers, reals, dates, booleans) by value, texts without
// regard to case; a number and a text compare as numbers when the text is
// one, otherwise as texts.
std::weak_ordering compareValues(const Value& a, const Value& b);

// Comparison of two texts without regard to case (Unicode, accents count),
// the way the database's UNICODE_NOCASE collation compares names.
std::weak_ordering compareTextNoCase(std::string_view a, std::string_view b);

} // namespace platform::db
