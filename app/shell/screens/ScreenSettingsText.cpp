#include "app/shell/screens/ScreenSettingsText.h"

#include <cctype>
#include <charconv>

std::string FormatSettingsText(const SettingsNumbers& numbers)
{
    std::string text;
    char digits[16];
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (i) text += '\t';
        const auto end = std::to_chars(digits, digits + sizeof digits, numbers[i]).ptr;
        text.append(digits, end);
    }
    return text;
}

std::optional<SettingsNumbers> ScanSettingsText(std::string_view text)
{
    SettingsNumbers numbers{};
    const char* p = text.data();
    const char* const end = text.data() + text.size();
    for (std::uint32_t& number : numbers) {
        while (p != end && std::isspace(static_cast<unsigned char>(*p))) ++p;
        const auto [next, error] = std::from_chars(p, end, number);
        if (error != std::errc()) return std::nullopt;
        p = next;
    }
    return numbers;
}

void SplitSettingsDate(DATE date, std::uint32_t* fields)
{
    SYSTEMTIME time{};
    if (!VariantTimeToSystemTime(date, &time)) time = {};
    const WORD parts[] = {time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond};
    for (int i = 0; i < 6; ++i) fields[i] = parts[i];
}

std::optional<DATE> BuildSettingsDate(const std::uint32_t* fields)
{
    for (int i = 0; i < 6; ++i)
        if (fields[i] > 0xFFFF) return std::nullopt;
    SYSTEMTIME time{};
    time.wYear = static_cast<WORD>(fields[0]);
    time.wMonth = static_cast<WORD>(fields[1]);
    time.wDay = static_cast<WORD>(fields[2]);
    time.wHour = static_cast<WORD>(fields[3]);
    time.wMinute = static_cast<WORD>(fields[4]);
    time.wSecond = static_cast<WORD>(fields[5]);
    DATE date = 0;
    if (!SystemTimeToVariantTime(&time, &date)) return std::nullopt;
    return date;
}
