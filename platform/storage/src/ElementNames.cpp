#include "ElementNames.h"

#include "platform/sys/Utf.h"
#include "platform/text/CaseFold.h"

namespace platform::storage::detail {

HRESULT CheckElementName(std::string_view name)
{
    if (name.empty()) return STG_E_INVALIDNAME;
    const std::u16string wide = platform::sys::Utf8ToUtf16(name);
    // Invalid sequences come back as U+FFFD and no longer match the bytes.
    if (wide.size() > c_maxNameUnits || platform::sys::Utf16ToUtf8(wide) != name) return STG_E_INVALIDNAME;
    for (char16_t c : wide) {
        // A zero would end the stored name early.
        if (c == 0 || c == u'/' || c == u'\\' || c == u':' || c == u'!') return STG_E_INVALIDNAME;
    }
    return S_OK;
}

std::string FoldedElementName(std::string_view name)
{
    return platform::text::FoldedText(name);
}

} // namespace platform::storage::detail
