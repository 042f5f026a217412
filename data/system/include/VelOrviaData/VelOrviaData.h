/*
 * Defines the binary contract between the system data store and its clients: identifiers, plain
 * records and COM interfaces, with no implementation. Data travels in records holding raw BSTR
 * pointers, and outcomes come back as HRESULTs. Several records have two companions, one with an
 * _E_VALIDATION result per field and one with the limits per field, so a client can fetch the
 * criteria, validate an edited record and then store it. Text ownership follows the COM rules: a
 * string passed in stays the caller's, and a string handed out is freed by the caller.
 */
#pragma once
// The VelOrviaData type library: class and interface identifiers, interface
// records and interfaces of the system data store. Clients include only this
// header (and link nothing: objects are created by class identifier).
#include <cstdint>

#include "VelDBAccess/VelDBAccess.h"
#include "VelOrviaData/VelOrviaDataTypes.h"
#include "VelUtilities/ILocale.h"
#include "platform/com/Bstr.h"
#include "platform/com/Unknown.h"
#include "platform/sys/OleDate.h"

namespace VELORVIADATALib {

inline constexpr GUID LIBID_VELORVIADATALib = "{1550D7F1-03EC-11D4-9DFC-00E029102EFB}"_guid;
inline constexpr CLSID CLSID_CoOrviaData = "{1550D803-03EC-11D4-9DFC-00E029102EFB}"_guid;
inline constexpr CLSID CLSID_CoMeasurement = "{E2EBADF5-1092-11D4-8289-0000C0445AE9}"_guid;
inline constexpr CLSID CLSID_CoBackupRestore = "{92035F72-647F-11D4-9E7B-00E029102EFB}"_guid;

using ::ILocale;
// The backup and restore object's initialisation is declared by the access
// broker's type library.
using VELDBACCESSLib::_S_DB_RESTORE_APP_INFO;
using VELDBACCESSLib::IBkupRstorInit;

// ---- Criteria descriptors of validated fields ----
struct _S_NUMERIC_DESCR {
    // Look at this flag before using the limits. The physician key, for one, has criteria of 1 to
    // 999999 that are marked not applicable, and its range is not checked. The flag is a 32-bit
    // integer to keep the record's layout plain, with 0 meaning false.
    std::int32_t bApplicable;
    double dMinValue;
    double dMaxValue;
    double dDefaultValue;
    std::uint16_t nPrecision;
    double dIncrement;
};

struct _S_TEXT_DESCR {
    std::int32_t bApplicable;
    std::int32_t bRequired;
    // Longest text accepted, in characters. A physician's title, for example, has the rule 12 and
    // is not required, while the last name has 40 and is required.
    std::uint16_t nMaxLen;
};

struct _S_DATIME_DESCR {
    std::int32_t bApplicable;
    std::int32_t bHasDate;
    std::int32_t bHasTime;
    std::int32_t bCurrentDateDefault;
    std::int32_t bCurrentTimeDefault;
    // An OLE date: whole days since 30 December 1899, with the time of day as the fraction, so
    // 1.25 is 31 December 1899 at 06:00.
    DATE datimDefault;
};

// ---- Units and categories ----
struct _S_MEAS_CATEGORY {
    _E_MEAS_PARAM eMeasCategory;
    // Copying the record copies this pointer and not the text. Only one of the copies may free the
    // string.
    BSTR pszMeasName;
};

struct _S_CARB_INFO {
    _E_UNIT_OF_MEAS eUnit;
    _E_CARB_CONVERSION eCarbConv;
    BSTR pszName;
    BSTR pszAbbr;
    // Multiply an amount in this unit by the factor to get grams, and divide to go back: with a
    // factor of 12, 2.5 units are 30 g. A factor of 0 could not be divided by.
    double dConvFactor; // grams of carbohydrate in one of the unit
};

// The field names repeat those of _S_CARB_INFO, but each holds a result code. pszName is therefore
// no string here, and nothing in this record needs freeing.
struct _S_CUSTOM_CARB_VALIDATION {
    _E_VALIDATION eUnit;
    _E_VALIDATION eCarbConv;
    _E_VALIDATION pszName;
    _E_VALIDATION pszAbbr;
    _E_VALIDATION dConvFactor;
};

// Enumerations are described by numeric criteria just as true numbers are. The prefix tells the
// kind of descriptor: int and fp are numeric, txt is text.
struct _S_CARB_INFO_CRITERIA {
    _S_NUMERIC_DESCR intUnit;
    _S_NUMERIC_DESCR intCarbConv;
    _S_TEXT_DESCR txtName;
    _S_TEXT_DESCR txtAbbr;
    _S_NUMERIC_DESCR fpConvFactor;
};

struct _S_MEAS_CATEGORY_UNIT {
    _E_MEAS_PARAM eMeasCategory;
    _E_UNIT_OF_MEAS eUnit;
};

struct _S_MEAS_CATEGORY_UNIT_VALIDATION {
    _E_VALIDATION eMeasCategory;
    _E_VALIDATION eUnit;
};

struct _S_MEAS_CATEGORY_UNIT_CRITERIA {
    _S_NUMERIC_DESCR intMeasCategory;
    _S_NUMERIC_DESCR intUnit;
};

struct _S_MEAS_DISPLAY_PARAM {
    _E_UNIT_OF_MEAS eUnit;
    // The maximum stands before the minimum, the reverse of _S_NUMERIC_DESCR, and nPrecision is
    // signed here. Initialise by field name or check the order, because swapped limits would
    // compile without complaint.
    double dMaxLimit;
    double dMinLimit;
    std::int16_t nPrecision;
    double dIncrement;
};

struct _S_ITEM_DISPLAY_PARAM {
    // GetItemDisplayParameters has no separate parameter for the item, so this field is the only
    // place in the call that can name it. GetMeasDisplayParameters differs in taking its category
    // as an argument of its own.
    _E_DISPLAY_ITEM eItem;
    double dMaxLimit;
    double dMinLimit;
    std::int16_t nPrecision;
    double dIncrement;
};

// ---- Events and insulins ----
struct _S_EVENT {
    _E_EVENT eEvent;
    BSTR pszEventName;
};

struct _S_INSULIN {
    _E_INSULIN eInsulin;
    BSTR pszInsName;
    BSTR pszInsAbbr;
};

// ---- Tips ----
struct _S_TIP_MSG {
    std::int32_t nTipMsgID;
    _E_TIP_MSG eTipMsg;
    BSTR pszText;
};

// The four fixed text slots correspond in number to the four locales of GetTipsTranslations.
// Supporting a fifth language in one call would change both this layout and that signature.
struct _S_TIP_MSG_TRANSLATIONS {
    std::int32_t nTipMsgID;
    BSTR pszLang1Text;
    BSTR pszLang2Text;
    BSTR pszLang3Text;
    BSTR pszLang4Text;
};

// ---- Physicians ----
struct _S_PHYSICIAN_INFO {
    // Key given by the database, with 0 standing for a physician not yet stored. AddNewPhysician
    // writes the new key here after the insert and overwrites whatever the field held.
    std::uint32_t orvyPhysicianID;
    BSTR pszTitle;
    // First and last name are the two required texts. Together with the title they also decide
    // whether another physician counts as a namesake.
    BSTR pszFirstName;
    BSTR pszLastName;
    BSTR pszAddrLine1;
    BSTR pszAddrLine2;
    BSTR pszCity;
    BSTR pszStateOrProv;
    BSTR pszPostalCode;
    BSTR pszPhone;
    BSTR pszEmergPhone;
    BSTR pszFax;
    BSTR pszEmail;
};

// The results are cleared first and every field is then checked, even after one has failed, so a
// form can mark all the wrong fields after a single call.
struct _S_PHYSICIAN_INFO_VALIDATION {
    _E_VALIDATION orvyPhysicianID;
    _E_VALIDATION pszTitle;
    _E_VALIDATION pszFirstName;
    _E_VALIDATION pszLastName;
    _E_VALIDATION pszAddrLine1;
    _E_VALIDATION pszAddrLine2;
    _E_VALIDATION pszCity;
    _E_VALIDATION pszStateOrProv;
    _E_VALIDATION pszPostalCode;
    _E_VALIDATION pszPhone;
    _E_VALIDATION pszEmergPhone;
    _E_VALIDATION pszFax;
    _E_VALIDATION pszEmail;
};

// Filled from the same rule table that the validation reads, so the limits shown to a user are the
// ones enforced.
struct _S_PHYSICIAN_INFO_CRITERIA {
    _S_NUMERIC_DESCR intOrvyPhysicianID;
    _S_TEXT_DESCR txtTitle;
    _S_TEXT_DESCR txtFirstName;
    _S_TEXT_DESCR txtLastName;
    _S_TEXT_DESCR txtAddrLine1;
    _S_TEXT_DESCR txtAddrLine2;
    _S_TEXT_DESCR txtCity;
    _S_TEXT_DESCR txtStateOrProv;
    _S_TEXT_DESCR txtPostalCode;
    _S_TEXT_DESCR txtPhone;
    _S_TEXT_DESCR txtEmergPhone;
    _S_TEXT_DESCR txtFax;
    _S_TEXT_DESCR txtEmail;
};

// ---- Report definitions ----
struct _S_REPORT_INFO {
    _E_REPORT_GROUP eGroup;
    // DeleteReport, GetSettings and PutSettings take this number without a group, so it has to
    // identify a report across the groups and not just within one.
    std::int16_t nSequence;
    BSTR pszRptGUID;
    BSTR pszName;
    BSTR pszVersion;
    BSTR pszSettings;
};

// The short form returned when listing a group. It leaves out the group, which the caller has just
// named, and the texts that GetReportInfo supplies.
struct _S_REPORT_INFO_MINI {
    std::int16_t nSequence;
    BSTR pszRptGUID;
};

struct _S_REPORT_INFO_VALIDATION {
    _E_VALIDATION eGroup;
    _E_VALIDATION nSequence;
    _E_VALIDATION pszRptGUID;
    _E_VALIDATION pszName;
    _E_VALIDATION pszVersion;
    _E_VALIDATION pszSettings;
};

struct _S_REPORT_INFO_CRITERIA {
    _S_NUMERIC_DESCR intGroup;
    _S_NUMERIC_DESCR intSequence;
    _S_TEXT_DESCR txtRptGUID;
    _S_TEXT_DESCR txtName;
    _S_TEXT_DESCR txtVersion;
    _S_TEXT_DESCR txtSettings;
};

// ---- Shortcut items ----
struct _S_MY_ORVIA_ITEM {
    std::int16_t nItemSequence;
    _E_SHORTCUT_BAR_ITEM eType;
    std::int32_t nOrder;
    std::int32_t nId;
};

struct _S_MY_ORVIA_ITEM_VALIDATION {
    _E_VALIDATION nItemSequence;
    _E_VALIDATION eType;
    _E_VALIDATION nOrder;
    _E_VALIDATION nId;
};

struct _S_MY_ORVIA_ITEM_CRITERIA {
    _S_NUMERIC_DESCR intItemSequence;
    _S_NUMERIC_DESCR intType;
    _S_NUMERIC_DESCR intOrder;
    _S_NUMERIC_DESCR intId;
};

// =================== Interfaces ===================

struct IOrvDataInit : IUnknown {
    // The identifier stands for exactly this list of methods in this order, because clients call
    // them by vtable slot. Adding, removing or reordering methods under an unchanged identifier
    // would make a client built earlier call the wrong one. The same holds for the interfaces
    // below.
    BEACON_INTERFACE_ID("{39DC54D0-6CA6-11D5-9FB3-00E029102EFB}")
    virtual HRESULT Initialize(std::uint32_t dwDBAccessKey) = 0;

protected:
    // Protected, so that a client cannot delete the object through the interface and must call
    // Release. It is not virtual, as a virtual destructor would add entries to the vtable and
    // break the COM layout.
    ~IOrvDataInit() = default;
};

struct IDateTimeRange : IUnknown {
    // One start and one end describe a single continuous span. Weekday or workday bits in
    // eDateRange cannot be expressed by this pair.
    BEACON_INTERFACE_ID("{4D4A5E33-0D40-4877-9BD4-CE21B8314A15}")
    virtual HRESULT GetDateTimeForRange(_E_DATE_RANGE eDateRange, DATE* pdtStart, DATE* pdtEnd) = 0;

protected:
    ~IDateTimeRange() = default;
};

struct ITimeBlocks : IUnknown {
    BEACON_INTERFACE_ID("{D7CFE5F4-19E0-4F39-B65F-D6E996D4152B}")
    virtual HRESULT GetTimeBlockName(_E_TIME_BLOCK eTimeBlk, BSTR* ppName, BSTR* ppAbbr) = 0;

protected:
    ~ITimeBlocks() = default;
};

struct ISysConfig : IUnknown {
    BEACON_INTERFACE_ID("{B7EEBBEF-9949-465D-B4FD-8BF2FAEB0904}")
    virtual HRESULT GetBackupDirectory(BSTR* ppszBackupDir) = 0;
    virtual HRESULT GetExportDirectory(BSTR* ppszExportDir) = 0;
    virtual HRESULT GetImportDirectory(BSTR* ppszImportDir) = 0;
    virtual HRESULT GetMeterSerialPort(std::int16_t* pPort) = 0;
    virtual HRESULT GetSchemaVersion(BSTR* ppszSchemaVer) = 0;
    virtual HRESULT PutBackupDirectory(BSTR pszBackupDir) = 0;
    virtual HRESULT PutExportDirectory(BSTR pszExportDir) = 0;
    virtual HRESULT PutImportDirectory(BSTR pszImportDir) = 0;
    virtual HRESULT PutMeterSerialPort(std::int16_t nPort) = 0;
    // Two answers come back: the HRESULT for the call and *pValid for the value. Check both before
    // relying on the directory.
    virtual HRESULT ValidateBackupDirectory(BSTR pszBackupDir, _E_VALIDATION* pValid) = 0;
    virtual HRESULT ValidateExportDirectory(BSTR pszExportDir, _E_VALIDATION* pValid) = 0;
    virtual HRESULT ValidateImportDirectory(BSTR pszImportDir, _E_VALIDATION* pValid) = 0;
    virtual HRESULT ValidateMeterSerialPort(std::int16_t nPort, _E_VALIDATION* pValid) = 0;
    virtual HRESULT GetBackupDirectoryValidationCriteria(_S_TEXT_DESCR* pValidCrit) = 0;
    virtual HRESULT GetExportDirectoryValidationCriteria(_S_TEXT_DESCR* pValidCrit) = 0;
    virtual HRESULT GetImportDirectoryValidationCriteria(_S_TEXT_DESCR* pValidCrit) = 0;
    virtual HRESULT GetMeterSerialPortValidationCriteria(_S_NUMERIC_DESCR* pValidCrit) = 0;

protected:
    ~ISysConfig() = default;
};

// Adding and putting run the same checks as ValidatePhysicianInfo before they write, first the
// fields and then the namesakes, so validating beforehand is optional. Renaming physician 9 to the
// name and title of physician 4 is refused with E_ODT_PHYSICIAN_EXISTS, while saving 9 under a
// name nobody else has passes.
struct IPhysicians : IUnknown {
    BEACON_INTERFACE_ID("{3D518E38-AD12-4302-BCDB-0C4E76B1B427}")
    virtual HRESULT AddNewPhysician(_S_PHYSICIAN_INFO* pPhysInfo) = 0;
    // A key of 0 is refused with E_ODT_INVALID_ARG before the database is touched.
    virtual HRESULT DeletePhysician(std::uint32_t orvyPhysID) = 0;
    // Each record in the array carries its own newly made strings. Free those first and the array
    // afterwards, since releasing the array alone would leak them. The 16-bit count can express at
    // most 32767 records.
    virtual HRESULT GetAllPhysicians(_S_PHYSICIAN_INFO** ppPhysInfo, std::int16_t* pNumPhys) = 0;
    // The record is both question and answer: set orvyPhysicianID before the call. Key 0 gives
    // E_ODT_VALIDATION_ERR and an unknown key E_ODT_RECORD_NOT_FOUND. Success replaces the whole
    // record without freeing the text pointers it held, so pass one that owns no strings.
    virtual HRESULT GetPhysicianInfo(_S_PHYSICIAN_INFO* pPhysInfo) = 0;
    // Writes all twelve texts, not just the changed ones. A null optional text empties the stored
    // one, so read the record first, change it and then put it back.
    virtual HRESULT PutPhysicianInfo(_S_PHYSICIAN_INFO* pPhysInfo) = 0;
    // E_ODT_VALIDATION_ERR means that *pValid names at least one bad field. With
    // E_ODT_PHYSICIAN_EXISTS every field reads DATA_VALID, because the namesake check runs only
    // after the fields have passed.
    virtual HRESULT ValidatePhysicianInfo(_S_PHYSICIAN_INFO* pPhysInfo, _S_PHYSICIAN_INFO_VALIDATION* pValid) = 0;
    virtual HRESULT GetValidationCriteria(_S_PHYSICIAN_INFO_CRITERIA* pValidCrit) = 0;

protected:
    ~IPhysicians() = default;
};

struct IEvents : IUnknown {
    BEACON_INTERFACE_ID("{0CC6086F-3EFB-46FD-A1BF-CD1DBDCC15EB}")
    virtual HRESULT GetAllEvents(_S_EVENT** ppEvents, std::int16_t* pNumEvents) = 0;
    virtual HRESULT GetEventName(_E_EVENT eEvent, BSTR* ppszEventName) = 0;

protected:
    ~IEvents() = default;
};

struct IInsulins : IUnknown {
    BEACON_INTERFACE_ID("{871773F6-0DBE-4778-B269-B63EC4CD98AD}")
    virtual HRESULT GetAllInsulins(_S_INSULIN** ppInsulins, std::int16_t* pNumIns) = 0;
    virtual HRESULT GetInsulinName(_E_INSULIN eInsulin, BSTR* ppInsName, BSTR* ppInsAbbr) = 0;
    virtual HRESULT GetTesseraMeterSpecificInsulins(_S_INSULIN** ppInsulins, std::int16_t* pNumIns) = 0;
    // With no output parameter, the answer can only travel in the HRESULT. Compare the code
    // itself, as SUCCEEDED is true for S_OK and S_FALSE alike.
    virtual HRESULT IsTesseraSupportedInsulin(_E_INSULIN eInsulin) = 0;
    // The value is passed by pointer and can be rewritten in place. Keep a copy if the old
    // identifier is still needed.
    virtual HRESULT ConvertOldInsulin(_E_INSULIN* eInsulin) = 0;

protected:
    ~IInsulins() = default;
};

struct IReports : IUnknown {
    BEACON_INTERFACE_ID("{32D87AE1-059B-11D4-9DFF-00E029102EFB}")
    virtual HRESULT AddReport(_S_REPORT_INFO* pInfo) = 0;
    virtual HRESULT DeleteAllReportsForGroup(_E_REPORT_GROUP eGroup) = 0;
    virtual HRESULT DeleteReport(std::int16_t nSequence) = 0;
    virtual HRESULT GetAllReportsForGroup(_E_REPORT_GROUP eGroup, _S_REPORT_INFO_MINI** ppReports,
                                          std::int16_t* pNumReports) = 0;
    virtual HRESULT GetReportInfo(_S_REPORT_INFO* pInfo) = 0;
    virtual HRESULT GetSettings(std::int16_t nSequence, BSTR* ppszSettings) = 0;
    virtual HRESULT PutReportInfo(_S_REPORT_INFO* pInfo) = 0;
    virtual HRESULT PutSettings(std::int16_t nSequence, BSTR pszSettings) = 0;
    virtual HRESULT ValidateReportInfo(_S_REPORT_INFO* pInfo, _S_REPORT_INFO_VALIDATION* pValid) = 0;
    virtual HRESULT GetValidationCriteria(_S_REPORT_INFO_CRITERIA* pValidCrit) = 0;

protected:
    ~IReports() = default;
};

struct IMyOrvia : IUnknown {
    BEACON_INTERFACE_ID("{87F89B58-609C-42DF-881C-D9A5E8B17552}")
    virtual HRESULT AddItem(_S_MY_ORVIA_ITEM* pItem) = 0;
    virtual HRESULT GetAllItems(_S_MY_ORVIA_ITEM** ppItems, std::int16_t* pNumItems) = 0;
    virtual HRESULT GetItem(_S_MY_ORVIA_ITEM* pItem) = 0;
    // Clearing the list and then calling AddItem repeatedly are separate steps, so a failure
    // between them leaves a partial list. Use ReplaceAllItems where the change must be all or
    // nothing.
    virtual HRESULT RemoveAllItems() = 0;
    virtual HRESULT RemoveItem(std::int16_t nSequence) = 0;
    virtual HRESULT ValidateMyOrviaItem(_S_MY_ORVIA_ITEM* pItem, _S_MY_ORVIA_ITEM_VALIDATION* pValid) = 0;
    virtual HRESULT GetValidationCriteria(_S_MY_ORVIA_ITEM_CRITERIA* pValidCrit) = 0;
    // Every item replaced by these in one transaction: all stored, or none changed.
    virtual HRESULT ReplaceAllItems(_S_MY_ORVIA_ITEM* pItems, std::int16_t nNumItems) = 0;

protected:
    ~IMyOrvia() = default;
};

// The system data store's tips (the patient object has an ITips of its own).
struct ITips : IUnknown {
    BEACON_INTERFACE_ID("{C323B32F-1117-4B9B-8F77-DA9650B2058C}")
    virtual HRESULT GetAllTips(_S_TIP_MSG** ppTipText, std::int16_t* pNumTips) = 0;
    // The caller provides the array here and nTips gives its length, whereas GetAllTips hands back
    // an array of its own.
    virtual HRESULT GetTipsText(_S_TIP_MSG* pTipText, std::int16_t nTips) = 0;
    virtual HRESULT GetTipsTranslations(_E_LOCALE eLocale1, _E_LOCALE eLocale2, _E_LOCALE eLocale3, _E_LOCALE eLocale4,
                                        std::int16_t nNumTips, _S_TIP_MSG_TRANSLATIONS* pTipTranslations) = 0;
    virtual HRESULT AddTip(_S_TIP_MSG* pTipInfo) = 0;
    virtual HRESULT UpdateTip(_S_TIP_MSG* pTipInfo) = 0;
    virtual HRESULT DeleteTip(std::int32_t nTipMsgID) = 0;

protected:
    ~ITips() = default;
};

struct IMeasCategories : IUnknown {
    BEACON_INTERFACE_ID("{826350C4-91D9-4AE7-981C-0A9754621504}")
    virtual HRESULT GetAllMeasCategories(_S_MEAS_CATEGORY** ppMeasCategories, std::int16_t* pNumCat) = 0;
    virtual HRESULT GetMeasName(_E_MEAS_PARAM eMeas, BSTR* ppszMeasName) = 0;

protected:
    ~IMeasCategories() = default;
};

struct IUnits : IUnknown {
    BEACON_INTERFACE_ID("{393F25B2-BFD7-4FB5-A322-758837B0783C}")
    virtual HRESULT GetStandardUnit(_E_MEAS_PARAM eMeasParam, _E_UNIT_OF_MEAS* peStdUnit) = 0;
    virtual HRESULT GetUnitName(_E_UNIT_OF_MEAS eUnit, BSTR* ppszName) = 0;
    virtual HRESULT GetUnitAbbr(_E_UNIT_OF_MEAS eUnit, BSTR* ppszAbbr) = 0;
    virtual HRESULT GetAllCarbsInfo(_S_CARB_INFO** ppCarbs, std::int16_t* pNumCarbs) = 0;
    virtual HRESULT GetCarbInfo(_S_CARB_INFO* pCarb) = 0;
    virtual HRESULT AddCustomCarb(_S_CARB_INFO* pCustomCarb) = 0;
    virtual HRESULT UpdateCustomCarb(_S_CARB_INFO* pCustomCarb) = 0;
    virtual HRESULT DeleteCustomCarb(_E_UNIT_OF_MEAS eUnit) = 0;
    virtual HRESULT ValidateCustomCarb(_S_CARB_INFO* pCustomCarb, _S_CUSTOM_CARB_VALIDATION* pValid) = 0;
    virtual HRESULT GetCarbValidationCriteria(_S_CARB_INFO_CRITERIA* pValidCrit) = 0;
    virtual HRESULT GetDisplayUnit(_E_MEAS_PARAM eMeasParam, _E_UNIT_OF_MEAS* peDisplayUnit) = 0;
    virtual HRESULT GetDisplayUnits(_S_MEAS_CATEGORY_UNIT* pMeasUnits, std::int16_t nNumMeas) = 0;
    virtual HRESULT PutDisplayUnits(_S_MEAS_CATEGORY_UNIT* pMeasUnits, std::int16_t nNumMeas) = 0;
    // One count covers both arrays, so pValid needs room for nNumMeas results, matched by position
    // to the entries of pMeasUnits.
    virtual HRESULT ValidateDisplayUnits(_S_MEAS_CATEGORY_UNIT* pMeasUnits, _S_MEAS_CATEGORY_UNIT_VALIDATION* pValid,
                                         std::int16_t nNumMeas) = 0;
    virtual HRESULT GetMeasUnitValidationCriteria(_S_MEAS_CATEGORY_UNIT_CRITERIA* pValidCrit) = 0;

protected:
    ~IUnits() = default;
};

struct IUnitConv : IUnknown {
    BEACON_INTERFACE_ID("{A8DF37B0-D323-4BBC-BE4F-1E367D368EBC}")
    virtual HRESULT Convert(_E_MEAS_PARAM eParam, _E_UNIT_OF_MEAS eFromUnit, double dFromValue, _E_UNIT_OF_MEAS eToUnit,
                            double* pdToValue) = 0;
    // No source unit is passed: the value has to be in the standard unit of eParam already, which
    // IUnits::GetStandardUnit reports.
    virtual HRESULT FromStandard(_E_MEAS_PARAM eParam, double dStdvalue, _E_UNIT_OF_MEAS eToUnit,
                                 double* pdToValue) = 0;
    virtual HRESULT ToStandard(_E_MEAS_PARAM eParam, _E_UNIT_OF_MEAS eFromUnit, double dFromValue,
                               double* pdStdValue) = 0;

protected:
    ~IUnitConv() = default;
};

struct IPresentation : IUnknown {
    BEACON_INTERFACE_ID("{071E5F2C-8355-4CDA-BB5F-521AAA5F0C5F}")
    virtual HRESULT GetMeasDisplayParameters(_E_MEAS_PARAM eMeasParam, _S_MEAS_DISPLAY_PARAM* pDisplayParams) = 0;
    // dValue does not reveal its unit; bValueIsStdUnit does. The flag matters for glucose, where
    // 10 mmol/L is about 180 mg/dL, so a wrong flag can put the shown value off by a factor of
    // about 18.
    virtual HRESULT GetMeasDisplayText(_E_MEAS_PARAM eMeasParam, double dValue, std::int32_t bValueIsStdUnit,
                                       _E_METER_RANGE eMeterRange, BSTR* ppText) = 0;
    virtual HRESULT GetCSVMeasDisplayText(_E_MEAS_PARAM eMeasParam, double dValue, std::int32_t bValueIsStdUnit,
                                          _E_METER_RANGE eMeterRange, BSTR* ppText) = 0;
    virtual HRESULT GetItemDisplayParameters(_S_ITEM_DISPLAY_PARAM* pDisplayParams) = 0;
    virtual HRESULT GetItemDisplayText(_E_DISPLAY_ITEM eItem, double dValue, BSTR* ppText) = 0;
    virtual HRESULT GetCSVItemDisplayText(_E_DISPLAY_ITEM eItem, double dValue, BSTR* ppText) = 0;
    virtual HRESULT GetNumberAsDisplayText(double dValue, std::int16_t nPrecision, BSTR* ppText) = 0;
    virtual HRESULT GetValueFromText(BSTR pText, double* pdValue) = 0;

protected:
    ~IPresentation() = default;
};

struct IBackup : IUnknown {
    BEACON_INTERFACE_ID("{2C1A3094-94CB-4606-AFD6-AD33288D56F2}")
    virtual HRESULT BackupDatabase(BSTR pszBackupDirectory) = 0;
    virtual HRESULT GetBackupFilterFileInfo(BSTR* ppszFileExt, BSTR* ppszFileDescription) = 0;

protected:
    ~IBackup() = default;
};

struct IRestore : IUnknown {
    BEACON_INTERFACE_ID("{8BEF8F3B-074E-4503-A86E-6340BB47E4F2}")
    virtual HRESULT RestoreDatabase(BSTR pszRestoreFileFrom) = 0;
    virtual HRESULT RevertDatabase() = 0;
    // Both parameters are pointers to a BSTR and receive strings, although their names read like
    // plain texts.
    virtual HRESULT GetRestoreFilterFileInfo(BSTR* pszFileExt, BSTR* pszFileDescription) = 0;

protected:
    ~IRestore() = default;
};

} // namespace VELORVIADATALib
