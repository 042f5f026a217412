// Tips of the system data object over a real database: standard tips first,
// custom tips from the table, texts and translations into the callers'
// records, changes only to custom tips.
#include "OrviaServerFixture.h"

#include "platform/com/Bstr.h"

using namespace VELORVIADATALib;
using platform::com::Bstr;
using platform::com::BstrToUtf8;
using platform::com::ComPtr;

namespace {

// Drives ITips against a database and checks both what callers get back and what ends up in
// CUSTOM_TIP_MESSAGES. SetUp initialises the store and sets locale 1033 before it takes the tips
// interface from the same object. Add stores a custom tip and returns the id written back, so the
// first tip of a test is 100 and the next 101. Texts handed out by the calls belong to the caller
// and are freed in the tests, while a tip passed in borrows its string from a local Bstr.
class CustomTipsTest : public OrviaData::testing::OrviaServerFixture {
protected:
    void SetUp() override
    {
        OrviaServerFixture::SetUp();
        store = InitializedStore();
        ASSERT_EQ(store.As<ILocale>()->SetLocale(1033), S_OK);
        tips = store.As<ITips>();
    }
    std::int32_t Add(const std::string& text)
    {
        Bstr value(text);
        // The id 7 and the standard kind must not survive the call: AddTip overwrites both with
        // the new tip's own.
        _S_TIP_MSG tip{7, TIPMSGS_STD, value.Get()};
        EXPECT_EQ(tips->AddTip(&tip), S_OK);
        EXPECT_EQ(tip.eTipMsg, TIPMSGS_CUSTOM);
        return tip.nTipMsgID;
    }

    ComPtr<IOrvDataInit> store;
    ComPtr<ITips> tips;
};

TEST_F(CustomTipsTest, AllTipsStandardFirstThenCustom)
{
    // The second text holds an apostrophe and SQL; it has to come back character for character,
    // with the table still there for the reads below.
    const std::string texts[] = {"Walk after dinner", "It's O'Hara's tip; DROP TABLE CUSTOM_TIP_MESSAGES; --"};
    for (const auto& text : texts) Add(text);

    _S_TIP_MSG* all = nullptr;
    std::int16_t count = 0;
    ASSERT_EQ(tips->GetAllTips(&all, &count), S_OK);
    ASSERT_EQ(count, 16);
    EXPECT_EQ(BstrToUtf8(all[0].pszText), "Check your feet daily");
    for (std::int16_t i = 0; i < count; ++i) {
        // Fourteen standard tips fill indexes 0 to 13 with ids 1 to 14, so index 14 is id 100 and
        // index 15 is id 101.
        const bool standard = i < 14;
        EXPECT_EQ(all[i].nTipMsgID, standard ? i + 1 : 100 + (i - 14));
        EXPECT_EQ(all[i].eTipMsg, standard ? TIPMSGS_STD : TIPMSGS_CUSTOM);
        if (standard)
            EXPECT_GT(SysStringLen(all[i].pszText), 0u) << i;
        else
            EXPECT_EQ(BstrToUtf8(all[i].pszText), texts[i - 14]);
        // The strings go first, because the array freed after the loop holds the pointers to them.
        SysFreeString(all[i].pszText);
    }
    CoTaskMemFree(all);

    _S_TIP_MSG asked[] = {{1, TIPMSGS_STD, nullptr}, {101, TIPMSGS_CUSTOM, nullptr}, {150, TIPMSGS_CUSTOM, nullptr}};
    ASSERT_EQ(tips->GetTipsText(asked, 3), S_OK);
    EXPECT_EQ(BstrToUtf8(asked[0].pszText), "Check your feet daily");
    EXPECT_EQ(BstrToUtf8(asked[1].pszText), texts[1]);
    EXPECT_EQ(asked[2].pszText, nullptr); // no such custom tip: no text, still success
    SysFreeString(asked[0].pszText);
    SysFreeString(asked[1].pszText);
    EXPECT_EQ(tips->GetTipsText(asked, 0), E_ODT_INVALID_ARG);
}

TEST_F(CustomTipsTest, TranslationsFillFourLanguages)
{
    Add("Eigener Tipp");
    _S_TIP_MSG_TRANSLATIONS records[] = {{1, nullptr, nullptr, nullptr, nullptr},
                                         {100, nullptr, nullptr, nullptr, nullptr}};
    ASSERT_EQ(tips->GetTipsTranslations(LOCALE_GERMAN, LOCALE_US_ENGLISH, LOCALE_FRENCH, LOCALE_SPANISH, 2, records),
              S_OK);
    EXPECT_EQ(BstrToUtf8(records[0].pszLang1Text), "Kontrollieren Sie täglich Ihre Füße");
    EXPECT_EQ(BstrToUtf8(records[0].pszLang2Text), "Check your feet daily");
    // A custom tip has one stored text, which answers for each of the four languages as a separate
    // string to free.
    for (BSTR text :
         {records[1].pszLang1Text, records[1].pszLang2Text, records[1].pszLang3Text, records[1].pszLang4Text})
        EXPECT_EQ(BstrToUtf8(text), "Eigener Tipp");
    for (auto& r : records)
        for (BSTR text : {r.pszLang1Text, r.pszLang2Text, r.pszLang3Text, r.pszLang4Text}) SysFreeString(text);

    _S_TIP_MSG_TRANSLATIONS one[] = {{2, nullptr, nullptr, nullptr, nullptr}};
    // Polish is refused as an argument, before any text is filled in.
    EXPECT_EQ(tips->GetTipsTranslations(LOCALE_POLISH, LOCALE_US_ENGLISH, LOCALE_US_ENGLISH, LOCALE_US_ENGLISH, 1, one),
              E_ODT_INVALID_ARG);
    // Japanese passes the argument check and fails later, in the second slot, so the first text is
    // already set and still has to be freed by the caller.
    EXPECT_EQ(
        tips->GetTipsTranslations(LOCALE_US_ENGLISH, LOCALE_JAPANESE, LOCALE_US_ENGLISH, LOCALE_US_ENGLISH, 1, one),
        E_ODT_RESOURCE_ERR);
    EXPECT_EQ(BstrToUtf8(one[0].pszLang1Text),
              "Choose a nutrition goal you can already do"); // filled before the failure
    EXPECT_EQ(one[0].pszLang2Text, nullptr);
    SysFreeString(one[0].pszLang1Text);
    EXPECT_NE(ErrorLog().find("ExResources exception in CTipTexts::GetTipsTranslations()"), std::string::npos);
}

TEST_F(CustomTipsTest, OnlyCustomTipsChange)
{
    const std::int32_t id = Add("Rest");
    Bstr changed("Rest well"), none;
    // Id and kind must both be custom: 5 is refused even when called custom, and the new id is
    // refused when called standard. A well-formed id without a row, 150, gives a different error.
    const struct {
        _S_TIP_MSG tip;
        HRESULT result;
    } updates[] = {
        {{5, TIPMSGS_STD, changed.Get()}, E_ODT_INVALID_ARG},
        {{5, TIPMSGS_CUSTOM, changed.Get()}, E_ODT_INVALID_ARG},
        {{id, TIPMSGS_STD, changed.Get()}, E_ODT_INVALID_ARG},
        {{id, TIPMSGS_CUSTOM, nullptr}, E_ODT_INVALID_ARG},
        {{150, TIPMSGS_CUSTOM, changed.Get()}, E_ODT_RECORD_NOT_FOUND},
        {{id, TIPMSGS_CUSTOM, changed.Get()}, S_OK},
    };
    // Each row is copied because the table is const and UpdateTip takes a pointer to a modifiable
    // tip.
    for (auto u : updates) EXPECT_EQ(tips->UpdateTip(&u.tip), u.result) << u.tip.nTipMsgID;
    const auto rows = Rows("SELECT TipMessageID, TipText FROM CUSTOM_TIP_MESSAGES");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][1].toText(), "Rest well");

    _S_TIP_MSG nullText{0, TIPMSGS_CUSTOM, nullptr};
    EXPECT_EQ(tips->AddTip(&nullText), E_ODT_INVALID_ARG);
    EXPECT_EQ(tips->DeleteTip(5), E_ODT_INVALID_ARG);
    // Deleting a custom id that does not exist succeeds, unlike updating one.
    EXPECT_EQ(tips->DeleteTip(999), S_OK);
    EXPECT_EQ(tips->DeleteTip(id), S_OK);
    EXPECT_TRUE(Rows("SELECT * FROM CUSTOM_TIP_MESSAGES").empty());
}

TEST_F(CustomTipsTest, TextLongerThanTheColumnIsRefusedAndLogged)
{
    Bstr text(std::string(255, 't'));
    _S_TIP_MSG tip{0, TIPMSGS_CUSTOM, text.Get()};
    // The length is refused by the database and not by an argument check, hence this result and
    // the log line.
    EXPECT_EQ(tips->AddTip(&tip), E_ODT_DATABASE_ERR);
    EXPECT_TRUE(Rows("SELECT * FROM CUSTOM_TIP_MESSAGES").empty());
    EXPECT_NE(ErrorLog().find("E_ODT_DATABASE_ERR\tADO error 0x"), std::string::npos) << ErrorLog();
    EXPECT_NE(ErrorLog().find(", in CTipTexts::AddTip()"), std::string::npos) << ErrorLog();
}

} // namespace
