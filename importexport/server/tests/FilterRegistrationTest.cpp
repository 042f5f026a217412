// Registration of the two filters, their categories and the type library,
// finding the filters by category, and what unregistering removes.
#include <string>
#include <vector>

#include "FilterServerFixture.h"
#include "platform/com/Categories.h"
#include "platform/registry/RegKey.h"
#include "testing/ServerRegistrationChecks.h"

using namespace VELIMPORTEXPORTLib;
using platform::com::ComPtr;
using platform::com::GuidToString;
using platform::registry::RegGetString;
using platform::registry::RegKeyExists;

namespace {

// Checks what registering and unregistering the VelImportExport server does to the registry. The
// fixture's SetUp has already loaded and registered the server in the test's own registry, so each
// test starts from a registered state and changes it only when it calls a server entry point
// itself. The expected values come from c_classes, which drives the parameterized ClassTest and is
// looped over again in the unregister and ProgID tests. ClassesOf looks from the other side,
// asking the category manager which classes it finds.
class FilterRegistrationTest : public ImportExport::testing::FilterServerFixture {
protected:
    // The classes the standard category manager finds for one category, in its order.
    static std::vector<CLSID> ClassesOf(REFCATID catid)
    {
        ComPtr<ICatInformation> info;
        EXPECT_EQ(CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_INPROC_SERVER, ICatInformation::Iid,
                                   info.ReleaseAndGetVoidAddress()),
                  S_OK);
        std::vector<CLSID> found;
        // EXPECT_EQ records a failure but does not leave the function, so a missing category
        // manager has to be caught here before info is used.
        if (!info) return found;
        ComPtr<IEnumCLSID> classes;
        // The count of -1 for required categories tells the category manager to ignore what a
        // class requires; 0 would keep only classes that require nothing.
        EXPECT_EQ(
            info->EnumClassesOfCategories(1, &catid, static_cast<ULONG>(-1), nullptr, classes.ReleaseAndGetAddressOf()),
            S_OK);
        // Asking for one class at a time lets the fetched count be null, and a result other than
        // S_OK, such as S_FALSE at the end, stops the loop.
        CLSID clsid{};
        while (classes && classes->Next(1, &clsid, nullptr) == S_OK) found.push_back(clsid);
        return found;
    }
};

struct ClassCase {
    const char* name;
    CLSID clsid;
    const char* progId;
    std::vector<CATID> categories;
};

void PrintTo(const ClassCase& c, std::ostream* os) { *os << c.name; }

const ClassCase c_classes[] = {
    {"CoCSVFile", CLSID_CoCSVFile, "VelImportExport.CoCSVFile", {CATID_DataExport}},
    {"CoKJFFile", CLSID_CoKJFFile, "VelImportExport.CoKJFFile", {CATID_DataExport, CATID_DataImport}},
};

std::string CategoryDescription(REFCATID catid)
{
    // Every category but CATID_DataImport gets the export text, so a third category would need a
    // branch of its own.
    return catid == CATID_DataImport ? "Imports Beacon Data" : "Exports Beacon Data";
}

class ClassTest : public FilterRegistrationTest, public ::testing::WithParamInterface<ClassCase> {};

TEST_P(ClassTest, RegisteredUnderBothProgIds)
{
    const ClassCase& c = GetParam();
    beacon::testing::ExpectRegisteredClass(c.name, c.clsid, c.progId, LIBID_VELIMPORTEXPORTLib, ServerPath());
    EXPECT_TRUE(RegKeyExists(HKEY_CLASSES_ROOT, "CLSID\\" + GuidToString(c.clsid) + "\\Programmable"));
    std::string curVer;
    EXPECT_EQ(RegGetString(HKEY_CLASSES_ROOT, std::string(c.progId) + "\\CurVer", "", curVer), ERROR_SUCCESS);
    EXPECT_EQ(curVer, std::string(c.progId) + ".1");
}

TEST_P(ClassTest, ListsExactlyItsCategoriesWithTheirDescriptions)
{
    const ClassCase& c = GetParam();
    const std::string key = "CLSID\\" + GuidToString(c.clsid) + "\\Implemented Categories";
    platform::registry::RegKey implemented;
    ASSERT_EQ(implemented.Open(HKEY_CLASSES_ROOT, key), ERROR_SUCCESS);
    std::vector<std::string> names;
    ASSERT_EQ(implemented.SubKeyNames(names), ERROR_SUCCESS);
    // The equal count together with the lookup of each expected category below rules out an extra
    // one: a third subkey under CoKJFFile would fail here.
    EXPECT_EQ(names.size(), c.categories.size());
    for (const CATID& catid : c.categories) {
        std::string description;
        EXPECT_EQ(RegGetString(HKEY_CLASSES_ROOT, key + "\\" + GuidToString(catid), "", description), ERROR_SUCCESS);
        EXPECT_EQ(description, CategoryDescription(catid));
    }
}

INSTANTIATE_TEST_SUITE_P(Classes, ClassTest, ::testing::ValuesIn(c_classes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FilterRegistrationTest, CategoriesCarryTheirDescriptionsUnderLocale409)
{
    for (const CATID& catid : {CATID_DataExport, CATID_DataImport}) {
        std::string description;
        // 409 is the value name: the locale identifier of US English in hexadecimal, without
        // leading zeros.
        EXPECT_EQ(RegGetString(HKEY_CLASSES_ROOT, "Component Categories\\" + GuidToString(catid), "409", description),
                  ERROR_SUCCESS);
        EXPECT_EQ(description, CategoryDescription(catid));
    }
}

TEST_F(FilterRegistrationTest, ExportCategoryFindsBothFiltersImportCategoryOnlyTheExchangeFile)
{
    // Vectors compare element by element, so the order the manager returns is part of the
    // expectation.
    EXPECT_EQ(ClassesOf(CATID_DataExport), (std::vector<CLSID>{CLSID_CoCSVFile, CLSID_CoKJFFile}));
    EXPECT_EQ(ClassesOf(CATID_DataImport), (std::vector<CLSID>{CLSID_CoKJFFile}));
}

TEST_F(FilterRegistrationTest, TypeLibraryKeys)
{
    beacon::testing::ExpectTypeLibraryKeys(LIBID_VELIMPORTEXPORTLib, "VelImportExport 1.0 Type Library", ServerPath());
}

TEST_F(FilterRegistrationTest, RegisteringAgainKeepsOneEntryPerCategory)
{
    auto registerServer = server.Function<DllRegisterServerFn>("DllRegisterServer");
    ASSERT_EQ(registerServer(), S_OK);
    // SetUp registered once already; an entry listed twice would show up as a third class here.
    EXPECT_EQ(ClassesOf(CATID_DataExport), (std::vector<CLSID>{CLSID_CoCSVFile, CLSID_CoKJFFile}));
    EXPECT_EQ(ClassesOf(CATID_DataImport), (std::vector<CLSID>{CLSID_CoKJFFile}));
}

TEST_F(FilterRegistrationTest, UnregisteringRemovesClassesCategoriesAndTypeLibrary)
{
    auto unregisterServer = server.Function<DllUnregisterServerFn>("DllUnregisterServer");
    ASSERT_NE(unregisterServer, nullptr);
    ASSERT_EQ(unregisterServer(), S_OK);
    for (const ClassCase& c : c_classes) beacon::testing::ExpectUnregisteredClass(c.clsid, c.progId);
    // Only the server's own keys may go: the parent CLSID key has to survive.
    EXPECT_TRUE(RegKeyExists(HKEY_CLASSES_ROOT, "CLSID"));
    EXPECT_FALSE(RegKeyExists(HKEY_CLASSES_ROOT, "TypeLib\\" + GuidToString(LIBID_VELIMPORTEXPORTLib)));
    for (const CATID& catid : {CATID_DataExport, CATID_DataImport})
        EXPECT_FALSE(RegKeyExists(HKEY_CLASSES_ROOT, "Component Categories\\" + GuidToString(catid)));
    // ClassesOf also expects S_OK from the enumeration, so a category that is gone must give an
    // empty list and not an error.
    EXPECT_TRUE(ClassesOf(CATID_DataExport).empty());
    EXPECT_TRUE(ClassesOf(CATID_DataImport).empty());
}

TEST_F(FilterRegistrationTest, CreatedByProgId)
{
    for (const ClassCase& c : c_classes) {
        CLSID clsid{};
        ASSERT_EQ(platform::com::ClsidFromProgId(c.progId, clsid), S_OK);
        ComPtr<ILocale> filter;
        EXPECT_EQ(filter.CreateInstance(clsid), S_OK) << c.name;
    }
}

} // namespace
