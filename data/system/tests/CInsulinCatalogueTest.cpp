// The insulin catalogue: order, texts, the Tessera meter's insulins and old values.
#include <gtest/gtest.h>

#include "events/CInsulinCatalogue.h"
#include "time/CTimeBlockNames.h"

using namespace OrviaData;
using namespace VELORVIADATALib;

namespace {

// A position is not the insulin's value: position 17 holds INSULIN_GLARGINE with text 181, while
// value 17 has text 229. Entries must therefore be reached through Find.
TEST(InsulinCatalogue, OrderAndTexts)
{
    const struct {
        std::size_t position;
        _E_INSULIN insulin;
        std::uint32_t name;
        std::uint32_t abbr;
    } cases[] = {
        {0, INSULIN_NONE, 145, 161},        {11, INSULIN_NPH, 156, 172},      {12, INSULIN_LENTE, 157, 176},
        {13, INSULIN_ULTRALENTE, 158, 173}, {14, INSULIN_HUMALOG, 159, 174},  {15, INSULIN_25_75, 177, 179},
        {16, INSULIN_75_25, 178, 180},      {17, INSULIN_GLARGINE, 181, 183}, {18, INSULIN_LANTUS, 182, 184},
        {19, INSULIN_OTHER, 160, 175},      {20, INSULIN_UNK_ONE, 228, 232},  {23, INSULIN_UNK_FOUR, 231, 235},
    };
    const auto& entries = CInsulinCatalogue::Entries();
    ASSERT_EQ(24u, entries.size());
    for (const auto& c : cases) {
        EXPECT_EQ(c.insulin, entries[c.position].insulin) << c.position;
        EXPECT_EQ(c.name, entries[c.position].nameId) << c.position;
        EXPECT_EQ(c.abbr, entries[c.position].abbrId) << c.position;
    }
    EXPECT_FALSE(CInsulinCatalogue::Find(INSULIN_TOTAL_INS));
    // Negative values have no entry, so a stored old value has to pass through ConvertOld before
    // Find.
    EXPECT_FALSE(CInsulinCatalogue::Find(-1));
}

TEST(InsulinCatalogue, OldValuesOfTheUnnamedInsulins)
{
    // Only -1 to -4 are converted, as 15 minus the old value: -4 becomes 19. Other values come
    // back unchanged, even -5, so the result still needs a check with Find.
    const struct {
        std::int32_t old;
        std::int32_t converted;
    } cases[] = {{-1, 16}, {-2, 17}, {-3, 18}, {-4, 19}, {-5, -5}, {0, 0}, {16, 16}, {23, 23}, {24, 24}};
    for (const auto& c : cases) EXPECT_EQ(c.converted, CInsulinCatalogue::ConvertOld(c.old)) << c.old;
    // -2 reaches the texts of 17
    auto at = CInsulinCatalogue::Find(CInsulinCatalogue::ConvertOld(-2));
    ASSERT_TRUE(at);
    EXPECT_EQ(229u, CInsulinCatalogue::Entries()[*at].nameId);
    EXPECT_EQ(233u, CInsulinCatalogue::Entries()[*at].abbrId);
}

TEST(InsulinCatalogue, TesseraMeterInsulins)
{
    std::size_t supported = 0;
    // Counting over the whole catalogue ties the unsupported list to it: an unsupported insulin
    // without an entry, or a wrong count constant, breaks the sum.
    for (const auto& e : CInsulinCatalogue::Entries())
        supported += CInsulinCatalogue::IsTesseraSupported(e.insulin) ? 1 : 0;
    EXPECT_EQ(CInsulinCatalogue::c_count - CInsulinCatalogue::c_tesseraUnsupportedCount, supported);
    // The check excludes listed insulins only, so -1 counts as supported although the catalogue
    // has no such entry. It does not replace Find as a validity check.
    const struct {
        std::int32_t insulin;
        bool supported;
    } cases[] = {{INSULIN_NPH, true},
                 {INSULIN_HUMALOG, true},
                 {INSULIN_OTHER, true},
                 {INSULIN_UNK_ONE, false},
                 {INSULIN_75_25, false},
                 {INSULIN_LANTUS, false},
                 {-1, true},
                 {24, true}};
    for (const auto& c : cases) EXPECT_EQ(c.supported, CInsulinCatalogue::IsTesseraSupported(c.insulin)) << c.insulin;
}

TEST(TimeBlockNames, TextsOfEachBlock)
{
    // Both ids are a fixed offset from the block value, so the blocks must stay consecutive.
    for (std::int32_t block = TMBLK_BEFORE_BFAST; block <= TMBLK_NIGHT; ++block) {
        auto ids = CTimeBlockNames::Find(block);
        ASSERT_TRUE(ids) << block;
        EXPECT_EQ(209u + block, ids->nameId);
        EXPECT_EQ(217u + block, ids->abbrId);
    }
    // Literal ids catch a shift of the enumeration that the loop would follow unnoticed: 209 + 8 =
    // 217 and 217 + 8 = 225.
    EXPECT_EQ(217u, CTimeBlockNames::Find(TMBLK_NIGHT)->nameId);
    EXPECT_EQ(225u, CTimeBlockNames::Find(TMBLK_NIGHT)->abbrId);
    EXPECT_FALSE(CTimeBlockNames::Find(TMBLK_NONE));
    EXPECT_FALSE(CTimeBlockNames::Find(9));
}

} // namespace
