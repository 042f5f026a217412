#include "platform/text/Collation.h"

#include <unicode/ucol.h>

#include <memory>

#include "platform/text/src/Shared.h"

namespace platform::text {

namespace {

struct CollatorCloser {
    void operator()(UCollator* collator) const { ucol_close(collator); }
};
using CollatorPtr = std::unique_ptr<UCollator, CollatorCloser>;

CollatorPtr OpenRootCollator()
{
    UErrorCode status = U_ZERO_ERROR;
    CollatorPtr collator(ucol_open("", &status)); // "" is the root locale
    if (U_FAILURE(status)) return nullptr;
    ucol_setStrength(collator.get(), UCOL_SECONDARY);
    // Full normalisation, so that any spelling of an accented letter compares alike.
    ucol_setAttribute(collator.get(), UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    return U_SUCCESS(status) ? std::move(collator) : nullptr;
}

// ICU collators must not be used by two threads at once: one per thread.
UCollator* ThreadCollator()
{
    thread_local CollatorPtr collator = OpenRootCollator();
    return collator.get();
}

} // namespace

bool CollationAvailable() { return ThreadCollator() != nullptr; }

int CollateNoCase(std::string_view a, std::string_view b)
{
    if (const auto malformed = detail::CompareMalformed(a, b)) return *malformed;
    UCollator* collator = ThreadCollator();
    if (!collator) detail::IcuFailed("the root collator cannot be opened");
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult r = ucol_strcollUTF8(collator, a.data(), static_cast<int32_t>(a.size()), b.data(),
                                                static_cast<int32_t>(b.size()), &status);
    if (U_FAILURE(status)) detail::IcuFailed(u_errorName(status));
    return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}

} // namespace platform::text
