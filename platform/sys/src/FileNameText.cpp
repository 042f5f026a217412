#include "platform/sys/FileNameText.h"

#include "platform/sys/Utf.h"

namespace platform::sys {
namespace {

constexpr char16_t kByteBase = 0xDC00;
constexpr char32_t kReplacement = 0xFFFD;

bool StandsForAByte(char16_t unit) { return unit >= kByteBase + 0x80 && unit <= kByteBase + 0xFF; }

} // namespace

std::u16string FileNameToUtf16(std::string_view name)
{
    std::u16string out;
    out.reserve(name.size());
    std::size_t run = 0; // start of the well-formed run not yet converted
    for (std::size_t i = 0; i < name.size();) {
        const std::size_t start = i;
        // A replacement character the name really holds is its three bytes.
        if (DecodeUtf8(name, i) != kReplacement || name.substr(start, i - start) == "\xEF\xBF\xBD") continue;
        out += Utf8ToUtf16(name.substr(run, start - run));
        out += static_cast<char16_t>(kByteBase + static_cast<unsigned char>(name[start]));
        i = run = start + 1;
    }
    return out + Utf8ToUtf16(name.substr(run));
}

std::string FileNameFromUtf16(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The low half of a pair is a character's, even where it could stand for a byte.
        const bool lowHalf = i > 0 && text[i - 1] >= 0xD800 && text[i - 1] < 0xDC00;
        if (!StandsForAByte(text[i]) || lowHalf) continue;
        out += Utf16ToUtf8(text.substr(run, i - run));
        out += static_cast<char>(text[i] - kByteBase);
        run = i + 1;
    }
    return out + Utf16ToUtf8(text.substr(run));
}

} // namespace platform::sys
