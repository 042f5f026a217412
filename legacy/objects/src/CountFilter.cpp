/*
 * Turns a caller's filter text into a condition with placeholders plus the numbers to bind.
 * ParseCountFilter moves one Cursor forward through the text, taking a column word, an operator
 * and a number per term, until the text ends or something other than AND follows. Column names are
 * copied from the table's list and operators from a fixed set, so the caller's own characters do
 * not reach the condition. After a refusal the outputs may hold the terms parsed so far, so the
 * result must be checked first.
 */
#include "CountFilter.h"

#include <strings.h>

#include <cctype>
#include <charconv>

namespace JXComObj {

namespace {

// Holds the text by reference, so the string must outlive the cursor. The position moves forward
// only, and a failed Number may leave it partway through the text, which is fine as parsing stops
// there.
struct Cursor {
    const std::string& text;
    std::size_t at = 0;
    void SkipBlanks()
    {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    }
    bool End()
    {
        SkipBlanks();
        return at >= text.size();
    }
    std::string Word()
    {
        SkipBlanks();
        const std::size_t start = at;
        // The first character must be a letter or underscore; otherwise the word is empty and just
        // the blanks are consumed.
        if (at < text.size() && (std::isalpha(static_cast<unsigned char>(text[at])) || text[at] == '_'))
            while (at < text.size() && (std::isalnum(static_cast<unsigned char>(text[at])) || text[at] == '_')) ++at;
        return text.substr(start, at - start);
    }
    std::string Operator()
    {
        SkipBlanks();
        // Two-character operators are tried first: if "<" came before "<=", the "=" would be left
        // over and Number would refuse it.
        for (const char* op : {"<=", ">=", "<>", "!=", "=", "<", ">"}) {
            const std::size_t n = std::char_traits<char>::length(op);
            if (text.compare(at, n, op) == 0) {
                at += n;
                return op;
            }
        }
        return "";
    }
    bool Number(platform::legacydb::FieldValue& value)
    {
        SkipBlanks();
        std::size_t start = at;
        if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
        const std::size_t digits = at;
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
        bool fraction = false;
        if (at < text.size() && text[at] == '.') {
            fraction = true;
            ++at;
            while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
        }
        // Needs at least one digit: "-" and "." are refused, while ".5" and "5." pass.
        if (at == digits || (fraction && at == digits + 1)) return false;
        // A number running into a letter is refused, so "5and" and "1e5" both fail.
        if (at < text.size() && (std::isalnum(static_cast<unsigned char>(text[at])) || text[at] == '_')) return false;
        // std::from_chars accepts a leading minus but no plus, so the plus is stepped over.
        if (text[start] == '+') ++start;
        if (fraction) {
            double d = 0;
            if (std::from_chars(text.data() + start, text.data() + at, d).ec != std::errc()) return false;
            value = d;
        } else {
            std::int64_t i = 0;
            if (std::from_chars(text.data() + start, text.data() + at, i).ec != std::errc()) return false;
            value = i;
        }
        return true;
    }
};

} // namespace

bool ParseCountFilter(const std::string& filter, const std::vector<std::string>& columns, std::string& condition,
                      platform::legacydb::Row& values)
{
    condition.clear();
    values.clear();
    Cursor cursor{filter};
    do {
        const std::string word = cursor.Word();
        const std::string* column = nullptr;
        for (const std::string& c : columns)
            if (!word.empty() && strcasecmp(c.c_str(), word.c_str()) == 0) column = &c;
        if (!column) return false;
        std::string op = cursor.Operator();
        if (op.empty()) return false;
        if (op == "!=") op = "<>";
        platform::legacydb::FieldValue value;
        if (!cursor.Number(value)) return false;
        if (!condition.empty()) condition += " AND ";
        // With columns ID and BG, "id = 5 and BG > 0" gives "ID" = ? AND "BG" > ? with the values
        // 5 and 0.
        condition += "\"" + *column + "\" " + op + " ?";
        values.push_back(value);
        if (cursor.End()) return true;
    } while (strcasecmp(cursor.Word().c_str(), "AND") == 0);
    // Reached when a finished term is followed by anything but AND, such as OR.
    return false;
}

} // namespace JXComObj
