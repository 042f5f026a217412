#pragma once
// The VelImportExport type library: the export and import filters. The main
// program finds them through the two component categories, creates them by
// class identifier, gives them the locale first and lends them a patient
// object (a CoMetaPatient) for one call. Clients include only this header.
#include <cstdint>

#include "VelImportExport/ImxErrors.h"
#include "VelMetaPatient/PatientInfo.h"
#include "VelOrviaData/VelOrviaDataTypes.h"
#include "VelUtilities/ILocale.h"
#include "platform/com/Bstr.h"
#include "platform/com/Guid.h"
#include "platform/com/Unknown.h"
#include "platform/sys/OleDate.h"

namespace VELIMPORTEXPORTLib {

inline constexpr GUID LIBID_VELIMPORTEXPORTLib = "{55385980-0FEC-11D4-8289-0000C0445AE9}"_guid;
inline constexpr CLSID CLSID_CoCSVFile = "{5538598F-0FEC-11D4-8289-0000C0445AE9}"_guid;
inline constexpr CLSID CLSID_CoKJFFile = "{55385991-0FEC-11D4-8289-0000C0445AE9}"_guid;

// Component categories the filters register under (descriptions under locale 409).
inline constexpr CATID CATID_DataExport = "{1089EA40-29B7-11D4-867A-00E029212621}"_guid;
inline constexpr CATID CATID_DataImport = "{2D8970A0-29B8-11D4-867A-00E029212621}"_guid;

// The identity record and the date ranges are those of the data stores.
using ::ILocale;
using VELMETAPATIENTLib::_S_PATIENT_IDENT;
using VELORVIADATALib::_E_DATE_RANGE;

// Writes one patient into a new file. Methods in slot order from slot 3.
struct IOrvSnapExport : IUnknown {
    BEACON_INTERFACE_ID("{377E5B70-0FDF-11D4-8289-0000C0445AE9}")
    // The date range (with the two dates for the ranges that need them)
    // limits the dated records; it goes unchanged to the data store.
    virtual HRESULT Export(BSTR pszFilePath, _E_DATE_RANGE eDateRange, DATE dtStartDate, DATE dtEndDate,
                           IUnknown* pIUnkMetaPatient) = 0;
    // The filter's description for the file dialog.
    virtual HRESULT GetExportFilterDescr(BSTR* ppFilterDescr) = 0;
    // The file extension, without a dot.
    virtual HRESULT GetExportFilterFileExt(BSTR* ppFileExt) = 0;

protected:
    ~IOrvSnapExport() = default;
};

// What the filter's last Export left out because its file cannot hold it,
// for the exporting program to tell: one line per record that lost
// something ("2026-12-14 08:15: New Pump Tubing"), lines separated by "\n";
// an empty text when nothing was lost or there was no export yet. Offered by
// filters whose format cannot hold everything the stores do.
struct IExportLosses : IUnknown {
    BEACON_INTERFACE_ID("{B6BBE13C-C5EA-45EB-A64C-53FD3D6A30F5}")
    virtual HRESULT GetExportLosses(BSTR* ppLines) = 0;

protected:
    ~IExportLosses() = default;
};

// What the filter's last Import passed over of a new patient's settings
// because the patient data store refuses them (the patient keeps what a new
// patient has in their place), for the importing program to tell: one line
// per setting, naming it with the file's values and why, lines separated by
// "\n"; an empty text when nothing was passed over or there was no import.
// Offered by filters that take settings into a new patient.
struct IImportPassedOver : IUnknown {
    BEACON_INTERFACE_ID("{7C1D8E52-3A4B-4F1E-9B6D-2E5A0C8F4D31}")
    virtual HRESULT GetImportPassedOver(BSTR* ppLines) = 0;

protected:
    ~IImportPassedOver() = default;
};

// Reads patients from a file: Open, GetNumPatients, GetPatientIdent and
// Import by 1-based number, Close. Methods in slot order from slot 3.
struct IOrvSnapImport : IUnknown {
    BEACON_INTERFACE_ID("{AEA86E50-0FF3-11D4-8289-0000C0445AE9}")
    virtual HRESULT Import(std::int32_t nPatientIndex, IUnknown* pIUnkMetaPatient) = 0;
    virtual HRESULT GetImportFilterDescr(BSTR* ppFilterDescr) = 0;
    virtual HRESULT GetImportFilterFileExt(BSTR* ppFileExt) = 0;
    virtual HRESULT GetNumPatients(std::int16_t* pNumPatients) = 0;
    // The callee allocates the three strings; the caller frees them.
    virtual HRESULT GetPatientIdent(std::int16_t nPatientIndex, _S_PATIENT_IDENT* pPatientInfo) = 0;
    virtual HRESULT Open(BSTR pszFileName) = 0;
    // S_OK also when no file is open.
    virtual HRESULT Close() = 0;

protected:
    ~IOrvSnapImport() = default;
};

} // namespace VELIMPORTEXPORTLib
