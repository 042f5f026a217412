/*
 * Brings standard and custom tips together behind one set of calls, telling them apart by id:
 * below 100 is standard, from 100 up goes to CCustomTips. Standard ids pass through a process-wide
 * map to string ids, which are then loaded from the caller's lookup or, for translations, from
 * CStandardTips. BuildTipMap must have run before standard tips can be found, and after
 * ReleaseTipMap they are gone until it runs again.
 */
#include "tips/CTipTexts.h"

#include <algorithm>
#include <map>

#include "platform/sys/NeverDestroyed.h"
#include "tips/CStandardTips.h"

namespace OrviaData {

using namespace VELORVIADATALib;

namespace {

constexpr std::size_t c_tipBufferChars = 509;

// The optional tells a map that was not built, or was released, from one that is in use.
std::optional<std::map<std::int32_t, std::uint32_t>>& TipMap()
{
    static platform::sys::NeverDestroyed<std::optional<std::map<std::int32_t, std::uint32_t>>> map;
    return map.get();
}

// Nothing can mean two things here: the map is not built, or the id is no standard tip.
std::optional<std::uint32_t> MappedStringId(std::int32_t id)
{
    const auto& map = TipMap();
    if (!map) return std::nullopt;
    auto it = map->find(id);
    return it == map->end() ? std::nullopt : std::optional<std::uint32_t>(it->second);
}

bool IsTranslationLocale(std::int32_t locale)
{
    static constexpr std::int32_t c_locales[] = {1031, 1033, 1036, 1040, 1041, 1043, 1053, 2057, 3082};
    return std::find(std::begin(c_locales), std::end(c_locales), locale) != std::end(c_locales);
}

} // namespace

void CTipTexts::BuildTipMap()
{
    // Further calls change nothing and are not counted, so a single ReleaseTipMap drops the map
    // however often it was built.
    if (TipMap()) return;
    std::map<std::int32_t, std::uint32_t> map;
    for (std::int32_t id = CStandardTips::c_firstTipId; id <= CStandardTips::c_lastTipId; ++id)
        map[id] = *CStandardTips::StringId(id);
    TipMap() = std::move(map);
}

void CTipTexts::ReleaseTipMap() { TipMap().reset(); }

std::string CTipTexts::StandardText(const TextLookup& texts, std::uint32_t stringId)
{
    // A text that cannot be loaded becomes an empty string, so one missing text does not fail the
    // whole list.
    return LoadText(texts, stringId, c_tipBufferChars).value_or(std::string());
}

HRESULT CTipTexts::GetAllTips(const TextLookup& texts, CCustomTips& custom, std::vector<Tip>& tips)
{
    tips.clear();
    if (!texts) return E_ODT_INVALID_ARG;
    for (std::int32_t id = CStandardTips::c_firstTipId; id <= CStandardTips::c_lastTipId; ++id) {
        const auto stringId = MappedStringId(id);
        if (!stringId) {
            tips.clear();
            return E_ODT_NOT_CONVERTIBLE; // 0xCFDF000E: the standard tips are not set up
        }
        tips.push_back({id, TIPMSGS_STD, StandardText(texts, *stringId)});
    }
    std::vector<CCustomTips::Tip> customTips;
    HRESULT hr = custom.GetAll(customTips);
    if (FAILED(hr)) {
        // The standard tips gathered so far are dropped too, so the caller gets either the full
        // list or an empty one.
        tips.clear();
        return hr;
    }
    for (auto& tip : customTips) tips.push_back({tip.id, TIPMSGS_CUSTOM, std::move(tip.text)});
    return S_OK;
}

HRESULT CTipTexts::GetTipsText(const TextLookup& texts, CCustomTips& custom, std::vector<Tip>& tips)
{
    if (!texts || tips.empty()) return E_ODT_INVALID_ARG;
    for (Tip& tip : tips) {
        if (tip.id < CStandardTips::c_firstCustomTipId) {
            // An id below 100 that is no standard tip gets an empty text.
            const auto stringId = MappedStringId(tip.id);
            // A map that is not built also ends here with empty texts and no error, whereas
            // GetAllTips fails in that case.
            tip.text = stringId ? StandardText(texts, *stringId) : std::string();
            continue;
        }
        HRESULT hr = custom.GetText(tip.id, tip.text);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

HRESULT CTipTexts::GetTipsTranslations(const std::array<std::int32_t, 4>& locales, CCustomTips& custom,
                                       const std::vector<std::int32_t>& ids, std::vector<Translation>& texts)
{
    // All four locales are checked before the output is touched, so a bad one leaves the texts as
    // they were.
    for (std::int32_t locale : locales)
        if (!IsTranslationLocale(locale)) return E_ODT_INVALID_ARG;
    // One entry per id, in the order of ids; within an entry, slot n belongs to locales[n].
    texts.resize(ids.size());
    for (std::size_t slot = 0; slot < locales.size(); ++slot) {
        for (std::size_t i = 0; i < ids.size(); ++i) {
            if (ids[i] < CStandardTips::c_firstCustomTipId) {
                const auto stringId = MappedStringId(ids[i]);
                if (!stringId) return E_ODT_INVALID_ARG;
                std::string text;
                HRESULT hr = CStandardTips::OwnText(static_cast<std::uint16_t>(locales[slot]), *stringId, text);
                if (FAILED(hr)) return hr;
                texts[i][slot] = std::move(text);
            } else {
                // A custom tip has a single text, so the same one is asked for in each of the four
                // slots. An id without a tip leaves its slots unset and is no error.
                HRESULT hr = custom.GetText(ids[i], texts[i][slot]);
                if (FAILED(hr)) return hr;
            }
        }
    }
    return S_OK;
}

HRESULT CTipTexts::AddTip(CCustomTips& custom, const std::optional<std::string>& text, std::int32_t& id)
{
    id = 0;
    if (!text) return E_ODT_INVALID_ARG;
    return custom.Add(*text, id);
}

HRESULT CTipTexts::UpdateTip(CCustomTips& custom, std::int32_t id, _E_TIP_MSG kind,
                             const std::optional<std::string>& text)
{
    // A standard tip cannot be changed: the kind must be custom and the id at least 100. An empty
    // string is accepted as text, but an absent one is not.
    if (kind != TIPMSGS_CUSTOM || id < CStandardTips::c_firstCustomTipId || !text) return E_ODT_INVALID_ARG;
    return custom.Update(id, *text);
}

HRESULT CTipTexts::DeleteTip(CCustomTips& custom, std::int32_t id)
{
    // Keeps standard ids from reaching the custom store.
    if (id < CStandardTips::c_firstCustomTipId) return E_ODT_INVALID_ARG;
    return custom.Delete(id);
}

} // namespace OrviaData
