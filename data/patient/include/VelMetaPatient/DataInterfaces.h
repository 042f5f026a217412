#pragma once
// Interfaces of the patient object over the patient's measurements: the
// three stores, the download and import staging, report and export reads.
// Methods are in slot order from slot 3; record sets are handed out as
// IUnknown.
#include <cstddef>
#include <cstdint>

#include "VelMetaPatient/MeasurementRecords.h"
#include "platform/com/Unknown.h"

namespace VELMETAPATIENTLib {

struct IDiaryData : IUnknown {
    BEACON_INTERFACE_ID("{4DF93650-07F1-11D4-9E02-00E029102EFB}")
    virtual HRESULT AddNewMeas(_S_DIARY_DATA* pMeas, std::int32_t* pRecordIndex, _E_MERGE eMergeAction,
                               std::int32_t* pbRecsPerMinuteExceeded) = 0;
    virtual HRESULT DeleteRecords(std::uint32_t* pRecIndexes, std::int16_t nNumRecs) = 0;
    virtual HRESULT GetRecordset(_E_DATE_RANGE eDateRange, DATE* pdtStartDate, DATE* pdtEndDate, IUnknown** ppRs) = 0;
    virtual HRESULT GetDefaultMeas(_S_DIARY_DATA* pMeas) = 0;
    virtual HRESULT UpdateRecord(std::uint32_t nRecordIndex, _S_DIARY_DATA* pMeasData) = 0;
    virtual HRESULT GetRecordIndex(DATE dtDateTime, std::int32_t* pRecIndex) = 0;
    virtual HRESULT ValidateMeas(_S_DIARY_DATA* pMeas, _S_DIARY_DATA_VALIDATION* pValid) = 0;
    virtual HRESULT GetValidationCriteria(_S_DIARY_DATA_CRITERIA* pValidCrit) = 0;

protected:
    ~IDiaryData() = default;
};

struct IParameterData : IUnknown {
    BEACON_INTERFACE_ID("{6C826930-0805-11D4-9E02-00E029102EFB}")
    virtual HRESULT AddNewMeas(_S_PARAM_DATA* pMeas, std::int32_t* pRecordIndex, _E_MERGE eMergeAction,
                               std::int32_t* pbRecsPerMinuteExceeded) = 0;
    virtual HRESULT DeleteParamRecords(std::uint32_t* pRecIndexes, std::int16_t nNumRecs) = 0;
    virtual HRESULT GetParamRecordset(_E_DATE_RANGE eDateRange, DATE* pdtStartDate, DATE* pdtEndDate,
                                      IUnknown** ppRs) = 0;
    virtual HRESULT GetDefaultMeas(_S_PARAM_DATA* pMeas) = 0;
    virtual HRESULT UpdateRecord(std::uint32_t nRecordIndex, _S_PARAM_DATA* pMeasData) = 0;
    virtual HRESULT ValidateMeas(_S_PARAM_DATA* pMeas, _S_PARAM_DATA_VALIDATION* pValid) = 0;
    virtual HRESULT GetValidationCriteria(_S_PARAM_DATA_CRITERIA* pValidCrit) = 0;

protected:
    ~IParameterData() = default;
};

struct IPumpData : IUnknown {
    BEACON_INTERFACE_ID("{C650F8A0-080A-11D4-9E02-00E029102EFB}")
    virtual HRESULT DeletePumpRecords(std::uint32_t* pRecIndexes, std::int16_t nNumRecs) = 0;
    virtual HRESULT GetPumpRecordset(_E_DATE_RANGE eDateRange, DATE* pdtStartDate, DATE* pdtEndDate,
                                     IUnknown** ppRs) = 0;
    virtual HRESULT UpdateRecord(std::uint32_t nRecordIndex, _S_PUMP_DATA* pMeasData) = 0;
    virtual HRESULT ValidateMeas(_S_PUMP_DATA* pMeas, _S_PUMP_DATA_VALIDATION* pValid) = 0;
    virtual HRESULT GetValidationCriteria(_S_PUMP_DATA_CRITERIA* pValidCrit) = 0;

protected:
    ~IPumpData() = default;
};

// The records of one meter download, staged until they are merged.
struct IMeterData : IUnknown {
    BEACON_INTERFACE_ID("{09FF0880-09AC-11D4-9E04-00E029102EFB}")
    virtual HRESULT AnyInvalidRecords(std::int32_t* pbInvalidRecs) = 0;
    virtual HRESULT CancelDownload() = 0;
    virtual HRESULT DeleteMeterBGMeas(std::uint32_t* pRecIndexes, std::int16_t nNumRecs) = 0;
    virtual HRESULT DeleteMeterParamMeas(std::uint32_t* pRecIndexes, std::int16_t nNumRecs) = 0;
    virtual HRESULT DeleteMeterPumpMeas(std::uint32_t* pRecIndexes, std::int16_t nNumRecs) = 0;
    virtual HRESULT GetBGRecordset(IUnknown** ppRs) = 0;
    // Counts between our own modules are 32-bit, so a long download is told in full.
    virtual HRESULT GetDownloadStats(std::int32_t* pnValidBGRecs, std::int32_t* pnInvalidBGRecs,
                                     std::int32_t* pnValidParamRecs, std::int32_t* pnInvalidParamRecs,
                                     std::int32_t* pnValidPumpRecs, std::int32_t* pnInvalidPumpRecs) = 0;
    virtual HRESULT GetParamRecordset(IUnknown** ppRs) = 0;
    virtual HRESULT GetPumpRecordset(IUnknown** ppRs) = 0;
    virtual HRESULT InitMeterDownload() = 0;
    virtual HRESULT MergeMeterData(_E_MERGE eDataToUse, std::int32_t* pbRecsPerMinuteExceeded) = 0;
    virtual HRESULT PutMeterBGMeas(_S_DIARY_DATA* pBGMeas, std::int16_t nNumMeas) = 0;
    virtual HRESULT PutMeterParamMeas(_S_PARAM_DATA* pParamMeas, std::int16_t nNumMeas) = 0;
    virtual HRESULT PutMeterPumpMeas(_S_PUMP_DATA* pPumpMeas, std::int16_t nNumMeas) = 0;
    virtual HRESULT UpdateMeterBGRecord(std::uint32_t nRecordIndex, _S_DIARY_DATA* pBGMeas) = 0;
    virtual HRESULT UpdateMeterParamRecord(std::uint32_t nRecordIndex, _S_PARAM_DATA* pParamMeas) = 0;
    virtual HRESULT UpdateMeterPumpRecord(std::uint32_t nRecordIndex, _S_PUMP_DATA* pPumpMeas) = 0;

protected:
    ~IMeterData() = default;
};

// A whole history in one array: the count is 32-bit.
struct IReportData : IUnknown {
    BEACON_INTERFACE_ID("{84F87560-09AC-11D4-9E04-00E029102EFB}")
    virtual HRESULT GetLogbookData(_E_DATE_RANGE eDateRange, DATE* pdtStartDate, DATE* pdtEndDate,
                                   _S_REPORT_DATA** ppRptData, std::int32_t* pNumMeas) = 0;
    virtual HRESULT GetReportData(_E_DATE_RANGE eDateRange, DATE* pdtStartDate, DATE* pdtEndDate,
                                  _S_REPORT_DATA** ppRptData, std::int32_t* pNumMeas) = 0;

protected:
    ~IReportData() = default;
};

struct IImportData : IUnknown {
    BEACON_INTERFACE_ID("{EB663EE0-09AC-11D4-9E04-00E029102EFB}")
    virtual HRESULT MergeImportedData(_E_MERGE eDataToUse) = 0;
    virtual HRESULT PutImportBGMeas(_S_DIARY_DATA* pBGMeas) = 0;
    virtual HRESULT PutImportParamMeas(_S_PARAM_DATA* pParamMeas) = 0;

protected:
    ~IImportData() = default;
};

// One import of a patient as one act: BeginImport opens a transaction that
// every save up to EndImport joins (a new patient's first save and the save
// of her merged data among them), EndImport notes the digest of the data
// merged in it and commits, or rolls all of it back; either way the patient
// is then as the database holds her; the commit also gives the notes a new
// version. IsDataImported tells whether an import noted data of that digest,
// by the table's key: one lookup, whatever the notes number.
// GetImportedDataVersion gives the notes' version ("" when the database
// holds none): a database holding the same version holds every note it held
// when it had that version.
// BeginNotesRead opens one read of the notes (a transaction of its own, no
// import's may be open), gives their version as that read sees it, and
// AreDataImported calls join it up to EndNotesRead: however many data are
// asked about, the database is read as one. AreDataImported takes data
// digests each followed by a blank (at most kNotesAskedAtOnce) and gives one
// character for each, in order: '1' noted, '0' not; a few queries by the
// table's key, whatever the notes number.
struct IImportTransaction : IUnknown {
    BEACON_INTERFACE_ID("{5B1E2C74-8A3D-4F0E-9C61-2D7A4E9B0C13}")
    static constexpr std::size_t kNotesAskedAtOnce = 500;
    virtual HRESULT BeginImport() = 0;
    virtual HRESULT EndImport(BSTR dataDigest, std::int32_t commit) = 0;
    virtual HRESULT IsDataImported(BSTR dataDigest, std::int32_t* imported) = 0;
    virtual HRESULT GetImportedDataVersion(BSTR* version) = 0;
    virtual HRESULT BeginNotesRead(BSTR* version) = 0;
    virtual HRESULT AreDataImported(BSTR dataDigests, BSTR* imported) = 0;
    virtual HRESULT EndNotesRead() = 0;

protected:
    ~IImportTransaction() = default;
};

// A whole history in one array: the count is 32-bit.
struct IExportData : IUnknown {
    BEACON_INTERFACE_ID("{05B60160-09AD-11D4-9E04-00E029102EFB}")
    virtual HRESULT GetExportDiaryData(_E_DATE_RANGE eDateRange, DATE* pdtStartDate, DATE* pdtEndDate,
                                       _S_DIARY_DATA** ppDiaryData, std::int32_t* pNumMeas) = 0;
    virtual HRESULT GetExportParamData(_E_DATE_RANGE eDateRange, DATE* pdtStartDate, DATE* pdtEndDate,
                                       _S_PARAM_DATA** ppParamData, std::int32_t* pNumMeas) = 0;

protected:
    ~IExportData() = default;
};

} // namespace VELMETAPATIENTLib
