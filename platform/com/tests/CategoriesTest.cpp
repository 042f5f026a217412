/*
 * Registers two component categories and two classes through the category manager, then reads them
 * back by class, by category and by locale. The fixture redoes this setup for each test, so the
 * tests can unregister things without affecting one another. Writes go through ICatRegister and
 * reads through ICatInformation, two interfaces of one manager object. The free helper functions
 * are checked against the same registry state.
 */
#include "platform/com/Categories.h"

#include "platform/com/Activation.h"
#include "platform/registry/RegKey.h"
#include "testing/TempRegistry.h"

#include <gtest/gtest.h>

using namespace platform::com;

namespace {

constexpr CATID kExport = "{1089EA40-29B7-11D4-867A-00E029212621}"_guid;
constexpr CATID kImport = "{1089EA41-29B7-11D4-867A-00E029212621}"_guid;
constexpr CLSID kCsv = "{AAAA0001-0000-0000-0000-000000000001}"_guid;
constexpr CLSID kKjf = "{AAAA0002-0000-0000-0000-000000000002}"_guid;
constexpr CLSID kOther = "{AAAA0003-0000-0000-0000-000000000003}"_guid;

class CategoriesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_INPROC_SERVER, ICatRegister::Iid,
                                   reg.ReleaseAndGetVoidAddress()),
                  S_OK);
        info = reg.As<ICatInformation>();
        ASSERT_TRUE(info);
        // The empty initializer zero-fills each description, so the characters copied in below
        // stay zero-terminated without a terminator being copied.
        CATEGORYINFO categories[] = {{kExport, 0x409, {}}, {kImport, 0x409, {}}};
        std::u16string exportText = u"Exports Beacon Data", importText = u"Imports Beacon Data";
        std::copy(exportText.begin(), exportText.end(), categories[0].szDescription);
        std::copy(importText.begin(), importText.end(), categories[1].szDescription);
        ASSERT_EQ(reg->RegisterCategories(2, categories), S_OK);
        CATID both[] = {kExport, kImport};
        ASSERT_EQ(reg->RegisterClassImplCategories(kKjf, 2, both), S_OK);
        // The count of 1 takes just the first element of the array, so kCsv exports but does not
        // import.
        ASSERT_EQ(reg->RegisterClassImplCategories(kCsv, 1, both), S_OK);
        // kOther gets a class key but no category, so a lookup that merely lists class keys would
        // wrongly find it.
        ASSERT_EQ(platform::registry::RegPutString(HKEY_CLASSES_ROOT, "CLSID\\" + GuidToString(kOther), "", "x"), 0);
    }
    std::vector<CLSID> Enumerate(ULONG implementedCount, const CATID* implemented)
    {
        ComPtr<IEnumCLSID> e;
        // A required count of -1 means that required categories do not restrict the result; 0
        // would have a different meaning.
        EXPECT_EQ(info->EnumClassesOfCategories(implementedCount, implemented, static_cast<ULONG>(-1), nullptr,
                                                e.ReleaseAndGetAddressOf()),
                  S_OK);
        std::vector<CLSID> found;
        CLSID clsid{};
        while (e && e->Next(1, &clsid, nullptr) == S_OK) found.push_back(clsid);
        return found;
    }
    // Declared before the interface pointers so that it is destroyed after them.
    beacon::testing::TempRegistry registry;
    ComPtr<ICatRegister> reg;
    ComPtr<ICatInformation> info;
};

} // namespace

TEST_F(CategoriesTest, EnumeratesTheClassesOfACategory)
{
    EXPECT_EQ(Enumerate(1, &kImport), (std::vector<CLSID>{kKjf}));
    // kCsv is expected first although kKjf was registered first, so the comparison relies on the
    // enumeration's order.
    EXPECT_EQ(Enumerate(1, &kExport), (std::vector<CLSID>{kCsv, kKjf}));
    CATID both[] = {kExport, kImport};
    EXPECT_EQ(Enumerate(2, both), (std::vector<CLSID>{kKjf}));
    EXPECT_EQ(info->IsClassOfCategories(kOther, 1, &kExport, static_cast<ULONG>(-1), nullptr), S_FALSE);
    std::vector<CLSID> classes;
    EXPECT_EQ(ClassesOfCategory(kExport, classes), S_OK);
    EXPECT_EQ(classes, (std::vector<CLSID>{kCsv, kKjf}));
}

TEST_F(CategoriesTest, DescriptionsByLocale)
{
    OLECHAR* text = nullptr;
    ASSERT_EQ(info->GetCategoryDesc(kExport, 0x409, &text), S_OK);
    EXPECT_EQ(std::u16string(text), u"Exports Beacon Data");
    CoTaskMemFree(text);
    ASSERT_EQ(info->GetCategoryDesc(kExport, 0x407, &text), S_OK); // another locale falls back
    CoTaskMemFree(text);
    EXPECT_EQ(info->GetCategoryDesc(kCsv, 0x409, &text), CAT_E_CATIDNOEXIST);
    ComPtr<IEnumCATEGORYINFO> all;
    ASSERT_EQ(info->EnumCategories(0x409, all.ReleaseAndGetAddressOf()), S_OK);
    CATEGORYINFO got[3]{};
    ULONG fetched = 0;
    // Asking for three when two are registered gives S_FALSE, yet the two entries are still
    // delivered and counted.
    EXPECT_EQ(all->Next(3, got, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 2u);
}

TEST_F(CategoriesTest, UnregisteringRemovesTheClassFromTheCategory)
{
    ASSERT_EQ(reg->UnRegisterClassImplCategories(kKjf, 1, const_cast<CATID*>(&kImport)), S_OK);
    EXPECT_TRUE(Enumerate(1, &kImport).empty());
    // kExport was the only category of kCsv, so the emptied "Implemented Categories" key must go
    // as well.
    ASSERT_EQ(UnregisterClassImplCategories(kCsv, {kExport}), S_OK);
    EXPECT_FALSE(platform::registry::RegKeyExists(HKEY_CLASSES_ROOT,
                                                  "CLSID\\" + GuidToString(kCsv) + "\\Implemented Categories"));
    ComPtr<IEnumCATID> of;
    ASSERT_EQ(info->EnumImplCategoriesOfClass(kKjf, of.ReleaseAndGetAddressOf()), S_OK);
    CATID catid{};
    EXPECT_EQ(of->Next(1, &catid, nullptr), S_OK);
    // Only kImport was taken from kKjf, so its other category has to survive.
    EXPECT_EQ(catid, kExport);
    EXPECT_EQ(of->Next(1, &catid, nullptr), S_FALSE);
}
