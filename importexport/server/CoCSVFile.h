#pragma once
// The comma-separated export filter: writes one patient's logbook with its
// ketone and HbA1c values into a text file for spreadsheets. Export only.
//
// The rows come from the patient data store's export reads, their texts from
// the system data store and the filter's satellite. The file is built whole
// in memory and written in Windows-1252 with CR LF line ends.
#include "VelImportExport/VelImportExport.h"
#include "importexport/server/CFilterLocale.h"
#include "platform/com/ComObject.h"

namespace ImportExport {

class CoCSVFile : public platform::com::ComObjectRoot, public VELIMPORTEXPORTLib::IOrvSnapExport, public ILocale {
public:
    static constexpr CLSID Clsid = VELIMPORTEXPORTLib::CLSID_CoCSVFile;
    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        return platform::com::InterfaceMapOf<CoCSVFile, VELIMPORTEXPORTLib::IOrvSnapExport, ILocale>();
    }
    static HRESULT UpdateRegistry(bool registering);

    // IOrvSnapExport
    HRESULT Export(BSTR pszFilePath, VELIMPORTEXPORTLib::_E_DATE_RANGE eDateRange, DATE dtStartDate, DATE dtEndDate,
                   IUnknown* pIUnkMetaPatient) override;
    HRESULT GetExportFilterDescr(BSTR* ppFilterDescr) override;
    HRESULT GetExportFilterFileExt(BSTR* ppFileExt) override;

    // ILocale
    HRESULT SetLocale(std::uint32_t locale) override { return locale_.SetLocale(locale); }

private:
    CFilterLocale locale_;
};

} // namespace ImportExport
