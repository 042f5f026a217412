#pragma once
// An edit mask: which character each position of a text admits, and the
// fixed characters the formatted text holds in their places. Mask
// characters: "X" any character, "D" a digit or the locale's decimal
// separator, "#" a digit, "Y" any character but the next fixed one; every
// other character is fixed. Positions count characters (UTF-8 text).
#include "platform/locale/LocaleData.h"

#include <string>
#include <string_view>

class CPelEditMask {
public:
    // Special inputs of Insert.
    static constexpr char kBackspace = 8;
    static constexpr char kDelete = 46;

    virtual ~CPelEditMask() = default;

    // Takes the locale's decimal separator ('.' when the locale gives none).
    void SetLocale(platform::locale::LCID lcid);
    platform::locale::LCID GetLocale() const { return m_locale; }
    char32_t GetDecimalSeparator() const { return m_decimal; }
    void SetMask(std::string_view mask);
    const std::string& GetMask() const { return m_maskText; }
    // Whether the mask takes numbers only: it has places, all of them "#" or "D".
    bool IsNumeric() const;

    // Lays the text out on the mask: fixed characters in their places, each
    // mask position holding the next character of the text that fits it.
    void Format(std::string& text) const;
    // Inserts `input` (one character, or with `special` kBackspace or kDelete)
    // over the selection [selStart, selEnd) of `text`; answers the caret
    // after it, or -1 when the input was refused.
    int Insert(std::string& text, int selStart, int selEnd, std::string_view input, bool special) const;

private:
    static bool IsMaskChar(char32_t c) { return c == U'X' || c == U'D' || c == U'#' || c == U'Y'; }
    char32_t NextFixed(std::size_t position) const;
    bool Fits(std::size_t position, char32_t c) const;
    // Whether `c` at a mask place is the fixed character that follows it.
    bool EndsRun(std::size_t position, char32_t c) const;
    void FormatChars(std::u32string& text) const;
    // The first mask position the text before `end` has not filled.
    std::size_t PositionAt(const std::u32string& text, std::size_t end) const;

    std::u32string m_mask;
    std::string m_maskText;
    platform::locale::LCID m_locale = 0;
    char32_t m_decimal = U'.';
};
