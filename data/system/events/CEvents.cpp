/*
 * Serves event names from a process-wide list that is loaded on first use and lies parallel to the
 * catalogue. A lookup turns the event into its catalogue position and takes the name at that
 * index. The texts passed in matter only when the list is empty; later calls get the names already
 * loaded until FreeCache empties it.
 */
#include "events/CEvents.h"

#include "events/CEventCatalogue.h"
#include "platform/sys/NeverDestroyed.h"

namespace OrviaData {

namespace {

constexpr std::size_t c_nameBufferChars = 259;

// Names in catalogue order; empty until first use.
std::vector<std::string>& Cache()
{
    static platform::sys::NeverDestroyed<std::vector<std::string>> names;
    return names.get();
}

} // namespace

const std::vector<std::string>& CEvents::Names(const TextLookup& texts)
{
    std::vector<std::string>& names = Cache();
    // The list is built aside and moved in whole, so an exception while loading leaves the cache
    // empty and the next call starts again. A text that is not found becomes an empty string,
    // which keeps the later names at their positions.
    if (names.empty()) {
        std::vector<std::string> loaded;
        loaded.reserve(CEventCatalogue::c_count);
        for (const auto& entry : CEventCatalogue::Entries())
            loaded.push_back(LoadText(texts, entry.nameId, c_nameBufferChars).value_or(std::string()));
        names = std::move(loaded);
    }
    return names;
}

HRESULT CEvents::GetAllEvents(const TextLookup& texts, std::vector<EventName>& events)
{
    events.clear();
    const auto& names = Names(texts);
    const auto& entries = CEventCatalogue::Entries();
    events.reserve(CEventCatalogue::c_namedCount);
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].event >= 0) events.push_back({entries[i].event, names[i]});
    return S_OK;
}

HRESULT CEvents::GetEventName(const TextLookup& texts, std::int32_t event, std::string& name)
{
    name.clear();
    // Event 8 is at position 7, because 7 is not catalogued, and -1 is at 43, right after the
    // named events.
    const auto at = CEventCatalogue::Find(event);
    if (!at) return VELORVIADATALib::E_ODT_UNKNOWN_EVENT;
    name = Names(texts)[*at];
    return S_OK;
}

void CEvents::FreeCache()
{
    // An empty list is what makes Names load again; clear alone would keep the memory reserved.
    Cache().clear();
    Cache().shrink_to_fit();
}

} // namespace OrviaData
