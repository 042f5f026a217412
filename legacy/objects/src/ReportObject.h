#pragma once
// The ReportObject object: one entry of a report with its kind, options,
// add-in class, up to 100 codes and its own selection.
#include <array>
#include <optional>

#include "JXComObj/JXComObj.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/storage/StorageReader.h"
#include "platform/storage/StorageWriter.h"

namespace JXComObj {

using namespace JXCOMOBJLib;

class CReportObject : public platform::com::ComObjectRoot, public IReportObject {
public:
    static constexpr CLSID Clsid = CLSID_ReportObject;
    static constexpr std::size_t kCodeSlots = 100;
    static HRESULT UpdateRegistry(bool registering);
    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        return platform::com::InterfaceMapOf<CReportObject, IReportObject>();
    }

    HRESULT GetSelection(ISelection** pISelection) override;
    HRESULT SetID(INT nId) override;
    HRESULT GetID(INT* nId) override;
    HRESULT GetOptions(ULONG* nOptions) override;
    HRESULT SetOptions(ULONG nOptions) override;
    HRESULT GetCLSID(GUID* strCLSID) override;
    HRESULT SetCLSID(GUID strCLSID) override;
    HRESULT GetCIDList(ULONG*** pCIDList) override;
    HRESULT SetCID(INT nIndex, ULONG dwCID) override;
    HRESULT ResetCIDList(ULONG*** pCIDList) override;
    HRESULT SetReport(IReport* pIReport) override;

    // The object's streams in its storage of a report file, and back
    // (S_FALSE when a list of the file was longer than its room).
    void Write(platform::storage::StorageWriter& storage);
    HRESULT Read(const platform::storage::StorageReader& storage);

private:
    INT m_nId = 0;
    ULONG m_nOptions = 0xFFFFFFFFu; // not set
    std::optional<GUID> m_Clsid;
    std::array<ULONG, kCodeSlots> m_Codes{};
    std::array<ULONG*, kCodeSlots> m_CodeSlots{};
    platform::com::ComPtr<ISelection> m_pSelection;
    IReport* m_pReport = nullptr; // the report holds this object; no reference back
};

} // namespace JXComObj
