// The event catalogue: order, name texts and look-up.
#include <gtest/gtest.h>

#include <set>

#include "events/CEventCatalogue.h"

using namespace OrviaData;
using namespace VELORVIADATALib;

namespace {

// Pins positions as well as content, because Find returns a position in this list.
TEST(EventCatalogue, NamedEventsFirstThenUnnamed)
{
    const auto& entries = CEventCatalogue::Entries();
    ASSERT_EQ(76u, entries.size());
    EXPECT_EQ(EVNT_NONE, entries[0].event);
    EXPECT_EQ(EVNT_L2_CONTROL, entries[40].event);
    EXPECT_EQ(EVNT_L3_CONTROL, entries[41].event);
    EXPECT_EQ(EVNT_NEW_PUMP_TUBING, entries[42].event);
    for (std::size_t i = 0; i < CEventCatalogue::c_namedCount; ++i) EXPECT_GE(entries[i].event, 0) << i;
    // Unnamed events run -1, -2, -3 and so on without a gap: the entry at c_namedCount is -1, the
    // one after it -2.
    for (std::size_t i = CEventCatalogue::c_namedCount; i < entries.size(); ++i)
        EXPECT_EQ(-static_cast<int>(i - CEventCatalogue::c_namedCount) - 1, entries[i].event) << i;
    std::set<std::uint32_t> ids;
    for (const auto& e : entries) ids.insert(e.nameId);
    EXPECT_EQ(entries.size(), ids.size()) << "every event has its own text";
}

TEST(EventCatalogue, NameTexts)
{
    // Text ids cannot be computed from the event value: 8 has 252 between neighbours near 110, and
    // 42 and 43 have 144 and 143, in reverse order.
    const struct {
        std::int32_t event;
        std::uint32_t nameId;
    } cases[] = {{0, 101},  {6, 107},  {8, 252},  {9, 110},   {17, 118},  {41, 142},  {43, 143},
                 {42, 144}, {44, 226}, {-1, 236}, {-16, 251}, {-17, 299}, {-20, 302}, {-33, 315}};
    for (const auto& c : cases) {
        auto at = CEventCatalogue::Find(c.event);
        ASSERT_TRUE(at) << c.event;
        EXPECT_EQ(c.nameId, CEventCatalogue::Entries()[*at].nameId) << c.event;
    }
}

TEST(EventCatalogue, ValuesThatAreNoEvents)
{
    // 7 and 16 are holes inside the named values; 45 and -34 lie just past the two ends.
    for (std::int32_t value : {7, 16, 45, -34, 1000}) EXPECT_FALSE(CEventCatalogue::Find(value)) << value;
}

} // namespace
