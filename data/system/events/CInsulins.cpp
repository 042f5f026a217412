/*
 * Answers insulin queries from a process-wide list of names and abbreviations, loaded in catalogue
 * order on first use and kept until FreeCache. The list queries hand out copies, which stay valid
 * after the cache is dropped. The support test and the conversion of old values go straight to the
 * catalogue and need no texts.
 */
#include "events/CInsulins.h"

#include "events/CInsulinCatalogue.h"
#include "platform/sys/NeverDestroyed.h"

namespace OrviaData {

namespace {

constexpr std::size_t c_textBufferChars = 255;

std::vector<CInsulins::InsulinName>& Names()
{
    static platform::sys::NeverDestroyed<std::vector<CInsulins::InsulinName>> names;
    return names.get();
}

} // namespace

const std::vector<CInsulins::InsulinName>& CInsulins::Cache(const TextLookup& texts)
{
    auto& names = Names();
    // Filled aside and then moved in, so a load broken off by an exception is not taken for a
    // complete list. A missing text gives an empty string instead of a skipped entry, because
    // GetInsulinName relies on the positions.
    if (names.empty()) {
        std::vector<InsulinName> loaded;
        loaded.reserve(CInsulinCatalogue::c_count);
        for (const auto& entry : CInsulinCatalogue::Entries())
            loaded.push_back({entry.insulin, LoadText(texts, entry.nameId, c_textBufferChars).value_or(""),
                              LoadText(texts, entry.abbrId, c_textBufferChars).value_or("")});
        names = std::move(loaded);
    }
    return names;
}

HRESULT CInsulins::GetAllInsulins(const TextLookup& texts, std::vector<InsulinName>& insulins)
{
    insulins = Cache(texts);
    return S_OK;
}

HRESULT CInsulins::GetTesseraMeterSpecificInsulins(const TextLookup& texts, std::vector<InsulinName>& insulins)
{
    insulins.clear();
    insulins.reserve(CInsulinCatalogue::c_count - CInsulinCatalogue::c_tesseraUnsupportedCount);
    for (const auto& entry : Cache(texts))
        if (CInsulinCatalogue::IsTesseraSupported(entry.insulin)) insulins.push_back(entry);
    return S_OK;
}

HRESULT CInsulins::GetInsulinName(const TextLookup& texts, std::int32_t insulin, std::string& name, std::string& abbr)
{
    name.clear();
    abbr.clear();
    // Find knows current values only, so an old one has to be converted first: -2 becomes 17 and
    // is then found. For an unknown value both outputs stay empty, as they were cleared above.
    const auto at = CInsulinCatalogue::Find(CInsulinCatalogue::ConvertOld(insulin));
    if (!at) return VELORVIADATALib::E_ODT_INVALID_ARG;
    const InsulinName& entry = Cache(texts)[*at];
    name = entry.name;
    abbr = entry.abbr;
    return S_OK;
}

HRESULT CInsulins::IsTesseraSupportedInsulin(std::int32_t insulin) const
{
    // S_FALSE is a success code too, so callers must compare with S_OK; SUCCEEDED is true for both
    // answers.
    return CInsulinCatalogue::IsTesseraSupported(insulin) ? S_OK : S_FALSE;
}

HRESULT CInsulins::ConvertOldInsulin(std::int32_t& insulin) const
{
    insulin = CInsulinCatalogue::ConvertOld(insulin);
    return S_OK;
}

void CInsulins::FreeCache()
{
    Names().clear();
    Names().shrink_to_fit();
}

} // namespace OrviaData
