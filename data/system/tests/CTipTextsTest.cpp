// Standard and custom tips, their texts and translations.
#include <gtest/gtest.h>

#include <map>

#include "FakeTexts.h"
#include "tips/CTipTexts.h"

using namespace OrviaData;
using namespace VELORVIADATALib;

namespace {

// Custom tips held in memory, ids given the way the database store gives them.
class MemoryTips : public CCustomTips {
public:
    // The map keeps the ids in ascending order, and GetAll gives them out that way.
    std::map<std::int32_t, std::string> tips;
    // Only Add moves this on. A test that fills tips directly with id 100 and then calls Add would
    // have that tip overwritten.
    std::int32_t nextId = 100;

    HRESULT GetAll(std::vector<Tip>& out) override
    {
        out.clear();
        for (auto& [id, text] : tips) out.push_back({id, text});
        return S_OK;
    }
    // An unknown id is no error here: the call succeeds with an empty optional. Update, in
    // contrast, reports a missing tip.
    HRESULT GetText(std::int32_t id, std::optional<std::string>& text) override
    {
        auto it = tips.find(id);
        // The second branch names the optional type because nullopt and a plain string have no
        // common type.
        text = it == tips.end() ? std::nullopt : std::optional<std::string>(it->second);
        return S_OK;
    }
    HRESULT Add(const std::string& text, std::int32_t& id) override
    {
        id = nextId++;
        tips[id] = text;
        return S_OK;
    }
    HRESULT Update(std::int32_t id, const std::string& text) override
    {
        // Without this check the assignment below would create the tip instead of changing it.
        if (!tips.count(id)) return E_ODT_RECORD_NOT_FOUND;
        tips[id] = text;
        return S_OK;
    }
    // Deleting an id that does not exist also succeeds.
    HRESULT Delete(std::int32_t id) override
    {
        tips.erase(id);
        return S_OK;
    }
};

class TipTexts : public ::testing::Test {
protected:
    // The tip map is static and shared by all CTipTexts objects, so it is built before each test
    // and released afterwards to keep the tests independent. One test releases it itself, so a
    // second release has to be harmless.
    void SetUp() override { CTipTexts::BuildTipMap(); }
    void TearDown() override { CTipTexts::ReleaseTipMap(); }

    OrviaData::testing::FakeTexts satellite;
    MemoryTips custom;
    CTipTexts tips;
};

// The tips come in the order of their ids, with texts from the satellite: index 0 is tip 1 with
// T269, and index 13 is tip 14 with T282.
TEST_F(TipTexts, AllTipsWithoutCustomOnes)
{
    std::vector<CTipTexts::Tip> all;
    ASSERT_EQ(S_OK, tips.GetAllTips(satellite.Lookup(), custom, all));
    ASSERT_EQ(14u, all.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(static_cast<std::int32_t>(i + 1), all[i].id);
        EXPECT_EQ(TIPMSGS_STD, all[i].kind);
        EXPECT_EQ("T" + std::to_string(269 + i), all[i].text);
    }
}

// The 14 standard tips take the indexes 0 to 13, so the custom ones start at 14. Ids may have
// gaps: 103 follows 100 directly.
TEST_F(TipTexts, CustomTipsFollowTheStandardOnes)
{
    custom.tips = {{100, "Drink water"}, {103, "Walk daily"}};
    std::vector<CTipTexts::Tip> all;
    ASSERT_EQ(S_OK, tips.GetAllTips(satellite.Lookup(), custom, all));
    ASSERT_EQ(16u, all.size());
    EXPECT_EQ(100, all[14].id);
    EXPECT_EQ(TIPMSGS_CUSTOM, all[14].kind);
    EXPECT_EQ("Walk daily", all[15].text);
}

// Both failures leave the list empty. The map is released only after the first check, so that the
// missing satellite is the sole cause of the first error.
TEST_F(TipTexts, AllTipsNeedTheSatelliteAndTheMap)
{
    std::vector<CTipTexts::Tip> all;
    EXPECT_EQ(E_ODT_INVALID_ARG, tips.GetAllTips({}, custom, all));
    CTipTexts::ReleaseTipMap();
    EXPECT_EQ(MakeHResult(0xCFDF000Eu), tips.GetAllTips(satellite.Lookup(), custom, all));
    EXPECT_TRUE(all.empty());
}

TEST_F(TipTexts, TextsById)
{
    custom.tips = {{101, "Mine"}};
    // The texts are filled into these entries in place. Tip 5 gives 268 + 5 = 273; the old text of
    // 102 must be cleared, not kept. A missing custom tip ends without a text, while an unknown
    // standard id ends with an empty one.
    std::vector<CTipTexts::Tip> asked{{5, TIPMSGS_STD, std::nullopt},
                                      {101, TIPMSGS_CUSTOM, std::nullopt},
                                      {102, TIPMSGS_CUSTOM, "stale"},
                                      {50, TIPMSGS_STD, std::nullopt}};
    ASSERT_EQ(S_OK, tips.GetTipsText(satellite.Lookup(), custom, asked));
    EXPECT_EQ("T273", asked[0].text);
    EXPECT_EQ("Mine", asked[1].text);
    EXPECT_EQ(std::nullopt, asked[2].text); // a custom id without tip: no text, still success
    EXPECT_EQ("", asked[3].text);
    std::vector<CTipTexts::Tip> none;
    // An empty list is refused, not treated as nothing to do.
    EXPECT_EQ(E_ODT_INVALID_ARG, tips.GetTipsText(satellite.Lookup(), custom, none));
    EXPECT_EQ(E_ODT_INVALID_ARG, tips.GetTipsText({}, custom, asked));
}

TEST_F(TipTexts, TranslationsFromTheModulesOwnTexts)
{
    custom.tips = {{100, "Eigener Tipp"}};
    std::vector<CTipTexts::Translation> texts;
    // No satellite is passed, as these texts come from the module itself. The first index of the
    // result is the tip, the second the place of the language in the list: German, US English,
    // French, Spanish.
    ASSERT_EQ(S_OK, tips.GetTipsTranslations({1031, 1033, 1036, 3082}, custom, {1, 100}, texts));
    ASSERT_EQ(2u, texts.size());
    EXPECT_EQ("Kontrollieren Sie täglich Ihre Füße", texts[0][0]);
    EXPECT_EQ("Check your feet daily", texts[0][1]);
    EXPECT_EQ("Examinez vos pieds tous les jours", texts[0][2]);
    EXPECT_EQ("Revise sus pies a diario", texts[0][3]);
    // A custom tip exists in one language only, so its text is repeated for all four.
    for (const auto& text : texts[1]) EXPECT_EQ("Eigener Tipp", text);
}

TEST_F(TipTexts, TranslationFailures)
{
    // One unusable language is enough to refuse the call, wherever it stands. The custom store is
    // empty in this test, so the case with id 100 also shows that a custom tip that does not exist
    // is no failure.
    const struct {
        std::array<std::int32_t, 4> locales;
        std::vector<std::int32_t> ids;
        HRESULT hr;
    } cases[] = {
        {{1045, 1033, 1033, 1033}, {1}, E_ODT_INVALID_ARG},  // Polish is refused
        {{1033, 1033, 1033, 0}, {1}, E_ODT_INVALID_ARG},     // no language
        {{1033, 1041, 1033, 1033}, {1}, E_ODT_RESOURCE_ERR}, // no Japanese texts
        {{1033, 1041, 1033, 1033}, {100}, S_OK},             // custom tips need none
        {{1033, 1033, 1033, 1033}, {50}, E_ODT_INVALID_ARG}, // not a standard tip
    };
    for (const auto& c : cases) {
        std::vector<CTipTexts::Translation> texts;
        EXPECT_EQ(c.hr, tips.GetTipsTranslations(c.locales, custom, c.ids, texts)) << c.locales[0];
    }
}

// The work goes language by language and not tip by tip: both tips already have their first text
// when the second language fails. German in the third place is no longer reached, although its
// texts exist.
TEST_F(TipTexts, JapaneseFailsAfterTheSlotsBefore)
{
    std::vector<CTipTexts::Translation> texts;
    ASSERT_EQ(E_ODT_RESOURCE_ERR, tips.GetTipsTranslations({1033, 1041, 1031, 1033}, custom, {2, 3}, texts));
    EXPECT_EQ("Choose a nutrition goal you can already do", texts[0][0]);
    EXPECT_EQ("Choose an exercise goal you can already do", texts[1][0]);
    EXPECT_FALSE(texts[0][1]);
    EXPECT_FALSE(texts[0][2]);
}

// A change needs both an id in the custom range and the custom kind; either one alone is refused
// before the store is asked.
TEST_F(TipTexts, ChangesOnlyToCustomTips)
{
    std::int32_t id = -1;
    EXPECT_EQ(E_ODT_INVALID_ARG, tips.AddTip(custom, std::nullopt, id));
    ASSERT_EQ(S_OK, tips.AddTip(custom, "Rest", id));
    EXPECT_EQ(100, id);
    EXPECT_EQ(E_ODT_INVALID_ARG, tips.UpdateTip(custom, 5, TIPMSGS_CUSTOM, "x"));
    EXPECT_EQ(E_ODT_INVALID_ARG, tips.UpdateTip(custom, 100, TIPMSGS_STD, "x"));
    EXPECT_EQ(E_ODT_INVALID_ARG, tips.UpdateTip(custom, 100, TIPMSGS_CUSTOM, std::nullopt));
    // 101 passes those checks, so this error comes from the store.
    EXPECT_EQ(E_ODT_RECORD_NOT_FOUND, tips.UpdateTip(custom, 101, TIPMSGS_CUSTOM, "x"));
    EXPECT_EQ(S_OK, tips.UpdateTip(custom, 100, TIPMSGS_CUSTOM, "Sleep"));
    EXPECT_EQ("Sleep", custom.tips[100]);
    EXPECT_EQ(E_ODT_INVALID_ARG, tips.DeleteTip(custom, 5));
    EXPECT_EQ(S_OK, tips.DeleteTip(custom, 100));
    EXPECT_TRUE(custom.tips.empty());
}

} // namespace
