#include "controls/dedit/CPelDEditField.h"

#include <algorithm>
#include <string>

namespace {
bool StartsWith(std::u32string_view text, std::u32string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}
} // namespace

void CPelDEditField::Init(std::u32string& format, CPelDEditFieldOwner* owner)
{
    owner_ = owner;
    const std::size_t start = FindStart(format);
    if (start == std::u32string::npos) {
        prefix_ = format;
        format.clear();
        return;
    }
    const char32_t letter = format[start];
    std::size_t end = start;
    while (end < format.size() && format[end] == letter) ++end;
    prefix_ = format.substr(0, start);
    specifier_ = format.substr(start, end - start);
    format.erase(0, end);
}

void CPelDEditField::Parse(std::u32string& text, const std::u32string* nextPrefix)
{
    if (!StartsWith(text, prefix_)) return;
    text.erase(0, prefix_.size());
    const std::size_t n = std::min(ValueLength(text, nextPrefix), text.size());
    ReadValue(std::u32string_view(text).substr(0, n));
    text.erase(0, n);
}

short CPelDEditField::Locate(short& position, std::u32string& text, const std::u32string* nextPrefix) const
{
    if (!StartsWith(text, prefix_)) return 0;
    const int p = int(prefix_.size());
    short state = 0;
    if (position == 0)
        state = 1;
    else if (position >= 1 && position < p)
        state = 2;
    text.erase(0, prefix_.size());
    position = short(position - p);
    if (!state && position == 0) state = 3;
    const std::size_t n = std::min(ValueLength(text, nextPrefix), text.size());
    if (!state && position > 0 && position < int(n)) state = 4;
    text.erase(0, n);
    position = short(position - int(n));
    if (!state && position == 0) state = 5;
    return state;
}

short CPelDEditField::GetLength(std::u32string& text, const std::u32string* nextPrefix) const
{
    if (!StartsWith(text, prefix_)) return 0;
    text.erase(0, prefix_.size());
    const std::size_t n = std::min(ValueLength(text, nextPrefix), text.size());
    text.erase(0, n);
    return short(prefix_.size() + n);
}

void CPelDEditField::Step(DEditMember member, int delta, int low, int high) const
{
    const int value = std::clamp(int(owner_->GetMember(member)) + delta, low, high);
    owner_->ChangeMember(member, short(value));
}

DEditNumber ReadDEditNumber(std::u32string_view text, std::size_t width)
{
    text = text.substr(0, width);
    std::size_t i = 0;
    while (i < text.size() && (text[i] == U' ' || text[i] == U'\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == U'+' || text[i] == U'-')) negative = text[i++] == U'-';
    DEditNumber number;
    const std::size_t digits = i;
    while (i < text.size() && text[i] >= U'0' && text[i] <= U'9') number.value = number.value * 10 + (text[i++] - U'0');
    if (i == digits) return {};
    number.used = i;
    if (negative) number.value = -number.value;
    return number;
}

std::u32string DEditDigits(long value, int digits)
{
    const std::string text = std::to_string(value < 0 ? -value : value);
    std::u32string result(text.begin(), text.end());
    if (int(result.size()) < digits) result.insert(0, std::size_t(digits) - result.size(), U'0');
    if (value < 0) result.insert(0, 1, U'-');
    return result;
}

std::size_t DEditNameLength(std::u32string_view text, const std::u32string* nextPrefix, std::size_t limit)
{
    std::size_t n = text.size();
    if (nextPrefix && !nextPrefix->empty()) {
        const std::size_t found = text.find(*nextPrefix);
        n = found == std::u32string_view::npos ? 0 : found;
    }
    return std::min(n, limit);
}
