/*
 * Folds UTF-8 text by way of UTF-16 and compares or returns the result. CompareFolded and
 * FoldedText handle pure ASCII byte by byte; other text is first checked for valid UTF-8, then
 * goes through detail::Folded, which converts, folds width and folds case in that order, each step
 * writing through IcuString. An ICU error goes to detail::IcuFailed.
 */
#include "platform/text/CaseFold.h"

#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <string>

#include "platform/text/src/Shared.h"

namespace platform::text {

namespace {

// Calls an ICU function that writes UTF-16 into a buffer, growing the buffer once when it was short.
template <typename Write>
std::u16string IcuString(int32_t guess, Write write)
{
    std::u16string out(static_cast<size_t>(guess), u'\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = write(out.data(), static_cast<int32_t>(out.size()), &status);
    // On overflow ICU returns the full length needed, so the second call fits. The status must be
    // reset, since ICU functions do nothing when handed a failure.
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        out.resize(static_cast<size_t>(length));
        status = U_ZERO_ERROR;
        length = write(out.data(), length, &status);
    }
    // A result that exactly fills the buffer gives only a warning about the missing terminator,
    // which U_FAILURE lets pass.
    if (U_FAILURE(status)) detail::IcuFailed(u_errorName(status));
    out.resize(static_cast<size_t>(length));
    return out;
}

char AsciiFolded(char c, unsigned flags)
{
    return (flags & FoldCase) && c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

// The text must be valid UTF-8, as u_strFromUTF8 fails on anything else; callers check first. A
// text never has fewer UTF-8 bytes than UTF-16 units, so its size is room enough.
std::u16string detail::Folded(std::string_view text, unsigned flags)
{
    std::u16string s =
        IcuString(static_cast<int32_t>(text.size()), [&](char16_t* dest, int32_t capacity, UErrorCode* status) {
            int32_t length = 0;
            u_strFromUTF8(dest, capacity, &length, text.data(), static_cast<int32_t>(text.size()), status);
            return length;
        });
    // Width goes before case because normalizing can bring out capitals: "™" becomes "TM" and then
    // "tm".
    if (flags & FoldWidth) {
        UErrorCode status = U_ZERO_ERROR;
        const UNormalizer2* nfkc = unorm2_getNFKCInstance(&status);
        if (U_FAILURE(status)) detail::IcuFailed(u_errorName(status));
        s = IcuString(static_cast<int32_t>(s.size()) + 8, [&](char16_t* dest, int32_t capacity, UErrorCode* st) {
            return unorm2_normalize(nfkc, s.data(), static_cast<int32_t>(s.size()), dest, capacity, st);
        });
    }
    if (flags & FoldCase) {
        s = IcuString(static_cast<int32_t>(s.size()) + 8, [&](char16_t* dest, int32_t capacity, UErrorCode* status) {
            return u_strFoldCase(dest, capacity, s.data(), static_cast<int32_t>(s.size()), U_FOLD_CASE_DEFAULT, status);
        });
    }
    return s;
}

int CompareFolded(std::string_view a, std::string_view b, unsigned flags)
{
    // ASCII folds to ASCII lower case and has no compatibility forms: the common case of names, without ICU.
    if (detail::IsAscii(a) && detail::IsAscii(b)) {
        const size_t n = std::min(a.size(), b.size());
        for (size_t i = 0; i < n; ++i) {
            const auto x = static_cast<unsigned char>(AsciiFolded(a[i], flags));
            const auto y = static_cast<unsigned char>(AsciiFolded(b[i], flags));
            if (x != y) return x < y ? -1 : 1;
        }
        return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
    }
    if (const auto malformed = detail::CompareMalformed(a, b)) return *malformed;
    const std::u16string x = detail::Folded(a, flags), y = detail::Folded(b, flags);
    // The last argument asks for code point order: by plain units U+1F600, stored as D83D DE00,
    // would sort before U+FFFD.
    const int32_t r =
        u_strCompare(x.data(), static_cast<int32_t>(x.size()), y.data(), static_cast<int32_t>(y.size()), true);
    return (r > 0) - (r < 0);
}

std::string FoldedText(std::string_view text, unsigned flags)
{
    if (detail::IsAscii(text)) {
        std::string out(text);
        for (char& c : out) c = AsciiFolded(c, flags);
        return out;
    }
    if (!detail::IsValidUtf8(text)) return std::string(text);
    const std::u16string folded = detail::Folded(text, flags);
    // A single UTF-16 unit needs at most three UTF-8 bytes, and a surrogate pair four for its two
    // units, so this buffer cannot be too short.
    std::string out(folded.size() * 3, '\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &length, folded.data(),
                static_cast<int32_t>(folded.size()), &status);
    if (U_FAILURE(status)) detail::IcuFailed(u_errorName(status));
    out.resize(static_cast<size_t>(length));
    return out;
}

} // namespace platform::text
