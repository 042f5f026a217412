/*
 * Turns a filter text such as [Name] = 'x' AND Age >= 5 into a list of terms, each a field, an
 * operator and a typed value, and computes OLE automation dates. One parser object walks the text
 * once from left to right: its readers share a position, start at it and leave it just behind what
 * they took, while the main loop skips the space between them. There is no partial result, since
 * the first thing that does not fit throws a DbError quoting the whole text. Date literals end in
 * the same date computation that callers can use directly.
 */
#include "platform/db/Criteria.h"

#include <cctype>
#include <charconv>
#include <cmath>

#include "platform/db/DbError.h"

namespace platform::db {

namespace {

// Days from 1970-01-01 to a Gregorian date. Years are counted from March, so the leap day comes
// last and needs no special case; January and February therefore belong to the year before. 400
// such years are 146097 days. For 1899-12-30: era 4, year 299 of it, day 304 of that year, giving
// 584388 + 109511 - 719468 = -25569.
long daysFromCivil(long y, unsigned m, unsigned d)
{
    y -= m <= 2;
    // Division truncates toward zero, so a negative year is shifted by 399 first to round down and
    // keep yoe within 0 to 399.
    const long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long>(doe) - 719468;
}

// Never returns, which is why op() can end in a call to it without a return value.
[[noreturn]] void bad(std::string_view text, const std::string& why)
{
    throw DbError(kErrInvalidArgument, "Invalid criteria \"" + std::string(text) + "\": " + why, "Criteria");
}

class Parser {
public:
    Parser(std::string_view text, DateOrder order) : text_(text), order_(order) {}

    Criteria parse()
    {
        Criteria c;
        skipSpace();
        if (atEnd()) bad(text_, "no comparison");
        for (;;) {
            // Parentheses are counted for each term and must close right after it: ((a = 1)) AND b
            // = 2 parses, while (a = 1 AND b = 2) ends in "missing )". As AND is the only joiner,
            // grouping would not change the meaning.
            int open = 0;
            while (peek() == '(') {
                ++pos_;
                ++open;
                skipSpace();
            }
            Criterion term;
            term.field = fieldName();
            skipSpace();
            term.op = op();
            skipSpace();
            term.value = literal();
            // NULL has no place in an order, so < or >= against it is refused here. The quoted
            // text 'NULL' is an ordinary text and passes.
            if (term.value.isNull() && term.op != CompareOp::Equal && term.op != CompareOp::NotEqual)
                bad(text_, "NULL compares only with = or <>");
            skipSpace();
            while (open > 0) {
                if (peek() != ')') bad(text_, "missing )");
                ++pos_;
                --open;
                skipSpace();
            }
            c.terms.push_back(std::move(term));
            if (atEnd()) return c;
            if (!keyword("AND")) bad(text_, "only AND may join comparisons");
            skipSpace();
        }
    }

private:
    bool atEnd() const { return pos_ >= text_.size(); }
    char peek() const { return atEnd() ? '\0' : text_[pos_]; }
    void skipSpace()
    {
        while (!atEnd() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    }
    // Takes word, which must be given in capitals, in any case and only as a whole word: NULLABLE
    // does not match NULL. On false the position is unchanged, so literal() can try one word after
    // another.
    bool keyword(std::string_view word)
    {
        if (text_.size() - pos_ < word.size()) return false;
        for (size_t i = 0; i < word.size(); ++i)
            if (std::toupper(static_cast<unsigned char>(text_[pos_ + i])) != word[i]) return false;
        const size_t after = pos_ + word.size();
        if (after < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[after])) || text_[after] == '_'))
            return false;
        pos_ = after;
        return true;
    }

    std::string fieldName()
    {
        // Brackets admit names with spaces or other signs; the first ] ends the name.
        if (peek() == '[') {
            const size_t close = text_.find(']', pos_);
            if (close == std::string_view::npos) bad(text_, "missing ]");
            std::string name(text_.substr(pos_ + 1, close - pos_ - 1));
            pos_ = close + 1;
            if (name.empty()) bad(text_, "empty field name");
            return name;
        }
        const size_t start = pos_;
        while (!atEnd() && (std::isalnum(static_cast<unsigned char>(peek())) || peek() == '_')) ++pos_;
        if (start == pos_) bad(text_, "field name expected");
        return std::string(text_.substr(start, pos_ - start));
    }

    CompareOp op()
    {
        const char c = peek();
        const char n = pos_ + 1 < text_.size() ? text_[pos_ + 1] : '\0';
        if (c == '=') return ++pos_, CompareOp::Equal;
        // Two-character operators come before < and >, otherwise <= would read as < and leave the
        // = to literal().
        if (c == '<' && n == '>') return pos_ += 2, CompareOp::NotEqual;
        if (c == '<' && n == '=') return pos_ += 2, CompareOp::LessEqual;
        if (c == '>' && n == '=') return pos_ += 2, CompareOp::GreaterEqual;
        if (c == '<') return ++pos_, CompareOp::Less;
        if (c == '>') return ++pos_, CompareOp::Greater;
        bad(text_, "comparison operator expected");
    }

    Value literal()
    {
        const char c = peek();
        if (c == '\'') return quoted();
        if (c == '#') return dateLiteral();
        if (keyword("NULL")) return Value::null();
        if (keyword("TRUE")) return Value(true);
        if (keyword("FALSE")) return Value(false);
        return number();
    }

    Value quoted()
    {
        std::string out;
        ++pos_;
        for (;;) {
            if (atEnd()) bad(text_, "missing closing quote");
            const char c = text_[pos_++];
            if (c == '\'') {
                // A doubled quote stands for one: 'it''s' gives it's, and '' alone is the empty
                // text.
                if (peek() != '\'') return Value(out);
                ++pos_;
            }
            out.push_back(c);
        }
    }

    Value number()
    {
        const size_t start = pos_;
        if (peek() == '-' || peek() == '+') ++pos_;
        while (!atEnd() &&
               (std::isdigit(static_cast<unsigned char>(peek())) || peek() == '.' || peek() == 'e' || peek() == 'E'))
            ++pos_;
        std::string_view digits = text_.substr(start, pos_ - start);
        // std::from_chars takes a leading minus but no plus.
        if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
        std::int64_t whole = 0;
        // An integer is tried first and must use up all the characters. 12 becomes Integer; 1.5
        // stops at the point, and a number beyond 64 bits overflows, so both go on to be read as
        // Real.
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), whole);
        if (ec == std::errc() && end == digits.data() + digits.size() && !digits.empty()) return Value(whole);
        double d = 0;
        auto [end2, ec2] = std::from_chars(digits.data(), digits.data() + digits.size(), d);
        if (ec2 != std::errc() || end2 != digits.data() + digits.size() || digits.empty())
            bad(text_, "literal expected");
        return Value(d);
    }

    // #a/b/c [h:mm[:ss]] [AM|PM]# with / or - between the date parts.
    Value dateLiteral()
    {
        const size_t close = text_.find('#', pos_ + 1);
        if (close == std::string_view::npos) bad(text_, "missing closing #");
        const std::string_view body = text_.substr(pos_ + 1, close - pos_ - 1);
        pos_ = close + 1;
        size_t i = 0;
        // Reads one number of 1 to 4 digits after optional spaces; the limit also keeps it well
        // within an int.
        auto num = [&](int& out, int& digits) {
            while (i < body.size() && body[i] == ' ') ++i;
            const size_t s = i;
            while (i < body.size() && std::isdigit(static_cast<unsigned char>(body[i]))) ++i;
            digits = static_cast<int>(i - s);
            if (digits == 0 || digits > 4) bad(text_, "bad date literal");
            std::from_chars(body.data() + s, body.data() + i, out);
        };
        int p[3] = {0, 0, 0}, len[3] = {0, 0, 0};
        for (int k = 0; k < 3; ++k) {
            num(p[k], len[k]);
            if (k < 2) {
                if (i >= body.size() || (body[i] != '/' && body[i] != '-')) bad(text_, "bad date literal");
                ++i;
            }
        }
        int y, m, d;
        // A first part of four digits is a year whatever the order: 2024/3/5 is 5 March even under
        // DayMonthYear.
        if (len[0] == 4 || order_ == DateOrder::YearMonthDay) {
            y = p[0], m = p[1], d = p[2];
        } else if (order_ == DateOrder::DayMonthYear) {
            d = p[0], m = p[1], y = p[2];
        } else {
            m = p[0], d = p[1], y = p[2];
        }
        int hh = 0, mm = 0, ss = 0;
        while (i < body.size() && body[i] == ' ') ++i;
        if (i < body.size() && std::isdigit(static_cast<unsigned char>(body[i]))) {
            int l = 0;
            num(hh, l);
            if (i >= body.size() || body[i] != ':') bad(text_, "bad time in date literal");
            ++i;
            num(mm, l);
            if (i < body.size() && body[i] == ':') {
                ++i;
                num(ss, l);
            }
            while (i < body.size() && body[i] == ' ') ++i;
            std::string_view rest = body.substr(i);
            auto is = [&](std::string_view w) {
                return rest.size() == 2 && std::toupper(static_cast<unsigned char>(rest[0])) == w[0] &&
                       std::toupper(static_cast<unsigned char>(rest[1])) == w[1];
            };
            if (is("PM")) {
                if (hh < 1 || hh > 12) bad(text_, "bad hour in date literal");
                // 12 PM is noon and 12 AM midnight: 12 % 12 + 12 = 12 here, 12 % 12 = 0 below, and
                // 1 PM gives 13.
                hh = hh % 12 + 12;
                i = body.size();
            } else if (is("AM")) {
                if (hh < 1 || hh > 12) bad(text_, "bad hour in date literal");
                hh = hh % 12;
                i = body.size();
            }
        }
        while (i < body.size() && body[i] == ' ') ++i;
        if (i != body.size()) bad(text_, "bad date literal");
        // Has to come before makeOleDate(), which checks nothing and casts month and day to
        // unsigned.
        if (m < 1 || m > 12 || d < 1 || d > 31 || hh > 23 || mm > 59 || ss > 59) bad(text_, "date out of range");
        return Value::date(makeOleDate(y, m, d, hh, mm, ss));
    }

    std::string_view text_;
    DateOrder order_;
    // Never exceeds text_.size(), which keeps the subtraction in keyword() from wrapping around.
    size_t pos_ = 0;
};

} // namespace

// The whole part counts days from 1899-12-30, the fraction is the share of 86400 seconds:
// 1900-01-01 06:00 is 2.25, and 1899-12-29 06:00 is -1.25.
double makeOleDate(int year, int month, int day, int hour, int minute, double second)
{
    const long days =
        daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - daysFromCivil(1899, 12, 30);
    const double fraction = (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
    // Before 1899-12-30 the whole days count down while the time of day still counts up.
    return days < 0 ? static_cast<double>(days) - fraction : static_cast<double>(days) + fraction;
}

Criteria Criteria::parse(std::string_view text, DateOrder order) { return Parser(text, order).parse(); }

} // namespace platform::db
