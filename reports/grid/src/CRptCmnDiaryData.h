#pragma once
// The model of the diary-data report: the open patient's diary, the chosen
// date range (all records, or a range of days), the unit and presentation
// services of the system data, and the display formatter. The grid, the
// record dialog and the control read, write, convert and format diary
// records through it only.
//
// Failures of the stores reach the caller as platform::com::ComError; a
// missing object or interface raises E_POINTER. User-interface thread only.
#include "VelReport/CBgCommon.h"
#include "VelReport/CReportCommon.h"
#include "VelReport/CTimeRangeSelection.h"

#include "VelMetaPatient/VelMetaPatient.h"
#include "VelOrviaData/VelOrviaData.h"
#include "VelUtilities/CFormatOrvData.h"
#include "VelUtilities/CLocaleDateTime.h"
#include "data/patient/diary/CDiaryDataRs.h"
#include "platform/com/ComPtr.h"
#include "platform/db/RecordBinding.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform::db {
class Recordset;
}

class CRptCmnDiaryData : public CReportCommon, public CTimeRangeSelection, public CBgCommon {
public:
    // The record-set codes the diary store answers that the model lets pass.
    static constexpr HRESULT E_STORE_NOTHING_CHANGED = MakeHResult(0xCFCF0013u);
    static constexpr HRESULT E_STORE_RECORDS_PER_MINUTE = MakeHResult(0xCFCF0011u);
    // A record already exists at that date and time.
    static constexpr HRESULT E_STORE_RECORD_EXISTS = MakeHResult(0xCFCF000Cu);

    CRptCmnDiaryData();
    ~CRptCmnDiaryData() override;
    CRptCmnDiaryData(const CRptCmnDiaryData&) = delete;
    CRptCmnDiaryData& operator=(const CRptCmnDiaryData&) = delete;

    // The report's name (string 115) and the range ALL with zero dates in the
    // module's locale; unless `localeOnly`, also the system-data and
    // measurement objects and the locale object.
    void Initialize(bool localeOnly);
    // Takes the patient and its diary (none when the patient offers none);
    // the formatter reads the patient's meter data.
    void PutMetaPatient(platform::com::ComPtr<IUnknown> patient) override;
    std::optional<std::string> GetTitle() const override;
    // ALL, then RANGE.
    void GetDateRangeList(VELORVIADATALib::_E_DATE_RANGE** ranges, short* count) override;
    void GetDateRangeListStrings(BSTR** names, short* count) override;

    // Blood glucose and carbohydrates of a record between the standard and the display unit.
    virtual void ToDisplayUnits(VELMETAPATIENTLib::_S_DIARY_DATA& record);
    virtual void ToStandardUnits(VELMETAPATIENTLib::_S_DIARY_DATA& record);

    bool HasDiary() const { return static_cast<bool>(diary_); }
    // A new record set of the chosen range for the grid; null without a
    // diary or when the report library refused the range. The model keeps a
    // set of its own, bound to its record buffer, for ReadRecord.
    platform::com::ComPtr<IUnknown> GetRecordset();
    long GetRecordCount() const;
    VELMETAPATIENTLib::_S_DIARY_DATA ReadRecord(long index);
    VELMETAPATIENTLib::_S_DIARY_DATA GetDefaultRecord();
    // Adds the record (the store's merge choice `merge`); a record outside a
    // chosen range of days widens the range to it. Answers whether the
    // store reported too many records in one minute.
    bool AddRecord(VELMETAPATIENTLib::_S_DIARY_DATA& record, VELMETAPATIENTLib::_E_MERGE merge);
    void UpdateRecord(long index, VELMETAPATIENTLib::_S_DIARY_DATA& record);
    // Deletes the rows at the record indexes (any number, in any order, a
    // row named twice deleted once), in as many calls of the store as its
    // 16-bit count needs.
    void DeleteRecords(std::vector<std::uint32_t> indexes);
    long GetRecordIndex(DATE dateTime);
    // Throws ExBGRecordValidation when the store refuses the record.
    void ValidateRecord(VELMETAPATIENTLib::_S_DIARY_DATA& record);

    VELORVIADATALib::_S_MEAS_DISPLAY_PARAM GetMeasDisplayParameters(VELORVIADATALib::_E_MEAS_PARAM parameter);
    VELORVIADATALib::_S_ITEM_DISPLAY_PARAM GetItemDisplayParameters(VELORVIADATALib::_E_DISPLAY_ITEM item);
    // Blood-glucose and carbohydrate display-unit abbreviations; "???" for
    // each one a failure left empty.
    std::pair<std::string, std::string> GetUnitLabels();
    // Empty for 0.
    std::string FormatBGValue(double value, VELORVIADATALib::_E_METER_RANGE range, bool valueIsStdUnit);
    std::string FormatCarbValue(double value, bool valueIsStdUnit);
    std::string FormatDose(double value);
    std::string FormatNumber(double value, std::int16_t precision);
    double ParseNumber(const std::string& text);
    static std::string FormatTwoDigits(std::int16_t n);
    // String `id` of the module's satellite cut to `characters`; empty when missing.
    static std::string ModuleString(std::uint32_t id, int characters);
    // Sunday (1) to Saturday (7); empty for anything else.
    std::string GetDayAbbrev(int day);
    static std::string GetTimeBlockName(std::int32_t block);
    // Event 0: string 135; else the system's name of the event.
    std::string GetEventText(VELORVIADATALib::_E_EVENT event);
    std::vector<VELORVIADATALib::_E_EVENT> GetPatientEvents();

    CFormatOrvData& Formatter() { return formatter_; }
    CLocaleDateTime& LocaleDateTime() { return dateTime_; }

private:
    template <class I>
    platform::com::ComPtr<I> Measurement(const platform::com::ComPtr<I>& held) const;
    VELMETAPATIENTLib::IDiaryData& Diary() const;

    CLocaleDateTime dateTime_;
    platform::com::ComPtr<VELMETAPATIENTLib::IDiaryData> diary_;
    CFormatOrvData formatter_;
    std::shared_ptr<platform::db::Recordset> recordset_;
    MetaPatient::CDiaryDataRs record_;
    platform::db::RecordBinding binding_;
    platform::com::ComPtr<VELORVIADATALib::IUnitConv> unitConv_;
    platform::com::ComPtr<VELORVIADATALib::IUnits> units_;
    platform::com::ComPtr<VELORVIADATALib::IPresentation> presentation_;
};
