/*
 * Gathers the module's interfaces in one COM class that holds a worker object for most subjects.
 * Calls about physicians, reports and shortcut items go straight from the inline methods to their
 * worker. The remaining methods are defined in CoOrviaData.cpp, where pointers are checked,
 * exceptions are mostly turned into HRESULTs and results are converted. A client is expected to
 * call SetLocale before asking for names and Initialize before using data kept in the database.
 */
#pragma once
// The system data object: names of events, insulins and time blocks, date
// ranges, system configuration, tips, physicians, report definitions and
// shortcut items.
#include "VelOrviaData/VelOrviaData.h"
#include "events/CEvents.h"
#include "events/CInsulins.h"
#include "physicians/CPhysicians.h"
#include "platform/com/ComObject.h"
#include "reports/CReports.h"
#include "shortcuts/CMyOrvia.h"
#include "time/CTimeBlockNames.h"
#include "tips/CTipTexts.h"

namespace OrviaData {

using namespace VELORVIADATALib;

// One object answers for eleven interfaces, so a client can move between them by QueryInterface
// and stay on the same instance. The workers are per object, while the language, the database
// connection and the name caches are shared by all instances in the process.
class CoOrviaData : public platform::com::ComObjectRoot,
                    public ILocale,
                    public IDateTimeRange,
                    public ISysConfig,
                    public IPhysicians,
                    public IEvents,
                    public IInsulins,
                    public IReports,
                    public IMyOrvia,
                    public VELORVIADATALib::ITips,
                    public VELORVIADATALib::ITimeBlocks,
                    public IOrvDataInit {
public:
    static constexpr CLSID Clsid = CLSID_CoOrviaData;
    // Lists the same eleven interfaces as the base list above. The two must be kept in step: an
    // interface added only as a base would be missing from the map.
    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        return platform::com::InterfaceMapOf<CoOrviaData, ILocale, IDateTimeRange, ISysConfig, IPhysicians, IEvents,
                                             IInsulins, IReports, IMyOrvia, VELORVIADATALib::ITips,
                                             VELORVIADATALib::ITimeBlocks, IOrvDataInit>();
    }
    // Static because registration happens without an object; the flag chooses between registering
    // and unregistering.
    static HRESULT UpdateRegistry(bool registering);

    // Counts the object among the live ones; the destructor counts it out and clears the shared
    // caches at 0.
    CoOrviaData();
    ~CoOrviaData();

    // IOrvDataInit
    HRESULT Initialize(std::uint32_t dwDBAccessKey) override;
    // ILocale
    HRESULT SetLocale(std::uint32_t locale) override;
    // IDateTimeRange
    HRESULT GetDateTimeForRange(_E_DATE_RANGE eDateRange, DATE* pdtStart, DATE* pdtEnd) override;
    // ITimeBlocks
    HRESULT GetTimeBlockName(_E_TIME_BLOCK eTimeBlk, BSTR* ppName, BSTR* ppAbbr) override;
    // IEvents
    HRESULT GetAllEvents(_S_EVENT** ppEvents, std::int16_t* pNumEvents) override;
    // Sets the output to null first, so it holds a string only after success.
    HRESULT GetEventName(_E_EVENT eEvent, BSTR* ppszEventName) override;
    // IInsulins
    HRESULT GetAllInsulins(_S_INSULIN** ppInsulins, std::int16_t* pNumIns) override;
    // Both outputs are required; if either is null the answer is E_POINTER.
    HRESULT GetInsulinName(_E_INSULIN eInsulin, BSTR* ppInsName, BSTR* ppInsAbbr) override;
    // Same record type and outputs as GetAllInsulins, so a caller can treat both lists alike.
    HRESULT GetTesseraMeterSpecificInsulins(_S_INSULIN** ppInsulins, std::int16_t* pNumIns) override;
    HRESULT IsTesseraSupportedInsulin(_E_INSULIN eInsulin) override;
    // The parameter is read and written: it brings the old value in and takes the converted one
    // out.
    HRESULT ConvertOldInsulin(_E_INSULIN* eInsulin) override;
    // ISysConfig
    HRESULT GetBackupDirectory(BSTR* ppszBackupDir) override;
    HRESULT GetExportDirectory(BSTR* ppszExportDir) override;
    HRESULT GetImportDirectory(BSTR* ppszImportDir) override;
    HRESULT GetMeterSerialPort(std::int16_t* pPort) override;
    HRESULT GetSchemaVersion(BSTR* ppszSchemaVer) override;
    // The Put methods answer with an HRESULT alone; the matching Validate method tells what is
    // wrong with a value.
    HRESULT PutBackupDirectory(BSTR pszBackupDir) override;
    HRESULT PutExportDirectory(BSTR pszExportDir) override;
    HRESULT PutImportDirectory(BSTR pszImportDir) override;
    HRESULT PutMeterSerialPort(std::int16_t nPort) override;
    // The four Validate methods store nothing. They return S_OK for DATA_VALID and E_FAIL for any
    // other verdict, which is still written to pValid.
    HRESULT ValidateBackupDirectory(BSTR pszBackupDir, _E_VALIDATION* pValid) override;
    HRESULT ValidateExportDirectory(BSTR pszExportDir, _E_VALIDATION* pValid) override;
    HRESULT ValidateImportDirectory(BSTR pszImportDir, _E_VALIDATION* pValid) override;
    HRESULT ValidateMeterSerialPort(std::int16_t nPort, _E_VALIDATION* pValid) override;
    // Gives the limits a value must meet, without needing a value to test.
    HRESULT GetBackupDirectoryValidationCriteria(_S_TEXT_DESCR* pValidCrit) override;
    HRESULT GetExportDirectoryValidationCriteria(_S_TEXT_DESCR* pValidCrit) override;
    HRESULT GetImportDirectoryValidationCriteria(_S_TEXT_DESCR* pValidCrit) override;
    HRESULT GetMeterSerialPortValidationCriteria(_S_NUMERIC_DESCR* pValidCrit) override;
    // ITips
    HRESULT GetAllTips(_S_TIP_MSG** ppTipText, std::int16_t* pNumTips) override;
    // Works in place on an array the caller provides, whereas GetAllTips returns a new one.
    HRESULT GetTipsText(_S_TIP_MSG* pTipText, std::int16_t nTips) override;
    // Each record brings its tip id and receives up to four texts, one for each locale in
    // parameter order.
    HRESULT GetTipsTranslations(_E_LOCALE eLocale1, _E_LOCALE eLocale2, _E_LOCALE eLocale3, _E_LOCALE eLocale4,
                                std::int16_t nNumTips, _S_TIP_MSG_TRANSLATIONS* pTipTranslations) override;
    // On success the id of the new tip is written into the record, so the caller can use it for
    // UpdateTip and DeleteTip.
    HRESULT AddTip(_S_TIP_MSG* pTipInfo) override;
    HRESULT UpdateTip(_S_TIP_MSG* pTipInfo) override;
    HRESULT DeleteTip(std::int32_t nTipMsgID) override;
    // IPhysicians
    HRESULT AddNewPhysician(_S_PHYSICIAN_INFO* p) override { return physicians_.AddNewPhysician(p); }
    // Like its neighbours for physicians, this passes arguments and result through unchanged, with
    // no null check or MethodShell at this level.
    HRESULT DeletePhysician(std::uint32_t id) override { return physicians_.DeletePhysician(id); }
    HRESULT GetAllPhysicians(_S_PHYSICIAN_INFO** pp, std::int16_t* n) override
    {
        return physicians_.GetAllPhysicians(pp, n);
    }
    HRESULT GetPhysicianInfo(_S_PHYSICIAN_INFO* p) override { return physicians_.GetPhysicianInfo(p); }
    HRESULT PutPhysicianInfo(_S_PHYSICIAN_INFO* p) override { return physicians_.PutPhysicianInfo(p); }
    HRESULT ValidatePhysicianInfo(_S_PHYSICIAN_INFO* p, _S_PHYSICIAN_INFO_VALIDATION* v) override
    {
        return physicians_.ValidatePhysicianInfo(p, v);
    }
    // Three interfaces declare a method of this name. The overloads differ by the record type of
    // the parameter, and each one goes to its own worker.
    HRESULT GetValidationCriteria(_S_PHYSICIAN_INFO_CRITERIA* c) override
    {
        return physicians_.GetValidationCriteria(c);
    }
    // IReports
    HRESULT AddReport(_S_REPORT_INFO* p) override { return reports_.AddReport(p); }
    HRESULT DeleteAllReportsForGroup(_E_REPORT_GROUP g) override { return reports_.DeleteAllReportsForGroup(g); }
    HRESULT DeleteReport(std::int16_t s) override { return reports_.DeleteReport(s); }
    HRESULT GetAllReportsForGroup(_E_REPORT_GROUP g, _S_REPORT_INFO_MINI** pp, std::int16_t* n) override
    {
        return reports_.GetAllReportsForGroup(g, pp, n);
    }
    HRESULT GetReportInfo(_S_REPORT_INFO* p) override { return reports_.GetReportInfo(p); }
    // Forwarded without TextMethod, so clearing the output and handling errors are left to
    // CReports.
    HRESULT GetSettings(std::int16_t s, BSTR* pp) override { return reports_.GetSettings(s, pp); }
    HRESULT PutReportInfo(_S_REPORT_INFO* p) override { return reports_.PutReportInfo(p); }
    HRESULT PutSettings(std::int16_t s, BSTR t) override { return reports_.PutSettings(s, t); }
    HRESULT ValidateReportInfo(_S_REPORT_INFO* p, _S_REPORT_INFO_VALIDATION* v) override
    {
        return reports_.ValidateReportInfo(p, v);
    }
    // The overload for report definitions, chosen by _S_REPORT_INFO_CRITERIA.
    HRESULT GetValidationCriteria(_S_REPORT_INFO_CRITERIA* c) override { return reports_.GetValidationCriteria(c); }
    // IMyOrvia
    HRESULT AddItem(_S_MY_ORVIA_ITEM* p) override { return myOrvia_.AddItem(p); }
    HRESULT GetAllItems(_S_MY_ORVIA_ITEM** pp, std::int16_t* n) override { return myOrvia_.GetAllItems(pp, n); }
    HRESULT GetItem(_S_MY_ORVIA_ITEM* p) override { return myOrvia_.GetItem(p); }
    HRESULT RemoveAllItems() override { return myOrvia_.RemoveAllItems(); }
    HRESULT RemoveItem(std::int16_t s) override { return myOrvia_.RemoveItem(s); }
    HRESULT ValidateMyOrviaItem(_S_MY_ORVIA_ITEM* p, _S_MY_ORVIA_ITEM_VALIDATION* v) override
    {
        return myOrvia_.ValidateMyOrviaItem(p, v);
    }
    // The overload for shortcut items, chosen by _S_MY_ORVIA_ITEM_CRITERIA.
    HRESULT GetValidationCriteria(_S_MY_ORVIA_ITEM_CRITERIA* c) override { return myOrvia_.GetValidationCriteria(c); }
    // The array stays a plain pointer and count here; neither is checked before the call.
    HRESULT ReplaceAllItems(_S_MY_ORVIA_ITEM* p, std::int16_t n) override { return myOrvia_.ReplaceAllItems(p, n); }

private:
    // The workers are held by value, so they live exactly as long as this object. The cache that
    // CEvents::FreeCache drops is reached through a static call and is not tied to this member.
    CEvents events_;
    // As with events_, the cache is freed by a static call when the last object goes.
    CInsulins insulins_;
    CMyOrvia myOrvia_;
    CPhysicians physicians_;
    CReports reports_;
    // The tip map is built by Initialize and released with the last object, both through static
    // calls, so it is not owned by this member.
    CTipTexts tipTexts_;
    // Used by GetTimeBlockName, which passes in the current satellite texts on each call.
    CTimeBlockNames timeBlockNames_;
};

} // namespace OrviaData
