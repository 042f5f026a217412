// Registration of the three classes and the type library, and the interface
// map of each class.
#include "OrviaServerFixture.h"
#include "testing/ServerRegistrationChecks.h"

#include <vector>

using namespace VELORVIADATALib;
using platform::com::ComPtr;

namespace {

// Checks what registering the server puts in the registry and which interfaces its classes answer.
// The rows of c_classes drive this: two parameterized tests run once per class, and the
// unregistering test walks the same rows to see them gone. The registry and interface checks
// themselves are shared helpers, which get the identifiers from the rows and the path of the
// server under test.
class ServerRegistrationTest : public OrviaData::testing::OrviaServerFixture {};

struct ClassCase {
    const char* name;
    CLSID clsid;
    const char* progId;
    std::vector<IID> answered; // in map order; the first also answers IUnknown
    // Interfaces that a sibling class answers, such as IUnits for CoOrviaData, so that a map entry
    // put in the wrong class is noticed.
    std::vector<IID> refused;
};

// GoogleTest finds this by argument-dependent lookup and prints the class name in failures instead
// of the raw bytes of the structure.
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

// Adds the parameter to the registration fixture, while the tests on the base fixture still run
// just once.
class ClassTest : public ServerRegistrationTest, public ::testing::WithParamInterface<ClassCase> {};

TEST_P(ClassTest, RegisteredUnderBothProgIds)
{
    const ClassCase& c = GetParam();
    beacon::testing::ExpectRegisteredClass(c.name, c.clsid, c.progId, LIBID_VELORVIADATALib, ServerPath());
}

TEST_P(ClassTest, AnswersExactlyItsInterfaceMap)
{
    beacon::testing::ExpectInterfaceMap(GetParam().clsid, GetParam().answered, GetParam().refused);
}

INSTANTIATE_TEST_SUITE_P(Classes, ClassTest, ::testing::ValuesIn(c_classes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServerRegistrationTest, TypeLibraryKeys)
{
    beacon::testing::ExpectTypeLibraryKeys(LIBID_VELORVIADATALib, "VelOrviaData 1.0 Type Library", ServerPath());
}

TEST_F(ServerRegistrationTest, UnregisteringRemovesClassesAndKeepsTheClsidKey)
{
    auto unregisterServer = server.Function<DllUnregisterServerFn>("DllUnregisterServer");
    // Stops here if the export is missing, since the next line calls through the pointer.
    ASSERT_NE(unregisterServer, nullptr);
    ASSERT_EQ(unregisterServer(), S_OK);
    for (const ClassCase& c : c_classes) beacon::testing::ExpectUnregisteredClass(c.clsid, c.progId);
    // The CLSID key is shared by every registered COM class on the machine, so only this server's
    // own entries may go; its type library key is checked next.
    EXPECT_TRUE(platform::registry::RegKeyExists(HKEY_CLASSES_ROOT, "CLSID"));
    EXPECT_FALSE(platform::registry::RegKeyExists(HKEY_CLASSES_ROOT,
                                                  "TypeLib\\" + platform::com::GuidToString(LIBID_VELORVIADATALib)));
}

} // namespace
