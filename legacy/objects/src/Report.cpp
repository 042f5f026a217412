/*
 * Manages an ordered list of report objects and writes it to, or rebuilds it from, a compound
 * file. In the file each object has a storage named by its position, "0", "1" and so on, and the
 * report's own setting lies in the stream REPORT_INFO. Objects come into the list only through
 * GetNewReportObject, for callers and for loading alike, so the limit and the link back to the
 * report are handled in one place. The tables of kinds and add-ins are set up once in
 * FinalConstruct and then handed out as arrays of pointers.
 */
#include "Report.h"

#include <cstring>

#include "LegacySettings.h"
#include "LegacyValues.h"
#include "ReportKinds.h"
#include "ReportObject.h"
#include "VelKjfFormat/AnsiText.h"
#include "VelUtilities/Registration.h"
#include "platform/com/ComModule.h"
#include "platform/registry/RegKey.h"
#include "platform/storage/CompoundFileReader.h"
#include "platform/storage/CompoundFileWriter.h"
#include "platform/storage/StreamReader.h"
#include "platform/storage/StreamWriter.h"
#include "platform/sys/UserMessage.h"

namespace JXComObj {

namespace {

// Counted in bytes of the name as passed in, before conversion to UTF-8: 255 is accepted, 256
// refused.
constexpr std::size_t kMostFileNameChars = 255;

// The kind tables as reports hand them out: pointers to the kinds.
std::array<LONG, 8> g_analysisIds = [] {
    // Copied from the constant table because the interface hands out pointers to plain LONG. The
    // copy is shared by all reports, so callers should only read through those pointers.
    std::array<LONG, 8> ids{};
    for (std::size_t i = 0; i < ids.size(); ++i) ids[i] = kAnalysisKinds[i].id;
    return ids;
}();
std::array<LONG, 8> g_documentIds = [] {
    std::array<LONG, 8> ids{};
    for (std::size_t i = 0; i < ids.size(); ++i) ids[i] = kDocumentKinds[i];
    return ids;
}();

// The cast holds because the list contains only objects that GetNewReportObject created as
// CReportObject.
CReportObject* Implementation(IReportObject* object) { return static_cast<CReportObject*>(object); }

} // namespace

HRESULT CReport::UpdateRegistry(bool registering)
{
    return CRegistration::UpdateRegistry(platform::com::ThisComModule(), 108, registering);
}

// Fills the pointer tables. Having no add-ins key is not an error: the list of names stays empty
// and the result is still S_OK.
HRESULT CReport::FinalConstruct()
{
    for (std::size_t i = 0; i < 8; ++i) {
        m_AnalysisTable[i] = &g_analysisIds[i];
        m_DocumentTable[i] = &g_documentIds[i];
    }
    // The add-ins installed, read once: class-id subkeys in enumeration order.
    platform::registry::RegKey addins;
    std::vector<std::string> names;
    if (addins.Open(HKEY_CLASSES_ROOT, "LorantPro\\AddIns") == ERROR_SUCCESS) addins.SubKeyNames(names);
    for (const std::string& name : names) {
        const std::optional<GUID> clsid = platform::com::ParseGuid(name);
        // Subkeys whose names are not class IDs are passed over and do not count towards the
        // limit.
        if (!clsid) continue;
        if (m_Addins.size() == kMostAddins) {
            LogDiagnostic("Report: more than 50 add-ins are installed; the others are left out.");
            break;
        }
        m_Addins.push_back(*clsid);
    }
    // Pointers are taken only when m_Addins is complete, since a growing vector may move its
    // elements. For the same reason m_Addins must not change afterwards.
    for (GUID& g : m_Addins) m_AddinTable.push_back(&g);
    return S_OK;
}

// For example, 10097 gives 8 and 156 gives 1, while a document kind such as 102 gives 0.
ULONG CReport::DefaultOptions(INT kind)
{
    for (const AnalysisKind& k : kAnalysisKinds)
        if (k.id == kind) return k.defaultOptions;
    return 0;
}

HRESULT CReport::GetNewReportObject(IReportObject** pIReportObject, INT* nIndex)
{
    // The 254th object gets index 253; the next request is refused.
    if (m_Objects.size() >= kMostObjects) return S_FALSE;
    platform::com::ComPtr<IReportObject> object;
    if (FAILED(platform::com::CreateComInstance<CReportObject>(nullptr, IReportObject::Iid,
                                                               object.ReleaseAndGetVoidAddress())))
        return S_FALSE;
    object->SetReport(this);
    m_Objects.push_back(object);
    // The pointer is lent without an added reference. The list keeps the object alive, so a caller
    // who needs it beyond DeleteAt or Reset must take a reference.
    if (pIReportObject) *pIReportObject = object.Get();
    if (nIndex) *nIndex = static_cast<INT>(m_Objects.size() - 1);
    return S_OK;
}

HRESULT CReport::SaveReport(char* pwcsName)
{
    if (!pwcsName || std::strlen(pwcsName) > kMostFileNameChars) return S_FALSE;
    platform::storage::CompoundFileWriter file;
    if (FAILED(file.Create(VelKjfFormat::AnsiToUtf8(pwcsName)))) return S_FALSE;
    for (std::size_t i = 0; i < m_Objects.size(); ++i) {
        platform::storage::StorageWriter storage;
        if (FAILED(file.Root().CreateStorage(std::to_string(i), storage))) continue;
        Implementation(m_Objects[i].Get())->Write(storage);
        storage.Close();
    }
    platform::storage::StreamWriter info;
    if (SUCCEEDED(file.Root().CreateStream("REPORT_INFO", info))) {
        // Stored as four bytes, lowest first, whatever the machine's byte order: 2 becomes 02 00
        // 00 00.
        const auto v = static_cast<std::uint32_t>(m_nGraphicsPerPage);
        const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                                       static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
        info.Write(bytes, 4);
        info.Close();
    }
    return SUCCEEDED(file.Close()) ? S_OK : S_FALSE;
}

// Replaces the present content. S_FALSE can also mean a partial load, in which case the objects
// read so far remain in the list.
HRESULT CReport::LoadReport(char* pwcsName)
{
    if (!pwcsName || std::strlen(pwcsName) > kMostFileNameChars) return S_FALSE;
    platform::storage::CompoundFileReader file;
    if (FAILED(file.Open(VelKjfFormat::AnsiToUtf8(pwcsName), platform::storage::Sharing::Exclusive))) return S_FALSE;
    // Done only once the file is open, so a bad name or a file that cannot be opened leaves the
    // report as it was.
    Reset();
    HRESULT result = S_OK;
    for (std::size_t n = 0;; ++n) {
        platform::storage::StorageReader storage;
        // The first number without a storage ends the list; no count is stored.
        if (FAILED(file.Root().OpenStorage(std::to_string(n), storage))) break;
        IReportObject* object = nullptr;
        if (GetNewReportObject(&object, nullptr) != S_OK) {
            LogDiagnostic("LoadReport: the file holds more report objects than a report can.");
            result = S_FALSE;
            break;
        }
        // An object that reads back incompletely stays in the list and loading goes on; only the
        // result records it.
        if (Implementation(object)->Read(storage) != S_OK) result = S_FALSE;
    }
    platform::storage::StreamReader info;
    std::uint8_t bytes[4];
    std::size_t read = 0;
    // If the stream is missing or shorter than four bytes, the value 1 set by Reset stays.
    if (SUCCEEDED(file.Root().OpenStream("REPORT_INFO", info)) && SUCCEEDED(info.Read(bytes, 4, read)) && read == 4)
        m_nGraphicsPerPage = static_cast<INT>(bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) |
                                              (static_cast<std::uint32_t>(bytes[3]) << 24));
    return result;
}

// An index outside the list gives a null pointer with S_OK, so callers must test the pointer. As
// in GetNewReportObject, no reference is added.
HRESULT CReport::GetAt(INT nIndex, IReportObject** pIReportObject)
{
    if (pIReportObject)
        *pIReportObject = nIndex >= 0 && static_cast<std::size_t>(nIndex) < m_Objects.size()
                              ? m_Objects[static_cast<std::size_t>(nIndex)].Get()
                              : nullptr;
    return S_OK;
}

// Later objects move down by one: after deleting index 1 of three, the former index 2 is index 1.
// An index outside the list changes nothing.
HRESULT CReport::DeleteAt(INT nIndex)
{
    if (nIndex >= 0 && static_cast<std::size_t>(nIndex) < m_Objects.size())
        m_Objects.erase(m_Objects.begin() + nIndex);
    return S_OK;
}

// Swaps the two objects; those between them keep their places. Both indexes must be in the list,
// otherwise nothing happens.
HRESULT CReport::ChangePosition(INT nIndex1, INT nIndex2)
{
    const auto inList = [&](INT i) { return i >= 0 && static_cast<std::size_t>(i) < m_Objects.size(); };
    if (inList(nIndex1) && inList(nIndex2)) std::swap(m_Objects[nIndex1], m_Objects[nIndex2]);
    return S_OK;
}

HRESULT CReport::GetCount(INT* nCount)
{
    if (nCount) *nCount = static_cast<INT>(m_Objects.size());
    return S_OK;
}

HRESULT CReport::Reset()
{
    m_Objects.clear();
    m_nGraphicsPerPage = 1;
    return S_OK;
}

// Whatever is in neither table counts as an add-in: 10097 is an analysis, 102 a document, and any
// unlisted number an add-in.
HRESULT CReport::GetClass(INT nId, INT* nClass)
{
    if (!nClass) return S_OK;
    *nClass = RepObjAddIn;
    for (const AnalysisKind& k : kAnalysisKinds)
        if (k.id == nId) *nClass = RepObjAnalyse;
    for (std::int32_t id : kDocumentKinds)
        if (id == nId) *nClass = RepObjDokument;
    return S_OK;
}

// The meaning depends on the class. An analysis gives its option mask, as 224 gives 2048, but a
// document gives its position in the table, as 9012 gives 2. The first document, 102, therefore
// gives 0, just like an unknown kind.
HRESULT CReport::GetOptionType(INT nType, ULONG* nOptionType)
{
    if (!nOptionType) return S_OK;
    *nOptionType = 0;
    for (const AnalysisKind& k : kAnalysisKinds)
        if (k.id == nType) *nOptionType = k.optionMask;
    for (std::size_t i = 0; i < kDocumentKinds.size(); ++i)
        if (kDocumentKinds[i] == nType) *nOptionType = static_cast<ULONG>(i);
    return S_OK;
}

// The array belongs to the report and has no end mark; GetNumberAnalysis tells its length.
HRESULT CReport::GetAnalysisObjects(LONG*** pTable)
{
    if (pTable) *pTable = m_AnalysisTable.data();
    return S_OK;
}

HRESULT CReport::GetDokumentObjects(LONG*** pTable)
{
    if (pTable) *pTable = m_DocumentTable.data();
    return S_OK;
}

HRESULT CReport::GetNumberAnalysis(INT* nCount)
{
    if (nCount) *nCount = static_cast<INT>(kAnalysisKinds.size());
    return S_OK;
}

HRESULT CReport::GetNumberDokuments(INT* nCount)
{
    if (nCount) *nCount = static_cast<INT>(kDocumentKinds.size());
    return S_OK;
}

HRESULT CReport::GetAddinObjects(GUID*** pTable)
{
    if (pTable) *pTable = m_AddinTable.empty() ? nullptr : m_AddinTable.data();
    return S_OK;
}

HRESULT CReport::GetNumberAddins(INT* nCount)
{
    if (nCount) *nCount = static_cast<INT>(m_Addins.size());
    return S_OK;
}

// S_OK does not prove that a name was found: when a key or value is missing, szName is left
// untouched, so callers should set it to null beforehand.
HRESULT CReport::GetAddinName(GUID strObject, char** szName)
{
    const std::string clsid = platform::com::GuidToString(strObject);
    if (clsid.empty()) return S_FALSE;
    std::string language = "E";
    platform::registry::RegKey settings;
    if (settings.Open(HKEY_LOCAL_MACHINE, kLegacySettingsKey) != ERROR_SUCCESS) {
        if (!platform::sys::ShowUserMessage("Incomplete Registry")) LogDiagnostic("Incomplete Registry");
    } else if (std::string value; settings.QueryString("Language", value) == ERROR_SUCCESS) {
        language = value.substr(0, 255);
    }
    platform::registry::RegKey graphic;
    if (graphic.Open(HKEY_CLASSES_ROOT, "CLSID\\" + clsid + "\\MenuItems\\Graphic") != ERROR_SUCCESS) return S_OK;
    std::string fallback;
    // The text read from the Graphic key names a second language to try. Without one it is set
    // equal to the first, which makes the test below skip a repeated attempt. With language "F"
    // and fallback "E", subkey F is tried first, then E.
    if (graphic.QueryString("", fallback) != ERROR_SUCCESS || fallback.empty()) fallback = language;
    platform::registry::RegKey named;
    if (named.Open(graphic.Handle(), language) != ERROR_SUCCESS &&
        (fallback == language || named.Open(graphic.Handle(), fallback) != ERROR_SUCCESS))
        return S_OK;
    std::string name;
    if (named.QueryString("", name) != ERROR_SUCCESS) return S_OK;
    // The caller gets a pointer into this member, so the next successful call replaces the text.
    m_AddinName = VelKjfFormat::Utf8ToAnsi(name, 255);
    if (szName) *szName = m_AddinName.data();
    return S_OK;
}

HRESULT CReport::SetGraphicsPerPage(INT nGraphicsPerPage)
{
    m_nGraphicsPerPage = nGraphicsPerPage;
    return S_OK;
}

HRESULT CReport::GetGraphicsPerPage(INT* npGraphicsPerPage)
{
    if (npGraphicsPerPage) *npGraphicsPerPage = m_nGraphicsPerPage;
    return S_OK;
}

} // namespace JXComObj
