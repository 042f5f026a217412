#include "platform/text/Collation.h"

#include <unicode/ucol.h>
#include <unicode/uversion.h>

#include <map>
#include <memory>
#include <string>

#include "platform/text/src/Shared.h"

namespace platform::text {

namespace {

struct CollatorCloser {
    void operator()(UCollator* collator) const { ucol_close(collator); }
};
using CollatorPtr = std::unique_ptr<UCollator, CollatorCloser>;

CollatorPtr OpenCollator(const char* locale, UCollationStrength strength)
{
    UErrorCode status = U_ZERO_ERROR;
    CollatorPtr collator(ucol_open(locale, &status)); // "" is the root locale
    if (U_FAILURE(status)) return nullptr;
    ucol_setStrength(collator.get(), strength);
    // Full normalisation, so that any spelling of an accented letter compares alike.
    ucol_setAttribute(collator.get(), UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    return U_SUCCESS(status) ? std::move(collator) : nullptr;
}

// ICU collators must not be used by two threads at once: one per thread.
UCollator* ThreadCollator()
{
    thread_local CollatorPtr collator = OpenCollator("", UCOL_SECONDARY);
    return collator.get();
}

// This thread's collator of the locale's rules at tertiary strength, made on first use.
UCollator* ThreadLocaleCollator(std::string_view locale)
{
    thread_local std::map<std::string, CollatorPtr, std::less<>> collators;
    auto it = collators.find(locale);
    if (it == collators.end()) {
        const std::string name(locale);
        it = collators.emplace(name, OpenCollator(name.c_str(), UCOL_TERTIARY)).first;
    }
    return it->second.get();
}

int Sign(UCollationResult r) { return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0); }

} // namespace

bool CollationAvailable() { return ThreadCollator() != nullptr; }

std::string CollationVersion()
{
    UCollator* collator = ThreadCollator();
    if (!collator) return {};
    UVersionInfo version{};
    ucol_getVersion(collator, version);
    char text[U_MAX_VERSION_STRING_LENGTH] = {};
    u_versionToString(version, text);
    // "1": our own rules around ICU's (invalid UTF-8 after every valid text); raised when they change.
    return std::string("1/") + text;
}

int CollateNoCase(std::string_view a, std::string_view b)
{
    if (const auto malformed = detail::CompareMalformed(a, b)) return *malformed;
    UCollator* collator = ThreadCollator();
    if (!collator) detail::IcuFailed("the root collator cannot be opened");
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult r = ucol_strcollUTF8(collator, a.data(), static_cast<int32_t>(a.size()), b.data(),
                                                static_cast<int32_t>(b.size()), &status);
    if (U_FAILURE(status)) detail::IcuFailed(u_errorName(status));
    return Sign(r);
}

int CollateInLocale(std::string_view locale, std::string_view a, std::string_view b, unsigned foldFlags)
{
    if (const auto malformed = detail::CompareMalformed(a, b)) return *malformed;
    UCollator* collator = ThreadLocaleCollator(locale);
    if (!collator) detail::IcuFailed("a locale's collator cannot be opened");
    const std::u16string x = detail::Folded(a, foldFlags), y = detail::Folded(b, foldFlags);
    return Sign(
        ucol_strcoll(collator, x.data(), static_cast<int32_t>(x.size()), y.data(), static_cast<int32_t>(y.size())));
}

} // namespace platform::text
