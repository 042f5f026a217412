#pragma once
// The comma-separated export filter: writes one patient's logbook with its
// ketone and HbA1c values into a text file for spreadsheets. Export only.
//
// Not built yet: the export, which reads the patient and system data
// stores. Until it is, Export checks its arguments and answers E_NOTIMPL. The
// description, the extension and the locale work now.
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
