#pragma once
// The exchange-file filter: exports one patient into a KJF file and imports
// patients from one. The main program uses it when no other is chosen.
//
// The export reads every stream from the patient data store before the file
// is written, and the file replaces the target only once it is complete.
// The import checks the whole patient of the file before it stores anything;
// any failure, also of the readings, is Import's result, so the caller does
// not save the patient. A new patient's setting the patient data store
// refuses is no failure: it is passed over and named (IImportPassedOver).
#include <string>

#include "VelImportExport/VelImportExport.h"
#include "VelKjfFile/KjfFileReader.h"
#include "importexport/server/CFilterLocale.h"
#include "platform/com/ComObject.h"

namespace ImportExport {

class CoKJFFile : public platform::com::ComObjectRoot,
                  public VELIMPORTEXPORTLib::IOrvSnapImport,
                  public VELIMPORTEXPORTLib::IOrvSnapExport,
                  public VELIMPORTEXPORTLib::IExportLosses,
                  public VELIMPORTEXPORTLib::IImportPassedOver,
                  public ILocale {
public:
    static constexpr CLSID Clsid = VELIMPORTEXPORTLib::CLSID_CoKJFFile;
    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        return platform::com::InterfaceMapOf<CoKJFFile, VELIMPORTEXPORTLib::IOrvSnapImport,
                                             VELIMPORTEXPORTLib::IOrvSnapExport, VELIMPORTEXPORTLib::IExportLosses,
                                             VELIMPORTEXPORTLib::IImportPassedOver, ILocale>();
    }
    static HRESULT UpdateRegistry(bool registering);

    // IOrvSnapImport
    HRESULT Import(std::int32_t nPatientIndex, IUnknown* pIUnkMetaPatient) override;
    HRESULT GetImportFilterDescr(BSTR* ppFilterDescr) override;
    HRESULT GetImportFilterFileExt(BSTR* ppFileExt) override;
    HRESULT GetNumPatients(std::int16_t* pNumPatients) override;
    HRESULT GetPatientIdent(std::int16_t nPatientIndex, VELIMPORTEXPORTLib::_S_PATIENT_IDENT* pPatientInfo) override;
    HRESULT Open(BSTR pszFileName) override;
    HRESULT Close() override;

    // IOrvSnapExport
    HRESULT Export(BSTR pszFilePath, VELIMPORTEXPORTLib::_E_DATE_RANGE eDateRange, DATE dtStartDate, DATE dtEndDate,
                   IUnknown* pIUnkMetaPatient) override;
    HRESULT GetExportFilterDescr(BSTR* ppFilterDescr) override { return GetImportFilterDescr(ppFilterDescr); }
    HRESULT GetExportFilterFileExt(BSTR* ppFileExt) override { return GetImportFilterFileExt(ppFileExt); }

    // IExportLosses: the file has no code for some diary events.
    HRESULT GetExportLosses(BSTR* ppLines) override;

    // IImportPassedOver: a new patient's settings the store refuses.
    HRESULT GetImportPassedOver(BSTR* ppLines) override;

    // ILocale
    HRESULT SetLocale(std::uint32_t locale) override { return locale_.SetLocale(locale); }

private:
    CFilterLocale locale_;
    VelKjfFile::KjfFileReader file_; // open between Open and Close
    std::string losses_;             // of the last export
    std::string passedOver_;         // of the last import
};

} // namespace ImportExport
