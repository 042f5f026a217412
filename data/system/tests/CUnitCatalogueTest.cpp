// Categories, standard units, unit texts and the built-in carbohydrate units by locale.
#include <gtest/gtest.h>

#include <vector>

#include "units/CUnitCatalogue.h"

using namespace OrviaData;

namespace {

// Ketones succeed with UNIT_NONE, the same unit that a refused category leaves behind, so only the
// result code tells the two apart.
TEST(UnitCatalogue, StandardUnitOfEachCategory)
{
    const struct {
        std::int32_t param;
        HRESULT hr;
        _E_UNIT_OF_MEAS unit;
    } cases[] = {
        {PARAM_BG, S_OK, UNIT_MGDL},
        {PARAM_KETONES, S_OK, UNIT_NONE},
        {PARAM_HBA1C, S_OK, UNIT_PCT},
        {PARAM_CARBOHYDRATE, S_OK, UNIT_CARB_GRAM},
        {PARAM_NONE, E_ODT_INVALID_ARG, UNIT_NONE},
        {PARAM_NUMBER_OF, E_ODT_INVALID_ARG, UNIT_NONE},
    };
    for (const auto& c : cases) {
        // The starting value is also the expected one for refused categories, which shows that a
        // failure does not put a unit there.
        _E_UNIT_OF_MEAS unit = UNIT_NONE;
        EXPECT_EQ(c.hr, CUnitCatalogue::GetStandardUnit(c.param, unit)) << c.param;
        EXPECT_EQ(c.unit, unit) << c.param;
    }
}

TEST(UnitCatalogue, TextIdentifiers)
{
    EXPECT_EQ(188u, CUnitCatalogue::CategoryTextId(PARAM_BG));
    EXPECT_EQ(199u, CUnitCatalogue::CategoryTextId(PARAM_CARBOHYDRATE));
    EXPECT_FALSE(CUnitCatalogue::CategoryTextId(PARAM_NONE));
    // Name and abbreviation have separate identifiers without a fixed distance: 261 and 200 for
    // mg/dL, but 317 and 318 for UNIT_CARB_CE_10. They have to be looked up and cannot be
    // calculated from each other.
    const struct {
        std::int32_t unit;
        std::uint32_t name;
        std::uint32_t abbr;
    } units[] = {{UNIT_MGDL, 261, 200},       {UNIT_MMOL, 262, 201},       {UNIT_PCT, 260, 202},
                 {UNIT_CARB_CE_15, 267, 265}, {UNIT_CARB_CE_10, 317, 318}, {UNIT_CARB_KHE, 259, 209}};
    for (const auto& u : units) {
        auto ids = CUnitCatalogue::UnitTexts(u.unit);
        // Stops here if there is no entry, as the next lines read through the optional.
        ASSERT_TRUE(ids) << u.unit;
        EXPECT_EQ(u.name, ids->nameId);
        EXPECT_EQ(u.abbr, ids->abbrId);
    }
    // A unit without texts gives an empty optional, both for UNIT_NONE and for a number with no
    // entry, such as 3.
    EXPECT_FALSE(CUnitCatalogue::UnitTexts(UNIT_NONE));
    EXPECT_FALSE(CUnitCatalogue::UnitTexts(3));
}

// The order of the list is part of what is expected, not just its contents.
struct LocaleListCase {
    std::uint32_t locale;
    std::vector<std::pair<_E_UNIT_OF_MEAS, _E_CARB_CONVERSION>> list;
};

// In each list below the S units come first and the O units after them, with grams always at the
// top.
constexpr auto S = CARB_STANDARD;
constexpr auto O = CARB_OTHER;

// Shared by the locales 1033, 1041 and 2057.
const std::vector<std::pair<_E_UNIT_OF_MEAS, _E_CARB_CONVERSION>> c_englishList{
    {UNIT_CARB_GRAM, S}, {UNIT_CARB_CE_15, S}, {UNIT_CARB_CE_12, O}, {UNIT_CARB_CE_20, O}, {UNIT_CARB_BE, O},
    {UNIT_CARB_KE, O},   {UNIT_CARB_KHE, O},   {UNIT_CARB_BW, O},    {UNIT_CARB_CE_10, O}};
// Only grams are standard here; used for 1043, 1053 and 3082.
const std::vector<std::pair<_E_UNIT_OF_MEAS, _E_CARB_CONVERSION>> c_gramOnlyList{
    {UNIT_CARB_GRAM, S}, {UNIT_CARB_CE_12, O}, {UNIT_CARB_CE_15, O}, {UNIT_CARB_CE_20, O}, {UNIT_CARB_BE, O},
    {UNIT_CARB_KE, O},   {UNIT_CARB_KHE, O},   {UNIT_CARB_BW, O},    {UNIT_CARB_CE_10, O}};

// Both parts of a list keep one fixed order: GRAM, CE_12, CE_15, CE_20, BE, KE, KHE, BW, CE_10. A
// locale only decides which units move to the front. For 1036 that is CE_20, so it follows grams
// directly, and the rest closes up behind it.
const LocaleListCase c_listCases[] = {
    {1031,
     {{UNIT_CARB_GRAM, S},
      {UNIT_CARB_CE_15, S},
      {UNIT_CARB_BE, S},
      {UNIT_CARB_KE, S},
      {UNIT_CARB_KHE, S},
      {UNIT_CARB_BW, S},
      {UNIT_CARB_CE_12, O},
      {UNIT_CARB_CE_20, O},
      {UNIT_CARB_CE_10, O}}},
    {1033, c_englishList},
    {1041, c_englishList},
    {2057, c_englishList},
    {1036,
     {{UNIT_CARB_GRAM, S},
      {UNIT_CARB_CE_20, S},
      {UNIT_CARB_CE_12, O},
      {UNIT_CARB_CE_15, O},
      {UNIT_CARB_BE, O},
      {UNIT_CARB_KE, O},
      {UNIT_CARB_KHE, O},
      {UNIT_CARB_BW, O},
      {UNIT_CARB_CE_10, O}}},
    {1040,
     {{UNIT_CARB_GRAM, S},
      {UNIT_CARB_CE_12, S},
      {UNIT_CARB_CE_15, O},
      {UNIT_CARB_CE_20, O},
      {UNIT_CARB_BE, O},
      {UNIT_CARB_KE, O},
      {UNIT_CARB_KHE, O},
      {UNIT_CARB_BW, O},
      {UNIT_CARB_CE_10, O}}},
    {1045,
     {{UNIT_CARB_GRAM, S},
      {UNIT_CARB_CE_10, S},
      {UNIT_CARB_CE_12, O},
      {UNIT_CARB_CE_15, O},
      {UNIT_CARB_CE_20, O},
      {UNIT_CARB_BE, O},
      {UNIT_CARB_KE, O},
      {UNIT_CARB_KHE, O},
      {UNIT_CARB_BW, O}}},
    {1043, c_gramOnlyList},
    {1053, c_gramOnlyList},
    {3082, c_gramOnlyList},
};

class CarbListTest : public testing::TestWithParam<LocaleListCase> {};

TEST_P(CarbListTest, ListsTheNineUnitsInTheLocalesOrder)
{
    CUnitCatalogue::CarbList list{};
    ASSERT_EQ(S_OK, CUnitCatalogue::BuiltInCarbList(GetParam().locale, list));
    // Equal sizes are required before the loop, because it uses one index for both lists.
    ASSERT_EQ(GetParam().list.size(), list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(GetParam().list[i].first, list[i].unit) << i;
        EXPECT_EQ(GetParam().list[i].second, list[i].carbConv) << i;
    }
}

// The locale alone is the test name, so a locale may have only one list in the table.
INSTANTIATE_TEST_SUITE_P(Locales, CarbListTest, testing::ValuesIn(c_listCases),
                         [](const auto& info) { return std::to_string(info.param.locale); });

// The whole identifier has to match: 1034 and 3082 are both Spanish, yet only 3082 has a list.
// Locale 0 gives the same error.
TEST(UnitCatalogue, NoCarbListWithoutAKnownLocale)
{
    CUnitCatalogue::CarbList list{};
    EXPECT_EQ(E_ODT_LOCALE_NOT_SET, CUnitCatalogue::BuiltInCarbList(0, list));
    EXPECT_EQ(E_ODT_LOCALE_NOT_SET, CUnitCatalogue::BuiltInCarbList(1034, list));
}

// The class of a single unit follows its own rule and cannot be read off the lists: for locale
// 1041, CE_15 is O here but S in the list. It also answers without a known locale, as grams with
// locale 0 are still S.
TEST(UnitCatalogue, SingleUnitClassRule)
{
    const struct {
        std::int32_t unit;
        std::uint32_t locale;
        _E_CARB_CONVERSION expected;
    } cases[] = {
        {UNIT_CARB_GRAM, 1045, S},  {UNIT_CARB_GRAM, 0, S},     {UNIT_CARB_CE_12, 1040, S}, {UNIT_CARB_CE_12, 1033, O},
        {UNIT_CARB_CE_15, 1031, S}, {UNIT_CARB_CE_15, 2057, S}, {UNIT_CARB_CE_15, 1033, S}, {UNIT_CARB_CE_15, 1041, O},
        {UNIT_CARB_CE_20, 1036, S}, {UNIT_CARB_CE_20, 1031, O}, {UNIT_CARB_BE, 1031, S},    {UNIT_CARB_BW, 1031, S},
        {UNIT_CARB_KE, 1031, S},    {UNIT_CARB_KHE, 1031, S},   {UNIT_CARB_KHE, 1033, O},   {UNIT_CARB_CE_10, 1045, S},
        {UNIT_CARB_CE_10, 1031, O},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, CUnitCatalogue::BuiltInCarbClass(c.unit, c.locale)) << c.unit << " " << c.locale;
}

} // namespace
