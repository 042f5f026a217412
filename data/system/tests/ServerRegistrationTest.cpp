// Registration of the three classes and the type library, and the interface
// map of each class.
#include "OrviaServerFixture.h"

#include <vector>

using namespace VELORVIADATALib;
using platform::com::ComPtr;

namespace {

class ServerRegistrationTest : public OrviaData::testing::OrviaServerFixture {};

struct ClassCase {
    const char* name;
    CLSID clsid;
    const char* progId;
    std::vector<IID> answered; // in map order; the first also answers IUnknown
    std::vector<IID> refused;
};

void PrintTo(const ClassCase& c, std::ostream* os) { *os << c.name; }

const ClassCase c_classes[] = {
    {"CoOrviaData",
     CLSID_CoOrviaData,
     "VelOrviaData.CoOrviaData",
     {ILocale::Iid, IDateTimeRange::Iid, ISysConfig::Iid, IPhysicians::Iid, IEvents::Iid, IInsulins::Iid, IReports::Iid,
      IMyOrvia::Iid, ITips::Iid, ITimeBlocks::Iid, IOrvDataInit::Iid},
     {IMeasCategories::Iid, IUnits::Iid, IUnitConv::Iid, IPresentation::Iid, IBackup::Iid, IBkupRstorInit::Iid}},
    {"CoMeasurement",
     CLSID_CoMeasurement,
     "VelOrviaData.CoMeasurement",
     {IMeasCategories::Iid, IUnits::Iid, IUnitConv::Iid, IPresentation::Iid, ILocale::Iid},
     {IOrvDataInit::Iid, ITips::Iid, IEvents::Iid, IRestore::Iid}},
    {"CoBackupRestore",
     CLSID_CoBackupRestore,
     "VelOrviaData.CoBackupRestore",
     {IBackup::Iid, IRestore::Iid, ILocale::Iid, IBkupRstorInit::Iid},
     {IOrvDataInit::Iid, IUnits::Iid, ISysConfig::Iid}},
};

class ClassTest : public ServerRegistrationTest, public ::testing::WithParamInterface<ClassCase> {};

TEST_P(ClassTest, RegisteredUnderBothProgIds)
{
    const ClassCase& c = GetParam();
    CLSID clsid{};
    ASSERT_EQ(platform::com::ClsidFromProgId(c.progId, clsid), S_OK);
    EXPECT_EQ(clsid, c.clsid);
    ASSERT_EQ(platform::com::ClsidFromProgId(std::string(c.progId) + ".1", clsid), S_OK);
    EXPECT_EQ(clsid, c.clsid);

    const std::string key = "CLSID\\" + platform::com::GuidToString(c.clsid);
    std::string value;
    EXPECT_EQ(platform::registry::RegGetString(HKEY_CLASSES_ROOT, key, "", value), ERROR_SUCCESS);
    EXPECT_EQ(value, std::string(c.name) + " Class");
    EXPECT_EQ(platform::registry::RegGetString(HKEY_CLASSES_ROOT, key + "\\InprocServer32", "ThreadingModel", value),
              ERROR_SUCCESS);
    EXPECT_EQ(value, "Apartment");
    EXPECT_EQ(platform::registry::RegGetString(HKEY_CLASSES_ROOT, key + "\\InprocServer32", "", value), ERROR_SUCCESS);
    EXPECT_EQ(std::filesystem::canonical(value), std::filesystem::canonical(ServerPath()));
    EXPECT_EQ(platform::registry::RegGetString(HKEY_CLASSES_ROOT, key + "\\TypeLib", "", value), ERROR_SUCCESS);
    EXPECT_EQ(value, platform::com::GuidToString(LIBID_VELORVIADATALib));
    EXPECT_EQ(platform::registry::RegGetString(HKEY_CLASSES_ROOT, key + "\\VersionIndependentProgID", "", value),
              ERROR_SUCCESS);
    EXPECT_EQ(value, c.progId);
}

TEST_P(ClassTest, AnswersExactlyItsInterfaceMap)
{
    const ClassCase& c = GetParam();
    ComPtr<IUnknown> object;
    ASSERT_EQ(object.CreateInstance(c.clsid), S_OK);
    for (const IID& iid : c.answered) {
        void* itf = nullptr;
        EXPECT_EQ(object->QueryInterface(iid, &itf), S_OK) << platform::com::GuidToString(iid);
        if (itf) static_cast<IUnknown*>(itf)->Release();
    }
    for (const IID& iid : c.refused) {
        void* itf = reinterpret_cast<void*>(1);
        EXPECT_EQ(object->QueryInterface(iid, &itf), E_NOINTERFACE) << platform::com::GuidToString(iid);
        EXPECT_EQ(itf, nullptr);
    }
    // IUnknown is the first interface of the map.
    void* first = nullptr;
    ASSERT_EQ(object->QueryInterface(c.answered.front(), &first), S_OK);
    EXPECT_EQ(static_cast<void*>(object.Get()), first);
    static_cast<IUnknown*>(first)->Release();
}

INSTANTIATE_TEST_SUITE_P(Classes, ClassTest, ::testing::ValuesIn(c_classes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServerRegistrationTest, TypeLibraryKeys)
{
    const std::string key = "TypeLib\\" + platform::com::GuidToString(LIBID_VELORVIADATALib) + "\\1.0";
    std::string value;
    ASSERT_EQ(platform::registry::RegGetString(HKEY_CLASSES_ROOT, key, "", value), ERROR_SUCCESS);
    EXPECT_EQ(value, "VelOrviaData 1.0 Type Library");
    ASSERT_EQ(platform::registry::RegGetString(HKEY_CLASSES_ROOT, key + "\\0\\win32", "", value), ERROR_SUCCESS);
    EXPECT_EQ(std::filesystem::canonical(value), std::filesystem::canonical(ServerPath()));
}

TEST_F(ServerRegistrationTest, UnregisteringRemovesClassesAndKeepsTheClsidKey)
{
    auto unregisterServer = server.Function<DllUnregisterServerFn>("DllUnregisterServer");
    ASSERT_NE(unregisterServer, nullptr);
    ASSERT_EQ(unregisterServer(), S_OK);
    for (const ClassCase& c : c_classes) {
        CLSID clsid{};
        EXPECT_EQ(platform::com::ClsidFromProgId(c.progId, clsid), CO_E_CLASSSTRING);
        EXPECT_FALSE(
            platform::registry::RegKeyExists(HKEY_CLASSES_ROOT, "CLSID\\" + platform::com::GuidToString(c.clsid)));
        ComPtr<IUnknown> object;
        EXPECT_EQ(object.CreateInstance(c.clsid), REGDB_E_CLASSNOTREG);
    }
    EXPECT_TRUE(platform::registry::RegKeyExists(HKEY_CLASSES_ROOT, "CLSID"));
    EXPECT_FALSE(platform::registry::RegKeyExists(HKEY_CLASSES_ROOT,
                                                  "TypeLib\\" + platform::com::GuidToString(LIBID_VELORVIADATALib)));
}

} // namespace
