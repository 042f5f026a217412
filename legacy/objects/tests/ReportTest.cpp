// Reports and report objects: kinds and options, the list, report files and
// the names of add-ins.
#include <cstring>

#include "LegacyServerFixture.h"
#include "platform/storage/CompoundFileReader.h"
#include "platform/storage/CompoundFileWriter.h"
#include "platform/storage/StreamReader.h"
#include "platform/storage/StreamWriter.h"
#include "testing/GsfListing.h"

namespace legacy::testing {
namespace {

using namespace JXCOMOBJLib;
using platform::com::ComPtr;
using Bytes = std::vector<std::uint8_t>;

// In memory and in the file the first three groups of this GUID are little-endian and the last
// eight bytes keep their written order. The CLSID stream therefore begins 67 45 23 01, AB 89, EF
// CD and goes on with 01 23 45 67 89 AB CD EF.
constexpr GUID kAddin = platform::com::MakeGuid("{01234567-89AB-CDEF-0123-456789ABCDEF}");

class ReportTest : public LegacyServerFixture {
protected:
    ComPtr<IReport> NewReport() { return Create<IReport>("JXComObj.Report"); }
    // Reads a stream that lies one storage below the root. A file, storage or stream that can't be
    // opened gives an empty vector, the same result as a stream of no length, so comparing with
    // Bytes{} doesn't tell the two apart.
    static Bytes Stream(const std::string& file, const char* storage, const char* name)
    {
        platform::storage::CompoundFileReader reader;
        Bytes bytes;
        if (FAILED(reader.Open(file, platform::storage::Sharing::DenyWrite))) return bytes;
        platform::storage::StorageReader child;
        if (FAILED(reader.Root().OpenStorage(storage, child))) return bytes;
        platform::storage::StreamReader in;
        if (FAILED(child.OpenStream(name, in))) return bytes;
        bytes.resize(in.SizeBytes());
        std::size_t read = 0;
        in.Read(bytes.data(), bytes.size(), read);
        return bytes;
    }
};

TEST_F(ReportTest, RegisteredUnderTheirOwnProgIds)
{
    // The class text and the ProgID are both derived from the short name, so a new class needs
    // only one more pair here.
    for (const auto& [name, clsid] : {std::pair{"Report", CLSID_Report}, std::pair{"ReportObject", CLSID_ReportObject}}) {
        CLSID found{};
        ASSERT_EQ(platform::com::ClsidFromProgId(std::string("JXComObj.") + name, found), S_OK);
        EXPECT_EQ(found, clsid);
        std::string value;
        const std::string key = "CLSID\\" + platform::com::GuidToString(clsid);
        EXPECT_EQ(platform::registry::RegGetString(HKEY_CLASSES_ROOT, key, "", value), ERROR_SUCCESS);
        EXPECT_EQ(value, std::string(name) + " Class");
        EXPECT_EQ(platform::registry::RegGetString(HKEY_CLASSES_ROOT, key + "\\InprocServer32", "ThreadingModel", value),
                  ERROR_SUCCESS);
        // "Both" lets COM create the object directly in a single-threaded or a multithreaded
        // apartment, without a proxy.
        EXPECT_EQ(value, "Both");
        // CurVer is the key by which a version-independent ProgID points to a versioned one. These
        // ProgIDs lead straight to their class, so there must be none.
        EXPECT_FALSE(platform::registry::RegKeyExists(HKEY_CLASSES_ROOT, std::string("JXComObj.") + name + "\\CurVer"));
    }
}

TEST_F(ReportTest, KindsClassesAndOptions)
{
    auto report = NewReport();
    // One row for each kind: its identifier, the class it belongs to and the mask from
    // GetOptionType. The kinds don't run parallel to the classes: 156 and 10097 share
    // RepObjAnalyse but have different masks.
    const struct {
        INT id;
        INT cls;
        ULONG optionType;
    } kinds[] = {{156, RepObjAnalyse, 16383}, {9012, RepObjDokument, 2}, {304, RepObjDokument, 1},
                 {10097, RepObjAnalyse, 1272}, {5, RepObjAddIn, 0}};
    for (const auto& k : kinds) {
        // Neither -1 nor 99 occurs in the table, so a call that leaves its output unset fails the
        // comparison instead of passing by chance.
        INT cls = -1;
        ULONG type = 99;
        report->GetClass(k.id, &cls);
        report->GetOptionType(k.id, &type);
        EXPECT_EQ(cls, k.cls) << k.id;
        EXPECT_EQ(type, k.optionType) << k.id;
    }
    // The table holds pointers to the identifiers, not the identifiers themselves, hence the
    // second dereference. Checking places 0 and 7 ties down the order as well as the content.
    LONG** table = nullptr;
    report->GetAnalysisObjects(&table);
    EXPECT_EQ(*table[0], 10097);
    EXPECT_EQ(*table[7], 10060);

    IReportObject* object = nullptr;
    ASSERT_EQ(report->GetNewReportObject(&object, nullptr), S_OK);
    object->SetID(10097);
    ULONG options = 0;
    object->GetOptions(&options);
    // No options were set yet, so 8 comes with the kind. It is one of the bits of the mask 1272 =
    // 1024 + 128 + 64 + 32 + 16 + 8 that belongs to 10097.
    EXPECT_EQ(options, 8u);
    // Zero has to be kept as a real choice and must not bring back the 8 that the kind started
    // with.
    object->SetOptions(0);
    object->GetOptions(&options);
    EXPECT_EQ(options, 0u);
    // An index outside the code list is refused with S_FALSE, at either end. SUCCEEDED is true for
    // S_FALSE, so callers have to compare with S_OK to notice the refusal.
    EXPECT_EQ(object->SetCID(100, 7), S_FALSE);
    EXPECT_EQ(object->SetCID(-1, 7), S_FALSE);
}

TEST_F(ReportTest, ListHoldsAtMost254Objects)
{
    auto report = NewReport();
    // A null output pointer is allowed: the object still joins the list and takes one of the 254
    // places.
    for (int i = 0; i < 254; ++i) ASSERT_EQ(report->GetNewReportObject(nullptr, nullptr), S_OK);
    // This address is only compared, never dereferenced. It shows that a refused call leaves the
    // caller's pointer alone and doesn't set it to null.
    IReportObject* object = reinterpret_cast<IReportObject*>(0x1);
    EXPECT_EQ(report->GetNewReportObject(&object, nullptr), S_FALSE);
    EXPECT_EQ(object, reinterpret_cast<IReportObject*>(0x1));
}

TEST_F(ReportTest, ReportFilesKeepObjectsInOrder)
{
    auto report = NewReport();
    const INT kinds[] = {156, 9012, 5};
    for (INT kind : kinds) {
        IReportObject* object = nullptr;
        ASSERT_EQ(report->GetNewReportObject(&object, nullptr), S_OK);
        object->SetID(kind);
    }
    IReportObject* first = nullptr;
    report->GetAt(0, &first);
    // With only the lowest bit cleared, the value differs from the all-ones options that the
    // untouched second object writes, so the file shows whose options went where.
    first->SetOptions(0xFFFFFFFEu);
    first->SetCID(0, 1013);
    // 1000000001 is 0x3B9ACA01 and needs all four bytes, which the CID stream holds as 01 CA 9A
    // 3B. The first code, 1013 or 0x3F5, becomes F5 03 00 00.
    first->SetCID(1, 1000000001);
    ISelection* selection = nullptr;
    ASSERT_EQ(first->GetSelection(&selection), S_OK);
    tagTIMEINFO* time = nullptr;
    selection->GetTimeInfo(&time);
    // Fetching this selection is what sets the first object apart from the second: the listing
    // below finds MEALINFO under 0 although only a time was changed, and none under 1.
    std::strcpy(time->m_szTimeFrom, "060000");
    IReportObject* third = nullptr;
    report->GetAt(2, &third);
    third->SetCLSID(kAddin);
    report->SetGraphicsPerPage(4);
    const std::string file = dir.File("report.rep");
    ASSERT_EQ(report->SaveReport(const_cast<char*>(file.c_str())), S_OK);

    // Three 32-bit little-endian numbers: the identifier 156, the options 0xFFFFFFFE and a 1. The
    // second object has 0 in the last place.
    EXPECT_EQ(Stream(file, "0", "REPORT_OBJECTINFO"), (Bytes{156, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0}));
    EXPECT_EQ(Stream(file, "0", "CID"), (Bytes{0xF5, 0x03, 0, 0, 0x01, 0xCA, 0x9A, 0x3B}));
    EXPECT_EQ(Stream(file, "0", "CLSID"), Bytes{});
    // 0x34 0x23 is 0x2334, which is 9012. Its options were never set and are written as all ones.
    EXPECT_EQ(Stream(file, "1", "REPORT_OBJECTINFO"), (Bytes{0x34, 0x23, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}));
    EXPECT_EQ(Stream(file, "2", "CLSID"),
              (Bytes{0x67, 0x45, 0x23, 0x01, 0xAB, 0x89, 0xEF, 0xCD, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}));
    // The listing maps each path in the compound file to its type and size, so "f 16" is a stream
    // of 16 bytes, the length of one GUID. Storages are named after the position of their object.
    const auto listing = beacon::testing::GsfListing(beacon::testing::GsfListOutput(file));
    EXPECT_EQ(listing.at("REPORT_INFO"), "f 4");
    EXPECT_EQ(listing.at("0/MEALINFO"), "f 40");
    EXPECT_EQ(listing.at("0/SPORTINFO"), "f 20");
    EXPECT_EQ(listing.count("1/MEALINFO"), 0u);
    EXPECT_EQ(listing.at("2/CLSID"), "f 16");

    // Loading into a new report makes sure that what is checked from here on came from the file
    // and not from the objects above.
    auto loaded = NewReport();
    ASSERT_EQ(loaded->LoadReport(const_cast<char*>(file.c_str())), S_OK);
    INT count = 0, perPage = 0;
    loaded->GetCount(&count);
    loaded->GetGraphicsPerPage(&perPage);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(perPage, 4);
    for (INT i = 0; i < 3; ++i) {
        IReportObject* object = nullptr;
        loaded->GetAt(i, &object);
        INT id = 0;
        object->GetID(&id);
        EXPECT_EQ(id, kinds[i]);
    }
    IReportObject* back = nullptr;
    loaded->GetAt(0, &back);
    ULONG options = 0;
    back->GetOptions(&options);
    EXPECT_EQ(options, 0xFFFFFFFEu);
    ULONG** codes = nullptr;
    back->GetCIDList(&codes);
    // The code list is a table of pointers that ends with a null. Two codes were set, so place 2
    // must be null, and readers have to stop there.
    ASSERT_NE(codes[1], nullptr);
    EXPECT_EQ(*codes[1], 1000000001u);
    EXPECT_EQ(codes[2], nullptr);
    ISelection* loadedSelection = nullptr;
    back->GetSelection(&loadedSelection);
    USHORT flags = 0;
    loadedSelection->GetInfoFlags(&flags);
    // 0x3FF is the ten lowest bits, one for each criterion of a selection that was loaded.
    EXPECT_EQ(flags, 0x3FF);
    loadedSelection->GetTimeInfo(&time);
    EXPECT_STREQ(time->m_szTimeFrom, "060000");
    GUID clsid{};
    IReportObject* second = nullptr;
    loaded->GetAt(1, &second);
    // An object without a class identifier answers S_FALSE, so the result and not the GUID tells
    // whether there is one.
    EXPECT_EQ(second->GetCLSID(&clsid), S_FALSE);
    loaded->GetAt(2, &back);
    ASSERT_EQ(back->GetCLSID(&clsid), S_OK);
    EXPECT_EQ(clsid, kAddin);

    // Deleting closes the gap: 9012 moves from place 1 to place 0. Positions known before a
    // deletion have to be looked up again.
    ASSERT_EQ(loaded->DeleteAt(0), S_OK);
    loaded->GetAt(0, &back);
    INT id = 0;
    back->GetID(&id);
    EXPECT_EQ(id, 9012);
}

TEST_F(ReportTest, LoadingStopsAtTheFirstMissingPlace)
{
    const std::string file = dir.File("gap.rep");
    {
        platform::storage::CompoundFileWriter writer;
        ASSERT_EQ(writer.Create(file), S_OK);
        // Storage "1" is left out on purpose. Loading counts up from "0" and ends at the first
        // name it can't find, so "2" is never reached and the count is 1.
        for (const char* name : {"0", "2"}) {
            platform::storage::StorageWriter storage;
            ASSERT_EQ(writer.Root().CreateStorage(name, storage), S_OK);
            platform::storage::StreamWriter info;
            ASSERT_EQ(storage.CreateStream("REPORT_OBJECTINFO", info), S_OK);
            const std::uint8_t bytes[12] = {224, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
            info.Write(bytes, sizeof bytes);
            // Stream, storage and file are closed from the inside out, and the block ends before
            // the report opens the same file.
            info.Close();
            storage.Close();
        }
        ASSERT_EQ(writer.Close(), S_OK);
    }
    auto report = NewReport();
    ASSERT_EQ(report->LoadReport(const_cast<char*>(file.c_str())), S_OK);
    INT count = 0, perPage = 0;
    report->GetCount(&count);
    report->GetGraphicsPerPage(&perPage);
    EXPECT_EQ(count, 1);
    // The file was written without REPORT_INFO, so the number of graphics for a page is 1, the
    // value used when nothing is stored.
    EXPECT_EQ(perPage, 1);
}

TEST_F(ReportTest, AddinsAreNamedInTheLanguageOrItsFallback)
{
    // Only an E text is registered, and the Graphic key itself holds "E". With D as the language
    // there is no D text to find, and the name must still come out as "Trend chart".
    const std::string key = "CLSID\\" + platform::com::GuidToString(kAddin) + "\\MenuItems\\Graphic";
    platform::registry::RegPutString(HKEY_CLASSES_ROOT, key, "", "E");
    platform::registry::RegPutString(HKEY_CLASSES_ROOT, key + "\\E", "", "Trend chart");
    platform::registry::RegPutString(HKEY_CLASSES_ROOT, "LorantPro\\AddIns\\" + platform::com::GuidToString(kAddin),
                                     "", "");
    // This key name can't be read as a GUID. It has to be passed over, which is why the number of
    // add-ins below is 1 and not 2.
    platform::registry::RegPutString(HKEY_CLASSES_ROOT, "LorantPro\\AddIns\\not a class", "", "");
    // The cast is needed because the elements of a braced list in a range-based for must share one
    // type, and a bare nullptr isn't a const char*.
    for (const char* language : {"D", "E", static_cast<const char*>(nullptr)}) {
        if (language)
            platform::registry::RegPutString(HKEY_LOCAL_MACHINE, kLegacySettingsKey, "Language", language);
        else
            DeleteSetting("Language");
        // A new report for each pass, made after the setting was changed, so that no answer from
        // an earlier language can be carried over.
        auto report = NewReport();
        char* name = nullptr;
        ASSERT_EQ(report->GetAddinName(kAddin, &name), S_OK);
        ASSERT_NE(name, nullptr) << (language ? language : "none");
        EXPECT_STREQ(name, "Trend chart");
        INT addins = 0;
        report->GetNumberAddins(&addins);
        GUID** table = nullptr;
        report->GetAddinObjects(&table);
        ASSERT_EQ(addins, 1);
        EXPECT_EQ(*table[0], kAddin);
    }
    EXPECT_TRUE(messages.empty());
    char* untouched = nullptr;
    auto report = NewReport();
    // A class without a menu text still gives S_OK and leaves the pointer as it was. Callers have
    // to start with null and test the pointer, because the result doesn't tell them.
    EXPECT_EQ(report->GetAddinName(CLSID_Patient, &untouched), S_OK);
    EXPECT_EQ(untouched, nullptr);
}

} // namespace
} // namespace legacy::testing
