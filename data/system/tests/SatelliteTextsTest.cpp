// Every text the store asks its satellite bundles for is there, in each shipped language.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "events/CEventCatalogue.h"
#include "events/CInsulinCatalogue.h"
#include "platform/locale/SatelliteBundle.h"
#include "presentation/CPresentationTable.h"
#include "time/CTimeBlockNames.h"
#include "tips/CStandardTips.h"
#include "units/CUnitCatalogue.h"

using namespace OrviaData;

namespace {

// Gathers the text identifiers that the event, insulin, time block, unit, tip and presentation
// tables refer to, then looks each of them up in the satellite bundle of each language. The set
// folds duplicates, so an identifier used by two tables is looked up once. The bundles are loaded
// from the folder in BEACON_BIN_DIR, and the test stops early if that variable or the bundle is
// missing.
std::set<std::uint32_t> TextsAskedFor()
{
    std::set<std::uint32_t> ids;
    for (const auto& e : CEventCatalogue::Entries()) ids.insert(e.nameId);
    for (const auto& i : CInsulinCatalogue::Entries()) ids.insert({i.nameId, i.abbrId});
    // The result of Find is used without a check, so all blocks from 1 to 8 must exist.
    for (std::int32_t block = 1; block <= 8; ++block)
        ids.insert({CTimeBlockNames::Find(block)->nameId, CTimeBlockNames::Find(block)->abbrId});
    for (auto category : CUnitCatalogue::c_categories) ids.insert(*CUnitCatalogue::CategoryTextId(category));
    // Numbers without a unit are skipped. A unit numbered 100 or above would need this bound
    // raised to be covered.
    for (std::int32_t unit = 1; unit < 100; ++unit)
        if (auto texts = CUnitCatalogue::UnitTexts(unit)) ids.insert({texts->nameId, texts->abbrId});
    for (std::int32_t tip = CStandardTips::c_firstTipId; tip <= CStandardTips::c_lastTipId; ++tip)
        ids.insert(*CStandardTips::StringId(tip));
    ids.insert({CPresentationTable::c_bgAboveRangeTextId, CPresentationTable::c_bgBelowRangeTextId});
    for (int level = 0; level <= 5; ++level) ids.insert(*CPresentationTable::KetoneLevelTextId(level));
    return ids;
}

class SatelliteTexts : public ::testing::TestWithParam<const char*> {};

TEST_P(SatelliteTexts, EveryTextIsThere)
{
    const char* bin = std::getenv("BEACON_BIN_DIR");
    ASSERT_NE(nullptr, bin);
    // The parameter is the file's language suffix: ENU loads VelOrviaDataENU.rcc.
    auto bundle = platform::locale::SatelliteBundle::Load(std::string(bin) + "/VelOrviaData" + GetParam() + ".rcc");
    ASSERT_TRUE(bundle);
    for (std::uint32_t id : TextsAskedFor()) {
        auto text = bundle->FindString(id);
        ASSERT_TRUE(text) << id;
        EXPECT_FALSE(text->empty()) << id;
    }
    // The standard tips of the bundle are the module's own English ones.
    std::string own;
    // Text 269 is the one compared, and both bundles have to match the module's text for language
    // 0x409.
    ASSERT_EQ(S_OK, CStandardTips::OwnText(0x409, 269, own));
    EXPECT_EQ(own, bundle->FindString(269));
}

INSTANTIATE_TEST_SUITE_P(Languages, SatelliteTexts, ::testing::Values("ENU", "ENG"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
