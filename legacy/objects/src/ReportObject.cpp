/*
 * Holds one entry of a report and converts it to and from the streams of its own storage. Numbers
 * are written byte by byte, lowest first, so the file does not depend on the machine or on
 * structure layout. Write and Read are mirror images and must be changed together: the info stream
 * says whether a selection follows, and the class ID and the codes have streams of their own. The
 * selection is created on first request, and its existence is what makes Write store it.
 */
#include "ReportObject.h"

#include <cstring>

#include "LegacyValues.h"
#include "Report.h"
#include "Selection.h"
#include "VelUtilities/Registration.h"
#include "platform/com/ComModule.h"
#include "platform/storage/StreamReader.h"
#include "platform/storage/StreamWriter.h"

namespace JXComObj {

namespace {

// For example, 1272 is 0x4F8 and becomes F8 04 00 00.
void PutLittle(std::uint8_t* out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t GetLittle(const std::uint8_t* in)
{
    // The top byte is widened to unsigned before the shift, because shifting it by 24 as an int
    // could reach the sign bit.
    return in[0] | (in[1] << 8) | (in[2] << 16) | (static_cast<std::uint32_t>(in[3]) << 24);
}

// A class ID in its 16-byte layout: 32-bit, 16-bit, 16-bit, 8 bytes, little-endian.
std::array<std::uint8_t, 16> GuidBytes(const GUID& g)
{
    std::array<std::uint8_t, 16> b{};
    PutLittle(b.data(), g.Data1);
    b[4] = static_cast<std::uint8_t>(g.Data2);
    b[5] = static_cast<std::uint8_t>(g.Data2 >> 8);
    b[6] = static_cast<std::uint8_t>(g.Data3);
    b[7] = static_cast<std::uint8_t>(g.Data3 >> 8);
    // The last eight are single bytes and are copied without reordering.
    std::memcpy(b.data() + 8, g.Data4, 8);
    return b;
}

// Reverses GuidBytes and reads 16 bytes, so a shorter input must be padded first.
GUID GuidFromBytes(const std::uint8_t* b)
{
    GUID g{};
    g.Data1 = GetLittle(b);
    g.Data2 = static_cast<std::uint16_t>(b[4] | (b[5] << 8));
    g.Data3 = static_cast<std::uint16_t>(b[6] | (b[7] << 8));
    std::memcpy(g.Data4, b + 8, 8);
    return g;
}

} // namespace

HRESULT CReportObject::UpdateRegistry(bool registering)
{
    return CRegistration::UpdateRegistry(platform::com::ThisComModule(), 107, registering);
}

// Creates the selection on the first call and returns the same one later. Asking for it is
// therefore enough to have it saved. The pointer is lent without an added reference.
HRESULT CReportObject::GetSelection(ISelection** pISelection)
{
    if (!m_pSelection &&
        FAILED(platform::com::CreateComInstance<CSelection>(nullptr, ISelection::Iid, m_pSelection.ReleaseAndGetVoidAddress())))
        return S_FALSE;
    tagDATEINFO* date = nullptr;
    m_pSelection->GetDateInfo(&date);
    if (pISelection) *pISelection = m_pSelection.Get();
    return S_OK;
}

HRESULT CReportObject::SetID(INT nId)
{
    m_nId = nId;
    return S_OK;
}

HRESULT CReportObject::GetID(INT* nId)
{
    if (nId) *nId = m_nId;
    return S_OK;
}

HRESULT CReportObject::GetOptions(ULONG* nOptions)
{
    // 0xFFFFFFFF means not set, and the default then follows the present ID: 8 for 10097, 1 once
    // the ID is changed to 156. An explicit 0 counts as set.
    if (nOptions) *nOptions = m_nOptions != 0xFFFFFFFFu ? m_nOptions : CReport::DefaultOptions(m_nId);
    return S_OK;
}

HRESULT CReportObject::SetOptions(ULONG nOptions)
{
    m_nOptions = nOptions;
    return S_OK;
}

// S_FALSE means no class ID was set, and strCLSID is then left alone. Passing null merely asks
// whether there is one.
HRESULT CReportObject::GetCLSID(GUID* strCLSID)
{
    if (!m_Clsid) return S_FALSE;
    if (strCLSID) *strCLSID = *m_Clsid;
    return S_OK;
}

HRESULT CReportObject::SetCLSID(GUID strCLSID)
{
    m_Clsid = strCLSID;
    return S_OK;
}

// Hands out the object's own table of 100 pointers, in which null marks an unused slot. With all
// slots in use there is no null at the end, so readers must also stop at 100.
HRESULT CReportObject::GetCIDList(ULONG*** pCIDList)
{
    if (pCIDList) *pCIDList = m_CodeSlots.data();
    return S_OK;
}

HRESULT CReportObject::SetCID(INT nIndex, ULONG dwCID)
{
    if (nIndex < 0 || static_cast<std::size_t>(nIndex) >= kCodeSlots) return S_FALSE;
    m_Codes[static_cast<std::size_t>(nIndex)] = dwCID;
    // The pointer, not the value, marks a slot as used, so 0 is a valid code. Slots should be
    // filled from 0 without gaps, since Write stops at the first null.
    m_CodeSlots[static_cast<std::size_t>(nIndex)] = &m_Codes[static_cast<std::size_t>(nIndex)];
    return S_OK;
}

HRESULT CReportObject::ResetCIDList(ULONG*** pCIDList)
{
    m_CodeSlots.fill(nullptr);
    m_Codes.fill(0);
    return GetCIDList(pCIDList);
}

HRESULT CReportObject::SetReport(IReport* pIReport)
{
    m_pReport = pIReport;
    return S_OK;
}

void CReportObject::Write(platform::storage::StorageWriter& storage)
{
    auto stream = [&](const char* name, const std::vector<std::uint8_t>& bytes) {
        platform::storage::StreamWriter out;
        if (FAILED(storage.CreateStream(name, out))) {
            LogDiagnostic(std::string("SaveReport: stream ") + name + " could not be made.");
            return;
        }
        if (!bytes.empty()) out.Write(bytes.data(), bytes.size());
        out.Close();
    };
    // Three numbers of four bytes: ID, options, selection flag. The options go out as held, so
    // "not set" survives saving. ID 156 without options or selection gives 9C 00 00 00, FF FF FF
    // FF, 00 00 00 00.
    std::vector<std::uint8_t> info(12);
    PutLittle(info.data(), static_cast<std::uint32_t>(m_nId));
    PutLittle(info.data() + 4, m_nOptions);
    PutLittle(info.data() + 8, m_pSelection ? 1 : 0);
    stream("REPORT_OBJECTINFO", info);
    std::vector<std::uint8_t> clsid;
    if (m_Clsid) {
        const auto bytes = GuidBytes(*m_Clsid);
        clsid.assign(bytes.begin(), bytes.end());
    }
    // Without a class ID the stream is still made, but empty, and Read takes an empty one as not
    // set.
    stream("CLSID", clsid);
    std::vector<std::uint8_t> codes;
    for (std::size_t i = 0; i < kCodeSlots && m_CodeSlots[i]; ++i) {
        codes.resize(codes.size() + 4);
        PutLittle(codes.data() + codes.size() - 4, *m_CodeSlots[i]);
    }
    stream("CID", codes);
    if (m_pSelection) static_cast<CSelection*>(m_pSelection.Get())->WriteStreams(storage, true);
}

// Parts whose stream is missing keep the values the object already has, which are the defaults
// when LoadReport has just created it.
HRESULT CReportObject::Read(const platform::storage::StorageReader& storage)
{
    HRESULT result = S_OK;
    platform::storage::StreamReader in;
    bool withSelection = false;
    std::uint8_t bytes[16];
    std::size_t read = 0;
    if (SUCCEEDED(storage.OpenStream("REPORT_OBJECTINFO", in)) && SUCCEEDED(in.Read(bytes, 12, read)) && read == 12) {
        m_nId = static_cast<INT>(GetLittle(bytes));
        m_nOptions = GetLittle(bytes + 4);
        withSelection = GetLittle(bytes + 8) != 0;
    }
    if (SUCCEEDED(storage.OpenStream("CLSID", in)) && SUCCEEDED(in.Read(bytes, 16, read)) && read > 0) {
        // A short class ID is filled up with zeros, so that no bytes left from the info stream get
        // into it.
        std::memset(bytes + read, 0, sizeof bytes - read);
        m_Clsid = GuidFromBytes(bytes);
    }
    if (SUCCEEDED(storage.OpenStream("CID", in))) {
        for (INT slot = 0;; ++slot) {
            if (FAILED(in.Read(bytes, 4, read)) || read < 4) break;
            // The 101st code asks for slot 100 and is refused; the first 100 are kept and the
            // result becomes S_FALSE.
            if (SetCID(slot, GetLittle(bytes)) != S_OK) {
                LogDiagnostic("LoadReport: a report object holds more than 100 codes.");
                result = S_FALSE;
                break;
            }
        }
    }
    if (withSelection) {
        ISelection* selection = nullptr;
        // This call creates the selection, which then reads its streams from the same storage.
        if (GetSelection(&selection) != S_OK) return S_FALSE;
        if (static_cast<CSelection*>(selection)->ReadStreams(storage) != S_OK) result = S_FALSE;
    }
    return result;
}

} // namespace JXComObj
