// Registration of the three classes and the type library, and the interface
// maps of the classes that can be created.
#include <filesystem>
#include <vector>

#include "PatientServerFixture.h"
#include "VelOrviaData/VelOrviaData.h"
#include "platform/registry/RegKey.h"

using namespace VELMETAPATIENTLib;
using platform::com::ComPtr;

namespace {

class ServerRegistrationTest : public MetaPatient::testing::PatientServerFixture {};

struct ClassCase {
    const char* name;
    CLSID clsid;
    const char* progId;
};

void PrintTo(const ClassCase& c, std::ostream* os) { *os << c.name; }

const ClassCase c_classes[] = {
    {"CoMetaPatient", CLSID_CoMetaPatient, "VelMetaPatient.CoMetaPatient"},
    {"CoMergeRules", CLSID_CoMergeRules, "VelMetaPatient.CoMergeRules"},
    {"CoAllPatients", CLSID_CoAllPatients, "VelMetaPatient.CoAllPatients"},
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
    EXPECT_EQ(value, platform::com::GuidToString(LIBID_VELMETAPATIENTLib));
    EXPECT_EQ(platform::registry::RegGetString(HKEY_CLASSES_ROOT, key + "\\VersionIndependentProgID", "", value),
              ERROR_SUCCESS);
    EXPECT_EQ(value, c.progId);
}

INSTANTIATE_TEST_SUITE_P(Classes, ClassTest, ::testing::ValuesIn(c_classes),
                         [](const auto& info) { return std::string(info.param.name); });

struct MapCase {
    const char* name;
    CLSID clsid;
    std::vector<IID> answered; // in map order; the first also answers IUnknown
    std::vector<IID> refused;
};

void PrintTo(const MapCase& c, std::ostream* os) { *os << c.name; }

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
      IExportData::Iid,        IMetaPatientInit::Iid},
     {IAllPatients::Iid, VELORVIADATALib::IOrvDataInit::Iid, VELORVIADATALib::ITimeBlocks::Iid,
      VELORVIADATALib::ITips::Iid}},
    {"CoAllPatients",
     CLSID_CoAllPatients,
     {IAllPatients::Iid},
     {IMetaPatient::Iid, ILocale::Iid, IPatient::Iid, IMetaPatientInit::Iid}},
};

class MapTest : public ServerRegistrationTest, public ::testing::WithParamInterface<MapCase> {};

TEST_P(MapTest, AnswersExactlyItsInterfaceMap)
{
    const MapCase& c = GetParam();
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

INSTANTIATE_TEST_SUITE_P(Classes, MapTest, ::testing::ValuesIn(c_maps),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServerRegistrationTest, MergeRulesObjectIsNotAvailableYet)
{
    ComPtr<IUnknown> object;
    EXPECT_EQ(object.CreateInstance(CLSID_CoMergeRules), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_FALSE(object);
}

TEST_F(ServerRegistrationTest, TypeLibraryKeys)
{
    const std::string key = "TypeLib\\" + platform::com::GuidToString(LIBID_VELMETAPATIENTLib) + "\\1.0";
    std::string value;
    ASSERT_EQ(platform::registry::RegGetString(HKEY_CLASSES_ROOT, key, "", value), ERROR_SUCCESS);
    EXPECT_EQ(value, "VelMetaPatient 1.0 Type Library");
    ASSERT_EQ(platform::registry::RegGetString(HKEY_CLASSES_ROOT, key + "\\0\\win32", "", value), ERROR_SUCCESS);
    EXPECT_EQ(std::filesystem::canonical(value), std::filesystem::canonical(ServerPath()));
}

TEST_F(ServerRegistrationTest, UnregisteringRemovesClassesAndTypeLibrary)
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
                                                  "TypeLib\\" + platform::com::GuidToString(LIBID_VELMETAPATIENTLib)));
}

TEST_F(ServerRegistrationTest, CreatedByProgId)
{
    CLSID clsid{};
    ASSERT_EQ(platform::com::ClsidFromProgId("VelMetaPatient.CoMetaPatient", clsid), S_OK);
    ComPtr<IMetaPatient> patient;
    EXPECT_EQ(patient.CreateInstance(clsid), S_OK);
}

} // namespace
