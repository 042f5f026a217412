// Names of events, insulins and time blocks from the satellite texts.
#include <gtest/gtest.h>

#include "FakeTexts.h"
#include "events/CEvents.h"
#include "events/CInsulins.h"
#include "time/CTimeBlockNames.h"

using namespace OrviaData;
using namespace VELORVIADATALib;

namespace {

// CEvents and CInsulins keep their loaded texts in static caches that outlive a single test. The
// fixture empties them before each test, so that names come from its own fake texts, and again
// afterwards, so that changed texts do not leak into other tests.
class CatalogueNames : public ::testing::Test {
protected:
    void SetUp() override
    {
        CEvents::FreeCache();
        CInsulins::FreeCache();
    }
    void TearDown() override
    {
        CEvents::FreeCache();
        CInsulins::FreeCache();
    }
    // A new set for each test. Text id n reads as "T" followed by n, unless a test overrides the
    // id or marks it as missing, so the expected names below show which text id was asked for.
    OrviaData::testing::FakeTexts texts;
};

// The list holds only the events numbered from 0 up. The old negative values are left out, though
// GetEventName still answers for them. The last three positions are pinned because callers see the
// events in this order.
TEST_F(CatalogueNames, AllEventsAreTheNamedOnesInOrder)
{
    std::vector<CEvents::EventName> events;
    ASSERT_EQ(S_OK, CEvents().GetAllEvents(texts.Lookup(), events));
    ASSERT_EQ(43u, events.size());
    EXPECT_EQ(EVNT_NONE, events.front().event);
    EXPECT_EQ("T101", events.front().name);
    EXPECT_EQ(EVNT_L2_CONTROL, events[40].event);
    EXPECT_EQ(EVNT_L3_CONTROL, events[41].event);
    EXPECT_EQ(EVNT_NEW_PUMP_TUBING, events[42].event);
    EXPECT_EQ("T226", events[42].name);
    for (const auto& e : events) EXPECT_GE(e.event, 0);
}

// Numbers with a name and numbers without one, on both sides of zero. There are gaps inside the
// range, such as 7 and 16, so a range check alone could not tell a known event from an unknown
// one.
TEST_F(CatalogueNames, EventNames)
{
    const struct {
        std::int32_t event;
        HRESULT hr;
        const char* name;
    } cases[] = {{-20, S_OK, "T302"},
                 {-1, S_OK, "T236"},
                 {8, S_OK, "T252"},
                 {43, S_OK, "T143"},
                 {7, E_ODT_UNKNOWN_EVENT, ""},
                 {16, E_ODT_UNKNOWN_EVENT, ""},
                 {45, E_ODT_UNKNOWN_EVENT, ""},
                 {-34, E_ODT_UNKNOWN_EVENT, ""}};
    CEvents events;
    for (const auto& c : cases) {
        // The old content shows that a failing call empties the name instead of leaving it.
        std::string name = "old";
        EXPECT_EQ(c.hr, events.GetEventName(texts.Lookup(), c.event, name)) << c.event;
        EXPECT_EQ(c.name, name) << c.event;
    }
}

TEST_F(CatalogueNames, EventNamesAreLoadedOncePerProcess)
{
    CEvents events;
    std::string name;
    ASSERT_EQ(S_OK, events.GetEventName(texts.Lookup(), 1, name));
    // Text 102 belongs to event 1, which has already been read. The change must stay invisible
    // until FreeCache forces a new load.
    texts.overrides[102] = "changed";
    ASSERT_EQ(S_OK, events.GetEventName(texts.Lookup(), 1, name));
    EXPECT_EQ("T102", name);
    CEvents::FreeCache(); // the last system data object went
    ASSERT_EQ(S_OK, events.GetEventName(texts.Lookup(), 1, name));
    EXPECT_EQ("changed", name);
}

// A missing event text is no error: the call succeeds with an empty name. A text of 300 characters
// is cut to 258.
TEST_F(CatalogueNames, MissingAndLongEventTexts)
{
    texts.missing.insert(103);
    texts.overrides[104] = std::string(300, 'x');
    CEvents events;
    std::string name = "old";
    ASSERT_EQ(S_OK, events.GetEventName(texts.Lookup(), 2, name));
    EXPECT_EQ("", name);
    ASSERT_EQ(S_OK, events.GetEventName(texts.Lookup(), 3, name));
    EXPECT_EQ(258u, name.size());
}

// The full list has 24 insulins and the meter's own list 16, with Humalog and Other in its last
// two places. Each entry carries a name and an abbreviation from separate texts.
TEST_F(CatalogueNames, Insulins)
{
    CInsulins insulins;
    std::vector<CInsulins::InsulinName> all;
    ASSERT_EQ(S_OK, insulins.GetAllInsulins(texts.Lookup(), all));
    ASSERT_EQ(24u, all.size());
    EXPECT_EQ(INSULIN_UNK_FOUR, all.back().insulin);

    std::vector<CInsulins::InsulinName> tessera;
    ASSERT_EQ(S_OK, insulins.GetTesseraMeterSpecificInsulins(texts.Lookup(), tessera));
    ASSERT_EQ(16u, tessera.size());
    EXPECT_EQ(INSULIN_HUMALOG, tessera[14].insulin);
    EXPECT_EQ(INSULIN_OTHER, tessera[15].insulin);
    EXPECT_EQ("T160", tessera[15].name);
    EXPECT_EQ("T175", tessera[15].abbr);

    // The old value -2 still has texts of its own. 24 lies just past the last insulin and -5 just
    // below the lowest old value, -4; both are refused and both strings are emptied.
    const struct {
        std::int32_t insulin;
        HRESULT hr;
        const char* name;
        const char* abbr;
    } cases[] = {{-2, S_OK, "T229", "T233"},
                 {INSULIN_LANTUS, S_OK, "T182", "T184"},
                 {0, S_OK, "T145", "T161"},
                 {24, E_ODT_INVALID_ARG, "", ""},
                 {-5, E_ODT_INVALID_ARG, "", ""}};
    for (const auto& c : cases) {
        std::string name = "old", abbr = "old";
        EXPECT_EQ(c.hr, insulins.GetInsulinName(texts.Lookup(), c.insulin, name, abbr)) << c.insulin;
        EXPECT_EQ(c.name, name);
        EXPECT_EQ(c.abbr, abbr);
    }
    // S_FALSE is a success code too, so the answer has to be compared with S_OK or S_FALSE.
    // Testing it with SUCCEEDED would accept either one.
    EXPECT_EQ(S_FALSE, insulins.IsTesseraSupportedInsulin(INSULIN_LANTUS));
    EXPECT_EQ(S_OK, insulins.IsTesseraSupportedInsulin(INSULIN_NPH));
    EXPECT_EQ(S_OK, insulins.IsTesseraSupportedInsulin(-1));
    // The value is converted in place: -4 becomes the fourth unknown insulin.
    std::int32_t old = -4;
    EXPECT_EQ(S_OK, insulins.ConvertOldInsulin(old));
    EXPECT_EQ(INSULIN_UNK_FOUR, old);
}

// The overrides are set after the first successful call and still take effect, so these names are
// not all loaded up front the way the event names are.
TEST_F(CatalogueNames, TimeBlockNames)
{
    CTimeBlockNames blocks;
    std::string name, abbr;
    ASSERT_EQ(S_OK, blocks.GetTimeBlockName(texts.Lookup(), TMBLK_NIGHT, name, abbr));
    EXPECT_EQ("T217", name);
    EXPECT_EQ("T225", abbr);
    EXPECT_EQ(E_ODT_INVALID_ARG, blocks.GetTimeBlockName(texts.Lookup(), TMBLK_NONE, name, abbr));
    EXPECT_EQ(E_ODT_INVALID_ARG, blocks.GetTimeBlockName(texts.Lookup(), 9, name, abbr));
    // Texts of up to 80 characters are kept whole, longer ones cut there.
    texts.overrides[216] = std::string(80, 'n');
    // One character over the limit, so the last one is dropped, while the name of exactly 80 stays
    // whole.
    texts.overrides[224] = std::string(81, 'a');
    ASSERT_EQ(S_OK, blocks.GetTimeBlockName(texts.Lookup(), TMBLK_EVENING, name, abbr));
    EXPECT_EQ(std::string(80, 'n'), name);
    EXPECT_EQ(std::string(80, 'a'), abbr);
    // One empty text is enough to fail the call, and both outputs are then cleared, although they
    // still held the evening texts. Missing texts fail in the same way, unlike event texts, where
    // a missing one gives S_OK and an empty name.
    texts.overrides[219] = "";
    EXPECT_EQ(E_ODT_LOAD_STRING_ERR, blocks.GetTimeBlockName(texts.Lookup(), TMBLK_AFTER_BFAST, name, abbr));
    EXPECT_EQ("", name);
    EXPECT_EQ("", abbr);
    texts.missing.insert(212);
    EXPECT_EQ(E_ODT_LOAD_STRING_ERR, blocks.GetTimeBlockName(texts.Lookup(), TMBLK_BEFORE_LUNCH, name, abbr));
}

} // namespace
