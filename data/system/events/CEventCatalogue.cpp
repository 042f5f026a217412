/*
 * Builds the event table at compile time and finds an event's position in it by a linear search.
 * CEvents keeps its names in the same order, so a position found here is also the index of the
 * name there.
 */
#include "events/CEventCatalogue.h"

#include <cstdlib>

namespace OrviaData {

namespace {

using VELORVIADATALib::_E_EVENT;

// The text ids follow the event numbers in runs, with four exceptions taken first. Event 0 gives
// 101 and 41 gives 142; -1 gives 236 and -16 gives 251. As 252 belongs to event 8, the run breaks
// there and goes on with 299 for -17, up to 315 for -33.
constexpr std::uint32_t NameId(int event)
{
    if (event == 8) return 252;
    if (event == 43) return 143;
    if (event == 42) return 144;
    if (event == 44) return 226;
    if (event >= 0) return 101 + event;
    return event >= -16 ? 235 - event : 282 - event;
}

constexpr std::array<CEventCatalogue::Entry, CEventCatalogue::c_count> BuildCatalogue()
{
    // The additions must come to exactly c_count: 40 + 3 + 33 = 76. One too many does not compile,
    // but one too few would leave a zeroed entry at the end, which reads as a second event 0.
    std::array<CEventCatalogue::Entry, CEventCatalogue::c_count> entries{};
    std::size_t n = 0;
    auto add = [&](int event) { entries[n++] = {static_cast<_E_EVENT>(event), NameId(event)}; };
    for (int e = 0; e <= 41; ++e)
        if (e != 7 && e != 16) add(e);
    add(43);
    add(42);
    add(44);
    for (int e = -1; e >= -33; --e) add(e);
    return entries;
}

constexpr auto c_catalogue = BuildCatalogue();

} // namespace

const std::array<CEventCatalogue::Entry, CEventCatalogue::c_count>& CEventCatalogue::Entries() { return c_catalogue; }

std::optional<std::size_t> CEventCatalogue::Find(std::int32_t event)
{
    for (std::size_t i = 0; i < c_catalogue.size(); ++i)
        if (c_catalogue[i].event == event) return i;
    return std::nullopt;
}

} // namespace OrviaData
