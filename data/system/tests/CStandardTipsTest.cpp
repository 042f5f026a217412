// The standard tips and their texts in the module's own languages.
#include <gtest/gtest.h>

#include "tips/CStandardTips.h"

using namespace OrviaData;
using namespace VELORVIADATALib;

namespace {

// The identifiers run in step with the tips: tip n has string 268 + n, so tip 1 has 269 and tip 14
// has 282. Outside 1 to 14 there is no identifier, which also covers 100, where the custom tips
// begin.
TEST(StandardTips, StringIdentifiers)
{
    EXPECT_EQ(269u, CStandardTips::StringId(1));
    EXPECT_EQ(282u, CStandardTips::StringId(14));
    // Tests that the optional is empty, not that an identifier is zero.
    EXPECT_FALSE(CStandardTips::StringId(0));
    EXPECT_FALSE(CStandardTips::StringId(15));
    EXPECT_FALSE(CStandardTips::StringId(100));
}

struct TextCase {
    std::uint16_t language;
    std::int32_t tip;
    const char* text;
};

// Languages are Windows language identifiers, such as 0x409 for US English and 0x809 for British
// English. The texts are compared byte for byte as UTF-8, so this file has to stay in that
// encoding.
const TextCase c_textCases[] = {
    {0x409, 1, "Check your feet daily"},
    {0x409, 10, "See your diabetes educator regularly"},
    {0x409, 14, "Tell your dentist you have diabetes"},
    {0x809, 9, "See your doctor regularly"},
    {0x407, 1, "Kontrollieren Sie täglich Ihre Füße"},
    {0x407, 14, "Sagen Sie Ihrem Zahnarzt, dass Sie Diabetes haben"},
    {0x40C, 8, "Consultez votre dentiste tous les six mois"},
    {0xC0A, 13, "Tome la medicación según lo prescrito"},
};

class TipTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(TipTextTest, TextInThatLanguage)
{
    const TextCase& c = GetParam();
    std::string text;
    // The identifier is taken without a check, so a tip in the table must lie between 1 and 14.
    ASSERT_EQ(S_OK, CStandardTips::OwnText(c.language, *CStandardTips::StringId(c.tip), text));
    EXPECT_EQ(c.text, text);
}

// The language appears in decimal, so 0x409 with tip 1 is called Language1033Tip1. gtest refuses
// duplicate names, so a pair of language and tip may stand in the table only once.
INSTANTIATE_TEST_SUITE_P(Languages, TipTextTest, testing::ValuesIn(c_textCases), [](const auto& info) {
    return "Language" + std::to_string(info.param.language) + "Tip" + std::to_string(info.param.tip);
});

TEST(StandardTips, EveryLanguageHasEveryTip)
{
    // 8 languages with 14 tips each make 112 lookups; success alone is not enough, as an empty
    // text would also leave a tip blank.
    for (std::uint16_t language : {0x407, 0x409, 0x40C, 0x410, 0x413, 0x41D, 0x809, 0xC0A}) {
        for (std::int32_t tip = 1; tip <= 14; ++tip) {
            std::string text;
            EXPECT_EQ(S_OK, CStandardTips::OwnText(language, *CStandardTips::StringId(tip), text));
            EXPECT_FALSE(text.empty()) << language << " " << tip;
        }
    }
}

TEST(StandardTips, MissingLanguagesAndStrings)
{
    // A marker value: it must survive all four failures, which shows that the output is written
    // only on success.
    std::string text = "kept";
    EXPECT_EQ(E_ODT_RESOURCE_ERR, CStandardTips::OwnText(0x411, 269, text));    // Japanese is not carried
    EXPECT_EQ(E_ODT_RESOURCE_ERR, CStandardTips::OwnText(0x415, 269, text));    // nor Polish
    EXPECT_EQ(E_ODT_RESOURCE_ERR, CStandardTips::OwnText(0x409, 101, text));    // no such block
    // String resources are stored in blocks of 16. 268 and 269 share the block for 256 to 271, so
    // the block is found here but the entry in it is empty; 101 lies in the block for 96 to 111,
    // which is absent, hence the other error.
    EXPECT_EQ(E_ODT_LOAD_STRING_ERR, CStandardTips::OwnText(0x409, 268, text)); // block without that entry
    EXPECT_EQ("kept", text);
}

} // namespace
