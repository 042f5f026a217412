// Registration of the three classes and the type library, and the interface
// maps of the classes that can be created.
#include <vector>

#include "PatientServerFixture.h"
#include "VelOrviaData/VelOrviaData.h"
#include "platform/registry/RegKey.h"
#include "testing/ServerRegistrationChecks.h"

using namespace VELMETAPATIENTLib;
using platform::com::ComPtr;

namespace {

// Adds nothing of its own: it gives the plain tests and the two parameterized suites one base, so
// that they start from the state PatientServerFixture sets up.
class ServerRegistrationTest : public MetaPatient::testing::PatientServerFixture {};

struct ClassCase {
    const char* name;
    CLSID clsid;
    const char* progId;
};

// googletest finds this overload through the namespace of its argument and shows the name in a
// failure message; without it the struct would be printed as raw bytes.
void PrintTo(const ClassCase& c, std::ostream* os) { *os << c.name; }

// Read by two tests, the check of the registration and the check of its removal, so a class added
// here is covered both ways.
const ClassCase c_classes[] = {
    {"CoMetaPatient", CLSID_CoMetaPatient, "VelMetaPatient.CoMetaPatient"},
    {"CoMergeRules", CLSID_CoMergeRules, "VelMetaPatient.CoMergeRules"},
    {"CoAllPatients", CLSID_CoAllPatients, "VelMetaPatient.CoAllPatients"},
};

class ClassTest : public ServerRegistrationTest, public ::testing::WithParamInterface<ClassCase> {};

TEST_P(ClassTest, RegisteredUnderBothProgIds)
{
    const ClassCase& c = GetParam();
    beacon::testing::ExpectRegisteredClass(c.name, c.clsid, c.progId, LIBID_VELMETAPATIENTLib, ServerPath());
}

// The name becomes part of the test name, so it has to be unique in the table and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Classes, ClassTest, ::testing::ValuesIn(c_classes),
                         [](const auto& info) { return std::string(info.param.name); });

struct MapCase {
    const char* name;
    CLSID clsid;
    std::vector<IID> answered; // in map order; the first also answers IUnknown
    std::vector<IID> refused;
};

void PrintTo(const MapCase& c, std::ostream* os) { *os << c.name; }

// The refused lists hold interfaces of the sibling classes and of VELORVIADATALib. That library's
// ITimeBlocks and ITips share their names with two interfaces CoMetaPatient answers, so a mix-up
// of the two libraries' identifiers shows here.
const MapCase c_maps[] = {
    {"CoMetaPatient",
     CLSID_CoMetaPatient,
     {IMetaPatient::Iid,       ILocale::Iid,         IPatient::Iid,
      IPatientPhysicians::Iid, IPatientMeters::Iid,  IPatientInsulins::Iid,
      IPersonalGoals::Iid,     IPatientEvents::Iid,  IWorkdays::Iid,
      ITimeBlocks::Iid,        IRegimen::Iid,        IPump::Iid,
      IReminders::Iid,         ITips::Iid,           IMeterSetup::Iid,
      IDiaryData::Iid,         IParameterData::Iid,  IPumpData::Iid,
      IMeterData::Iid,         IReportData::Iid,     IImportData::Iid,
      IExportData::Iid,        IImportTransaction::Iid, IMetaPatientInit::Iid},
     {IAllPatients::Iid, VELORVIADATALib::IOrvDataInit::Iid, VELORVIADATALib::ITimeBlocks::Iid,
      VELORVIADATALib::ITips::Iid}},
    {"CoMergeRules", CLSID_CoMergeRules, {IMerge::Iid}, {IMetaPatient::Iid, IAllPatients::Iid, IDiaryData::Iid}},
    {"CoAllPatients",
     CLSID_CoAllPatients,
     {IAllPatients::Iid},
     {IMetaPatient::Iid, ILocale::Iid, IPatient::Iid, IMetaPatientInit::Iid}},
};

class MapTest : public ServerRegistrationTest, public ::testing::WithParamInterface<MapCase> {};

TEST_P(MapTest, AnswersExactlyItsInterfaceMap)
{
    beacon::testing::ExpectInterfaceMap(GetParam().clsid, GetParam().answered, GetParam().refused);
}

INSTANTIATE_TEST_SUITE_P(Classes, MapTest, ::testing::ValuesIn(c_maps),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServerRegistrationTest, MergeRulesRefuseMissingArguments)
{
    // The first call passes a count of 0 and a valid flag, the last a count of 1 and no flag;
    // E_POINTER is expected whichever of the two comes with the null arguments.
    ComPtr<IMerge> merge;
    ASSERT_EQ(merge.CreateInstance(CLSID_CoMergeRules), S_OK);
    std::int32_t flag = 0;
    EXPECT_EQ(merge->MergeParamDataRs(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, MERGE_UNKNOWN, &flag),
              E_POINTER);
    EXPECT_EQ(merge->MergeSinglePumpDataMeas(nullptr, nullptr, nullptr, MERGE_UNKNOWN, &flag, &flag), E_POINTER);
    EXPECT_EQ(merge->MergeDiaryDataRs(1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, MERGE_UNKNOWN, nullptr),
              E_POINTER);
}

TEST_F(ServerRegistrationTest, TypeLibraryKeys)
{
    beacon::testing::ExpectTypeLibraryKeys(LIBID_VELMETAPATIENTLib, "VelMetaPatient 1.0 Type Library", ServerPath());
}

TEST_F(ServerRegistrationTest, UnregisteringRemovesClassesAndTypeLibrary)
{
    auto unregisterServer = server.Function<DllUnregisterServerFn>("DllUnregisterServer");
    // Has to be an ASSERT: calling through a null function pointer would end the whole test
    // program.
    ASSERT_NE(unregisterServer, nullptr);
    ASSERT_EQ(unregisterServer(), S_OK);
    for (const ClassCase& c : c_classes) beacon::testing::ExpectUnregisteredClass(c.clsid, c.progId);
    // The parent key is shared with the other COM servers of the machine, so unregistering may
    // take away the entries below it but not the key itself.
    EXPECT_TRUE(platform::registry::RegKeyExists(HKEY_CLASSES_ROOT, "CLSID"));
    EXPECT_FALSE(platform::registry::RegKeyExists(HKEY_CLASSES_ROOT,
                                                  "TypeLib\\" + platform::com::GuidToString(LIBID_VELMETAPATIENTLib)));
}

TEST_F(ServerRegistrationTest, CreatedByProgId)
{
    CLSID clsid{};
    // The identifier is looked up in the registry instead of taken from CLSID_CoMetaPatient, so
    // the creation below also proves that the ProgID leads to a class that can be created.
    ASSERT_EQ(platform::com::ClsidFromProgId("VelMetaPatient.CoMetaPatient", clsid), S_OK);
    ComPtr<IMetaPatient> patient;
    EXPECT_EQ(patient.CreateInstance(clsid), S_OK);
}

} // namespace
