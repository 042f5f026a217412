#include "platform/legacydb/src/CodePageText.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "platform/sys/Utf.h"
#include "platform/sys/Windows1252.h"

namespace platform::legacydb {

namespace {

const iconv_t kNone = reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1));

bool Ascii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Runs `cd` over `in`; false at the first character it cannot convert
// (`in` then starts with that character).
bool Convert(iconv_t cd, std::string_view& in, std::string& out)
{
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* source = const_cast<char*>(in.data());
    std::size_t left = in.size();
    while (left > 0) {
        char buffer[256];
        char* target = buffer;
        std::size_t room = sizeof buffer;
        const std::size_t rc = iconv(cd, &source, &left, &target, &room);
        out.append(buffer, static_cast<std::size_t>(target - buffer));
        if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) {
            in = std::string_view(source, left);
            return false;
        }
    }
    in = {};
    return true;
}

} // namespace

CodePageText::CodePageText(int codePage) : windows1252_(codePage == 1252)
{
    const std::string name = "CP" + std::to_string(codePage);
    toUtf8_ = iconv_open("UTF-8", name.c_str());
    fromUtf8_ = iconv_open(name.c_str(), "UTF-8");
}

CodePageText::~CodePageText()
{
    if (toUtf8_ != kNone) iconv_close(toUtf8_);
    if (fromUtf8_ != kNone) iconv_close(fromUtf8_);
}

bool CodePageText::Known() const { return toUtf8_ != kNone && fromUtf8_ != kNone; }

std::string CodePageText::ToUtf8(std::string_view bytes)
{
    if (Ascii(bytes)) return std::string(bytes);
    if (toUtf8_ == kNone) {
        // A code page the converter does not know: its letters beyond ASCII
        // cannot be told, and are not passed on as bytes that are no UTF-8.
        std::string out;
        for (char b : bytes) static_cast<unsigned char>(b) < 0x80 ? out += b : out += "\xEF\xBF\xBD";
        return out;
    }
    if (windows1252_) {
        std::string out;
        for (char b : bytes) {
            const auto c = static_cast<unsigned char>(b);
            platform::sys::AppendUtf8(out, platform::sys::Windows1252ToCodePoint(c));
        }
        return out;
    }
    std::string out;
    while (!Convert(toUtf8_, bytes, out)) {
        out += "\xEF\xBF\xBD";
        bytes.remove_prefix(1);
    }
    return out;
}

bool CodePageText::FromUtf8(std::string_view text, std::string& bytes)
{
    bytes.clear();
    if (Ascii(text)) {
        bytes.assign(text);
        return true;
    }
    if (fromUtf8_ == kNone) return false;
    if (windows1252_) {
        for (std::size_t at = 0; at < text.size();) {
            // A broken sequence decodes as U+FFFD, which the code page lacks.
            const char32_t c = platform::sys::DecodeUtf8(text, at);
            const int byte = platform::sys::Windows1252ByteOf(c);
            if (byte < 0) return false;
            bytes += static_cast<char>(byte);
        }
        return true;
    }
    return Convert(fromUtf8_, text, bytes);
}

} // namespace platform::legacydb
