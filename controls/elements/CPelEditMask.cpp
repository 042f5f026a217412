#include "controls/elements/CPelEditMask.h"

#include "controls/elements/Utf8Chars.h"
#include "platform/locale/Locale.h"

using pel::DecodeUtf8;
using pel::EncodeUtf8;

namespace {
bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
} // namespace

void CPelEditMask::SetLocale(platform::locale::LCID lcid)
{
    m_locale = lcid;
    const std::u32string separator =
        DecodeUtf8(platform::locale::GetLocaleInfo(lcid, platform::locale::LocaleItem::DecimalSeparator));
    m_decimal = separator.empty() ? U'.' : separator.front();
}

void CPelEditMask::SetMask(std::string_view mask)
{
    m_maskText = mask;
    m_mask = DecodeUtf8(mask);
}

bool CPelEditMask::IsNumeric() const
{
    bool places = false;
    for (char32_t c : m_mask) {
        if (c == U'X' || c == U'Y') return false;
        places = places || c == U'#' || c == U'D';
    }
    return places;
}

char32_t CPelEditMask::NextFixed(std::size_t position) const
{
    for (std::size_t i = position + 1; i < m_mask.size(); ++i)
        if (!IsMaskChar(m_mask[i])) return m_mask[i];
    return 0;
}

bool CPelEditMask::Fits(std::size_t position, char32_t c) const
{
    switch (m_mask[position]) {
    case U'X': return true;
    case U'D': return IsDigit(c) || c == m_decimal;
    case U'#': return IsDigit(c);
    case U'Y': return c != NextFixed(position);
    default: return false;
    }
}

bool CPelEditMask::EndsRun(std::size_t position, char32_t c) const
{
    const char32_t fixed = NextFixed(position);
    return fixed != 0 && c == fixed;
}

void CPelEditMask::FormatChars(std::u32string& text) const
{
    if (m_mask.empty()) return;
    std::u32string result;
    std::size_t j = 0;
    for (std::size_t i = 0; i < m_mask.size(); ++i) {
        if (!IsMaskChar(m_mask[i])) {
            result.push_back(m_mask[i]);
            const std::size_t found = text.find(m_mask[i], j);
            j = found == std::u32string::npos ? text.size() : found + 1;
            continue;
        }
        while (j < text.size() && !Fits(i, text[j])) ++j;
        // The coming fixed character ends the run: the place stays empty, so
        // a formatted text formats to itself.
        if (j < text.size() && !EndsRun(i, text[j])) result.push_back(text[j++]);
    }
    text = std::move(result);
}

void CPelEditMask::Format(std::string& text) const
{
    if (m_mask.empty()) return;
    std::u32string chars = DecodeUtf8(text);
    FormatChars(chars);
    text = EncodeUtf8(chars);
}

std::size_t CPelEditMask::PositionAt(const std::u32string& text, std::size_t end) const
{
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < m_mask.size() && j < end) {
        if (!IsMaskChar(m_mask[i])) {
            const std::size_t found = text.substr(0, end).find(m_mask[i], j);
            j = found == std::u32string::npos ? end : found + 1;
            ++i;
            continue;
        }
        while (j < end && !Fits(i, text[j])) ++j;
        if (j == end) break;
        if (!EndsRun(i, text[j])) ++j;
        ++i;
    }
    return i;
}

int CPelEditMask::Insert(std::string& utf8, int selStart, int selEnd, std::string_view input, bool special) const
{
    std::u32string text = DecodeUtf8(utf8);
    const int length = int(text.size());
    if (selEnd > length) selEnd = length;
    if (selStart < 0 || selStart > length) return -1;
    const std::u32string typed = DecodeUtf8(input);
    const bool selection = selStart < selEnd;
    if (selection) text.erase(std::size_t(selStart), std::size_t(selEnd - selStart));

    if (special) {
        int caret = selStart;
        if (!selection && !typed.empty() && typed.front() == char32_t(kBackspace)) {
            if (selStart > 0) text.erase(std::size_t(--caret), 1);
        } else if (!selection && !typed.empty() && typed.front() == char32_t(kDelete)) {
            if (selStart < int(text.size())) text.erase(std::size_t(selStart), 1);
        }
        FormatChars(text);
        utf8 = EncodeUtf8(text);
        return caret;
    }
    if (typed.empty()) return -1;
    const char32_t c = typed.front();
    const std::size_t at = std::size_t(selStart);
    if (m_mask.empty()) {
        text.insert(at, 1, c);
        utf8 = EncodeUtf8(text);
        return selStart + 1;
    }
    if (text.size() < m_mask.size()) {
        const std::size_t position = PositionAt(text, at);
        const char32_t m = position < m_mask.size() ? m_mask[position] : 0;
        const char32_t literal = position < m_mask.size() ? NextFixed(position) : 0;
        const bool here = at < text.size();
        bool insert = false;
        // The coming fixed character typed at a place is that fixed character,
        // even where the place would admit it.
        if (m != 0 && IsMaskChar(m))
            insert = c == literal ? !(here && text[at] == literal) : Fits(position, c);
        else if (m != 0)
            insert = m == c && (!here || text[at] != c);
        if (insert) {
            text.insert(at, 1, c);
            FormatChars(text);
        }
    }
    utf8 = EncodeUtf8(text);
    return at < text.size() && text[at] == c ? selStart + 1 : -1;
}
