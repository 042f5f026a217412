#pragma once
// The Report object: an ordered list of up to 254 report objects with the
// graphics per page, saved to and loaded from report files; it publishes
// the fixed analysis and document kinds and the add-ins installed.
#include <array>
#include <string>
#include <vector>

#include "JXComObj/JXComObj.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

namespace JXComObj {

using namespace JXCOMOBJLib;

class CReport : public platform::com::ComObjectRoot, public IReport {
public:
    static constexpr CLSID Clsid = CLSID_Report;
    static constexpr std::size_t kMostObjects = 254;
    static constexpr std::size_t kMostAddins = 50;
    static HRESULT UpdateRegistry(bool registering);
    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        return platform::com::InterfaceMapOf<CReport, IReport>();
    }
    HRESULT FinalConstruct();
    void FinalRelease() { Reset(); }

    HRESULT GetNewReportObject(IReportObject** pIReportObject, INT* nIndex) override;
    HRESULT LoadReport(char* pwcsName) override;
    HRESULT SaveReport(char* pwcsName) override;
    HRESULT GetAt(INT nIndex, IReportObject** pIReportObject) override;
    HRESULT DeleteAt(INT nIndex) override;
    HRESULT ChangePosition(INT nIndex1, INT nIndex2) override;
    HRESULT GetCount(INT* nCount) override;
    HRESULT Reset() override;
    HRESULT GetClass(INT nId, INT* nClass) override;
    HRESULT GetOptionType(INT nType, ULONG* nOptionType) override;
    HRESULT GetAnalysisObjects(LONG*** pTable) override;
    HRESULT GetDokumentObjects(LONG*** pTable) override;
    HRESULT GetNumberAnalysis(INT* nCount) override;
    HRESULT GetNumberDokuments(INT* nCount) override;
    HRESULT GetAddinObjects(GUID*** pTable) override;
    HRESULT GetNumberAddins(INT* nCount) override;
    HRESULT GetAddinName(GUID strObject, char** szName) override;
    HRESULT SetGraphicsPerPage(INT nGraphicsPerPage) override;
    HRESULT GetGraphicsPerPage(INT* npGraphicsPerPage) override;

    // The default options of an analysis kind (0 for any other kind).
    static ULONG DefaultOptions(INT kind);

private:
    std::vector<platform::com::ComPtr<IReportObject>> m_Objects;
    INT m_nGraphicsPerPage = 1;
    std::array<LONG*, 8> m_AnalysisTable{};
    std::array<LONG*, 8> m_DocumentTable{};
    std::vector<GUID> m_Addins;
    std::vector<GUID*> m_AddinTable;
    std::string m_AddinName; // the last name GetAddinName gave
};

} // namespace JXComObj
