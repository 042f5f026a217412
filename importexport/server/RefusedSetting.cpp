/*
 * Sorts a store result into a refusal or a thrown error, and turns the refused settings into text.
 * Lines are built from the inside out: the setting's text and the reason's text are expanded
 * first, then both become the inserts of the line text.
 */
#include "importexport/server/RefusedSetting.h"

#include <charconv>
#include <cstdio>

#include "VelUtilities/COrvMessageText.h"
#include "data/common/MptErrors.h"
#include "importexport/server/CFilterLocale.h"
#include "importexport/server/StoreCalls.h"

namespace ImportExport {
namespace {

constexpr std::size_t kTextChars = 256;

std::string Text(const CFilterLocale& texts, std::uint32_t id, const std::vector<std::string>& inserts)
{
    BSTR text = nullptr;
    if (SUCCEEDED(texts.GetText(id, kTextChars, &text)) && text) {
        const std::string pattern = platform::com::BstrToUtf8(text);
        SysFreeString(text);
        return COrvMessageText::ExpandInserts(pattern, inserts);
    }
    // For example, id 131 with the inserts 70 and 120 gives "text 131 70 120", so the values still
    // show.
    std::string named = "text " + std::to_string(id);
    for (const std::string& insert : inserts) named += " " + insert;
    return named;
}

} // namespace

bool IsRefused(HRESULT hr, const char* what)
{
    // Tested before CheckStore, which would throw for this failure code too.
    if (hr == E_MPT_INVALID_DATA) return true;
    CheckStore(hr, what);
    return false;
}

std::string NumberText(double value)
{
    char text[32];
    // Writes the shortest text that reads back as the same double, with a decimal point under any
    // process locale.
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return error == std::errc() ? std::string(text, end) : std::string();
}

RefusedSetting& RefusedByCode(RefusedSetting& refused)
{
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(E_MPT_INVALID_DATA));
    refused.reason = refused_text::kRefused;
    refused.reasonInserts = {code};
    return refused;
}

std::string RefusedLines(const std::vector<RefusedSetting>& refused, const CFilterLocale& texts)
{
    std::string lines;
    for (const RefusedSetting& r : refused) {
        if (!lines.empty()) lines += '\n';
        lines += Text(texts, refused_text::kLine,
                      {Text(texts, r.setting, r.values), Text(texts, r.reason, r.reasonInserts)});
    }
    return lines;
}

} // namespace ImportExport
