// The filters' interface maps and their answers without a patient store:
// argument checks answer at once, an object that is no patient cannot be
// exported, and the import calls need an open file.
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "FilterServerFixture.h"
#include "VelMetaPatient/VelMetaPatient.h"
#include "platform/com/Categories.h"
#include "testing/ServerRegistrationChecks.h"

using namespace VELIMPORTEXPORTLib;
using platform::com::ComPtr;

namespace {

// Adds nothing to the server fixture, and gives the suites below a common base and name.
class FilterObjectTest : public ImportExport::testing::FilterServerFixture {};

struct MapCase {
    const char* name;
    CLSID clsid;
    std::vector<IID> answered; // in map order; the first also answers IUnknown
    std::vector<IID> refused;
};

void PrintTo(const MapCase& c, std::ostream* os) { *os << c.name; }

// The CSV filter only exports, so the import interface is among those it must refuse. Neither
// filter may answer as a patient or as a category manager.
const MapCase c_maps[] = {
    {"CoCSVFile",
     CLSID_CoCSVFile,
     {IOrvSnapExport::Iid, ILocale::Iid},
     {IOrvSnapImport::Iid, VELMETAPATIENTLib::IPatient::Iid, ICatInformation::Iid}},
    {"CoKJFFile",
     CLSID_CoKJFFile,
     {IOrvSnapImport::Iid, IOrvSnapExport::Iid, ILocale::Iid},
     {VELMETAPATIENTLib::IPatient::Iid, ICatInformation::Iid}},
};

class MapTest : public FilterObjectTest, public ::testing::WithParamInterface<MapCase> {};

TEST_P(MapTest, AnswersExactlyItsInterfaceMap)
{
    beacon::testing::ExpectInterfaceMap(GetParam().clsid, GetParam().answered, GetParam().refused);
}

INSTANTIATE_TEST_SUITE_P(Classes, MapTest, ::testing::ValuesIn(c_maps),
                         [](const auto& info) { return std::string(info.param.name); });

// Any object serves as the lent patient object while the bodies are missing.
ComPtr<IUnknown> SomeObject(REFCLSID clsid)
{
    // The callers pass the class id of the CSV filter, which refuses IPatient, as c_maps states.
    // The object is valid but cannot supply patient records.
    ComPtr<IUnknown> object;
    EXPECT_EQ(object.CreateInstance(clsid), S_OK);
    return object;
}

// The range is an int so that the table can hold values outside the enumeration, such as 9 or -1.
// The test casts it just before the call.
struct ExportCase {
    const char* name;
    int range;
    bool withPatient;
    HRESULT expected; // c_argumentsPass: the filter goes on to the patient object
};

// Arguments that pass the checks: the lent object is no patient, so its
// records cannot be read.
constexpr HRESULT c_argumentsPass = 1;

void PrintTo(const ExportCase& c, std::ostream* os) { *os << c.name; }

// A range is a base value that may be combined with weekday flags. The flags do not make a bad
// base acceptable: 15 is refused with Sunday added, just as 9 is refused alone, while the exact
// range with workdays passes.
const ExportCase c_exports[] = {
    {"AllRecords", VELORVIADATALib::DATERANGE_ALL, true, c_argumentsPass},
    {"Past24Hours", VELORVIADATALib::DATERANGE_PAST_24_HR, true, c_argumentsPass},
    {"ExactWithWorkdays", VELORVIADATALib::DATERANGE_EXACT | VELORVIADATALib::DATERANGE_WORKDAYS, true,
     c_argumentsPass},
    {"RangeWithMonday", VELORVIADATALib::DATERANGE_RANGE | VELORVIADATALib::DATERANGE_MONDAY, true, c_argumentsPass},
    {"NoPatientObject", VELORVIADATALib::DATERANGE_ALL, false, E_POINTER},
    {"RangeNone", VELORVIADATALib::DATERANGE_NONE, true, E_INVALIDARG},
    {"RangeNine", 9, true, E_INVALIDARG},
    {"RangePartFifteen", 15 | VELORVIADATALib::DATERANGE_SUNDAY, true, E_INVALIDARG},
    {"Negative", -1, true, E_INVALIDARG},
};

class ExportTest : public FilterObjectTest,
                   public ::testing::WithParamInterface<std::tuple<ExportCase, const char*>> {};

TEST_P(ExportTest, ChecksArgumentsBeforeReadingThePatient)
{
    const auto& [c, filter] = GetParam();
    const CLSID clsid = std::string(filter) == "CSV" ? CLSID_CoCSVFile : CLSID_CoKJFFile;
    auto exporter = Create<IOrvSnapExport>(clsid);
    ASSERT_TRUE(exporter);
    ComPtr<IUnknown> patient = SomeObject(CLSID_CoCSVFile);
    // The folder does not exist, yet the expected result is a format error and not a file error.
    // This shows that the patient is read before a failure to create the file could be reported.
    platform::com::Bstr path("/nonexistent/folder/export.kjf");
    // c_argumentsPass is only a marker in the table. It is replaced here by the error a filter
    // gives when the lent object has no patient records.
    const HRESULT expected = c.expected != c_argumentsPass ? c.expected : E_IMX_FORMAT;
    EXPECT_EQ(exporter->Export(path.Get(), static_cast<_E_DATE_RANGE>(c.range), 0.0, 0.0,
                               c.withPatient ? patient.Get() : nullptr),
              expected);
}

// Nine argument cases with two filters give 18 tests.
INSTANTIATE_TEST_SUITE_P(Filters, ExportTest,
                         ::testing::Combine(::testing::ValuesIn(c_exports), ::testing::Values("CSV", "KJF")),
                         [](const auto& info) {
                             // Puts the filter before the case, as in CSV_AllRecords, since the
                             // case name alone would appear twice.
                             return std::string(std::get<1>(info.param)) + "_" + std::get<0>(info.param).name;
                         });

struct ImportCase {
    const char* name;
    // Each call gets a new filter on which no file has been opened, and an object that is no
    // patient.
    std::function<HRESULT(IOrvSnapImport&, IUnknown* patient)> call;
    HRESULT expected;
};

void PrintTo(const ImportCase& c, std::ostream* os) { *os << c.name; }

// The first two entries fix the order of the checks. A null patient gives E_POINTER although no
// file is open either, and with a wrong object the missing file is reported before the object is
// examined.
const ImportCase c_imports[] = {
    {"ImportWithoutFile", [](IOrvSnapImport& f, IUnknown* p) { return f.Import(1, p); }, E_UNEXPECTED},
    {"ImportWithoutPatient", [](IOrvSnapImport& f, IUnknown*) { return f.Import(1, nullptr); }, E_POINTER},
    {"Open",
     [](IOrvSnapImport& f, IUnknown*) {
         platform::com::Bstr name("/nonexistent/folder/import.kjf");
         return f.Open(name.Get());
     },
     E_IMX_FILE_NOT_FOUND},
    {"NumPatients",
     [](IOrvSnapImport& f, IUnknown*) {
         // Starts at 7 so that the test can see the count being set to 0 even though the call
         // fails. A count left unchanged turns into E_FAIL, which does not match the expected
         // result.
         std::int16_t count = 7;
         const HRESULT hr = f.GetNumPatients(&count);
         return count == 0 ? hr : E_FAIL;
     },
     E_UNEXPECTED},
    {"NumPatientsNullOut", [](IOrvSnapImport& f, IUnknown*) { return f.GetNumPatients(nullptr); }, E_POINTER},
    {"PatientIdent",
     [](IOrvSnapImport& f, IUnknown*) {
         BSTR marker = reinterpret_cast<BSTR>(&f); // never freed: must be overwritten with null
         _S_PATIENT_IDENT ident{marker, marker, marker, 1.0};
         const HRESULT hr = f.GetPatientIdent(1, &ident);
         // The three names must be null after the failed call, so that a caller who frees them
         // does no harm. The date is not examined.
         const bool cleared = !ident.pszFirstName && !ident.pszLastName && !ident.pszMiddleInitial;
         return cleared ? hr : E_FAIL;
     },
     E_UNEXPECTED},
    {"PatientIdentNullOut", [](IOrvSnapImport& f, IUnknown*) { return f.GetPatientIdent(1, nullptr); }, E_POINTER},
    {"CloseWithoutOpen", [](IOrvSnapImport& f, IUnknown*) { return f.Close(); }, S_OK},
    {"CloseTwice",
     [](IOrvSnapImport& f, IUnknown*) {
         // A first Close that fails is returned as it is, so S_OK means that both calls succeeded.
         const HRESULT first = f.Close();
         return first == S_OK ? f.Close() : first;
     },
     S_OK},
};

class ImportTest : public FilterObjectTest, public ::testing::WithParamInterface<ImportCase> {};

TEST_P(ImportTest, Answers)
{
    auto importer = Create<IOrvSnapImport>(CLSID_CoKJFFile);
    ASSERT_TRUE(importer);
    // The patient pointer is held here for the whole call, since the table entries receive only a
    // raw pointer.
    ComPtr<IUnknown> patient = SomeObject(CLSID_CoCSVFile);
    EXPECT_EQ(GetParam().call(*importer.Get(), patient.Get()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Calls, ImportTest, ::testing::ValuesIn(c_imports),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
