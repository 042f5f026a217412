#include "reports/grid/src/CRptCmnDiaryData.h"

#include "reports/common/COrvControlModuleExt.h"
#include "reports/grid/src/ExBGRecordValidation.h"

#include "VelReport/ExReport.h"
#include "VelReport/VelReport.h"
#include "VelUtilities/CStrTimeBlock.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComError.h"
#include "platform/db/DbInterfaces.h"
#include "platform/db/Recordset.h"
#include "platform/locale/Locale.h"
#include "platform/sys/Clock.h"

#include <QString>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace VELMETAPATIENTLib;
using namespace VELORVIADATALib;
namespace com = platform::com;

namespace {

// The user's default locale, as the report's pictures and names use it.
constexpr unsigned long kUserDefaultLocale = 1024;

std::string Take(BSTR text) { return com::Bstr::Attach(text).ToUtf8(); }

template <class I>
com::ComPtr<I> As(IUnknown* object, const char* what)
{
    com::ComPtr<I> itf;
    if (!object || FAILED(object->QueryInterface(I::Iid, itf.ReleaseAndGetVoidAddress())) || !itf)
        throw com::ComError(E_POINTER, what);
    return itf;
}

} // namespace

CRptCmnDiaryData::CRptCmnDiaryData()
    : dateTime_(kUserDefaultLocale, kUserDefaultLocale), binding_(record_.Binding())
{
}

CRptCmnDiaryData::~CRptCmnDiaryData()
{
    if (recordset_) recordset_->unbind();
}

void CRptCmnDiaryData::Initialize(bool localeOnly)
{
    VelReport::SetLocale(ThisControlModule().GetLocale());
    PutName(ModuleString(115, 65).c_str());
    CTimeRangeSelection::Initialize();
    PutDateRange(DATERANGE_ALL, 0, 0);
    if (localeOnly) return;
    CReportCommon::Initialize();
    CBgCommon::Initialize();
    const com::ComPtr<IUnknown> measurement = GetMeasInterface();
    unitConv_ = As<IUnitConv>(measurement.Get(), "the measurement object has no unit conversion");
    units_ = As<IUnits>(measurement.Get(), "the measurement object has no units");
    presentation_ = As<IPresentation>(measurement.Get(), "the measurement object has no presentation");
    dateTime_ = CLocaleDateTime(kUserDefaultLocale, ThisControlModule().GetLocale());
}

void CRptCmnDiaryData::PutMetaPatient(com::ComPtr<IUnknown> patient)
{
    CReportCommon::PutMetaPatient(patient);
    diary_.Reset();
    if (!patient) return;
    if (FAILED(patient->QueryInterface(IDiaryData::Iid, diary_.ReleaseAndGetVoidAddress()))) diary_.Reset();
    if (!diary_) return;
    formatter_.Initialize(As<IMeterData>(diary_.Get(), "the patient has no meter data").Get());
}

std::optional<std::string> CRptCmnDiaryData::GetTitle() const
{
    const char* name = GetName();
    return name ? std::optional<std::string>(name) : std::nullopt;
}

void CRptCmnDiaryData::GetDateRangeList(_E_DATE_RANGE** ranges, short* count)
{
    auto* list = static_cast<_E_DATE_RANGE*>(CoTaskMemAlloc(2 * sizeof(_E_DATE_RANGE)));
    if (!list) throw com::ComError(E_OUTOFMEMORY, "the range list");
    list[0] = DATERANGE_ALL;
    list[1] = DATERANGE_RANGE;
    *ranges = list;
    *count = 2;
}

void CRptCmnDiaryData::GetDateRangeListStrings(BSTR** names, short* count)
{
    BSTR all = nullptr, range = nullptr;
    GetDateRangeListString(DATERANGE_ALL, &all);
    try {
        GetDateRangeListString(DATERANGE_RANGE, &range);
    } catch (...) {
        SysFreeString(all);
        throw;
    }
    auto* list = static_cast<BSTR*>(CoTaskMemAlloc(2 * sizeof(BSTR)));
    if (!list) {
        SysFreeString(all);
        SysFreeString(range);
        throw com::ComError(E_OUTOFMEMORY, "the range names");
    }
    list[0] = all;
    list[1] = range;
    *names = list;
    *count = 2;
}

template <class I>
com::ComPtr<I> CRptCmnDiaryData::Measurement(const com::ComPtr<I>& held) const
{
    if (!held) throw com::ComError(E_POINTER, "the report model is not initialised");
    return held;
}

IDiaryData& CRptCmnDiaryData::Diary() const
{
    if (!diary_) throw com::ComError(E_POINTER, "the patient has no diary");
    return *diary_.Get();
}

void CRptCmnDiaryData::ToDisplayUnits(_S_DIARY_DATA& record)
{
    auto units = Measurement(units_);
    auto conv = Measurement(unitConv_);
    _E_UNIT_OF_MEAS unit = UNIT_NONE;
    com::CheckHr(units->GetDisplayUnit(PARAM_BG, &unit), "the blood-glucose display unit");
    com::CheckHr(conv->FromStandard(PARAM_BG, record.bGValue, unit, &record.bGValue), "blood glucose to display");
    com::CheckHr(units->GetDisplayUnit(PARAM_CARBOHYDRATE, &unit), "the carbohydrate display unit");
    com::CheckHr(conv->FromStandard(PARAM_CARBOHYDRATE, record.dCarbValue, unit, &record.dCarbValue),
                 "carbohydrates to display");
}

void CRptCmnDiaryData::ToStandardUnits(_S_DIARY_DATA& record)
{
    auto units = Measurement(units_);
    auto conv = Measurement(unitConv_);
    _E_UNIT_OF_MEAS unit = UNIT_NONE;
    com::CheckHr(units->GetDisplayUnit(PARAM_BG, &unit), "the blood-glucose display unit");
    com::CheckHr(conv->ToStandard(PARAM_BG, unit, record.bGValue, &record.bGValue), "blood glucose to standard");
    com::CheckHr(units->GetDisplayUnit(PARAM_CARBOHYDRATE, &unit), "the carbohydrate display unit");
    com::CheckHr(conv->ToStandard(PARAM_CARBOHYDRATE, unit, record.dCarbValue, &record.dCarbValue),
                 "carbohydrates to standard");
}

com::ComPtr<IUnknown> CRptCmnDiaryData::GetRecordset()
{
    if (!diary_) return {};
    try {
        _E_DATE_RANGE range = DATERANGE_NONE;
        DATE start = 0, end = 0;
        GetDateRange(range, start, end);
        com::ComPtr<IUnknown> own;
        com::CheckHr(diary_->GetRecordset(range, &start, &end, own.ReleaseAndGetAddressOf()), "the diary records");
        std::shared_ptr<platform::db::Recordset> set = platform::db::recordsetOf(own.Get());
        if (!set) throw com::ComError(E_NOINTERFACE, "the diary gave no record set");
        // All records: the range reaches to now at least.
        if (range == DATERANGE_ALL && set->recordCount() > 0) {
            const DATE now = platform::sys::Now();
            if (end < now) end = now;
        }
        PutDateRange(range, start, end);
        if (recordset_) recordset_->unbind();
        recordset_ = set;
        recordset_->bind(binding_);
        // The grid's set is a second cursor over the rows just read: the
        // range it would ask for selects the same rows, and reading them
        // again doubled the cost of every update.
        std::shared_ptr<platform::db::Recordset> forGrid = set->clone(platform::db::LockType::ReadOnly);
        if (!set->sort().empty()) forGrid->setSort(set->sort());
        com::ComPtr<platform::db::IDbRecordset> object;
        com::CheckHr(platform::db::createRecordsetObject(std::move(forGrid), object.ReleaseAndGetAddressOf()),
                     "the grid's diary records");
        return com::ComPtr<IUnknown>(object.Get());
    } catch (const ExReport&) {
        return {};
    }
}

long CRptCmnDiaryData::GetRecordCount() const
{
    if (!recordset_) throw com::ComError(E_POINTER, "no diary record set");
    return recordset_->recordCount();
}

_S_DIARY_DATA CRptCmnDiaryData::ReadRecord(long index)
{
    if (!recordset_) throw com::ComError(E_POINTER, "no diary record set");
    recordset_->moveFirst();
    recordset_->move(index);
    if (recordset_->eof() || recordset_->bof()) throw com::ComError(E_INVALIDARG, "no diary record at that index");
    return record_.Record();
}

_S_DIARY_DATA CRptCmnDiaryData::GetDefaultRecord()
{
    _S_DIARY_DATA record{};
    com::CheckHr(Diary().GetDefaultMeas(&record), "the default diary record");
    return record;
}

bool CRptCmnDiaryData::AddRecord(_S_DIARY_DATA& record, _E_MERGE merge)
{
    std::int32_t index = 0, exceeded = 0;
    const HRESULT hr = Diary().AddNewMeas(&record, &index, merge, &exceeded);
    if (SUCCEEDED(hr) || hr == E_STORE_NOTHING_CHANGED || hr == E_STORE_RECORDS_PER_MINUTE) {
        _E_DATE_RANGE range = DATERANGE_NONE;
        DATE start = 0, end = 0;
        GetDateRange(range, start, end);
        if (range == DATERANGE_RANGE && (record.dtDateTime < start || record.dtDateTime > end))
            PutDateRange(range, std::min(start, record.dtDateTime), std::max(end, record.dtDateTime));
        return exceeded != 0;
    }
    throw com::ComError(hr, "the diary record could not be added");
}

void CRptCmnDiaryData::UpdateRecord(long index, _S_DIARY_DATA& record)
{
    const HRESULT hr = Diary().UpdateRecord(static_cast<std::uint32_t>(index), &record);
    if (FAILED(hr) && hr != E_STORE_NOTHING_CHANGED) throw com::ComError(hr, "the diary record could not be changed");
}

void CRptCmnDiaryData::DeleteRecords(std::vector<std::uint32_t> indexes)
{
    IDiaryData& diary = Diary();
    // The store takes at most 32,767 indexes a call. Highest first: each call
    // deletes rows above every index still to come, so those stay valid.
    std::sort(indexes.begin(), indexes.end(), std::greater<>());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    constexpr std::size_t kPerCall = 0x7FFF;
    for (std::size_t first = 0; first < indexes.size(); first += kPerCall) {
        const std::size_t count = std::min(kPerCall, indexes.size() - first);
        com::CheckHr(diary.DeleteRecords(indexes.data() + first, static_cast<std::int16_t>(count)),
                     "the diary records could not be deleted");
    }
}

long CRptCmnDiaryData::GetRecordIndex(DATE dateTime)
{
    std::int32_t index = 0;
    com::CheckHr(Diary().GetRecordIndex(dateTime, &index), "the diary record's index");
    return index;
}

void CRptCmnDiaryData::ValidateRecord(_S_DIARY_DATA& record)
{
    _S_DIARY_DATA_VALIDATION validation{};
    const HRESULT hr = Diary().ValidateMeas(&record, &validation);
    if (hr == ExBGRecordValidation::E_RECORD_INVALID) throw ExBGRecordValidation(validation);
    com::CheckHr(hr, "the diary record could not be checked");
}

_S_MEAS_DISPLAY_PARAM CRptCmnDiaryData::GetMeasDisplayParameters(_E_MEAS_PARAM parameter)
{
    _S_MEAS_DISPLAY_PARAM params{};
    com::CheckHr(Measurement(presentation_)->GetMeasDisplayParameters(parameter, &params), "display parameters");
    return params;
}

_S_ITEM_DISPLAY_PARAM CRptCmnDiaryData::GetItemDisplayParameters(_E_DISPLAY_ITEM item)
{
    _S_ITEM_DISPLAY_PARAM params{};
    params.eItem = item;
    com::CheckHr(Measurement(presentation_)->GetItemDisplayParameters(&params), "display parameters");
    return params;
}

std::pair<std::string, std::string> CRptCmnDiaryData::GetUnitLabels()
{
    std::pair<std::string, std::string> labels;
    try {
        auto units = Measurement(units_);
        for (auto [parameter, label] : {std::pair{PARAM_BG, &labels.first}, std::pair{PARAM_CARBOHYDRATE, &labels.second}}) {
            _E_UNIT_OF_MEAS unit = UNIT_NONE;
            com::CheckHr(units->GetDisplayUnit(parameter, &unit), "a display unit");
            BSTR abbreviation = nullptr;
            com::CheckHr(units->GetUnitAbbr(unit, &abbreviation), "a unit's abbreviation");
            *label = Take(abbreviation);
        }
    } catch (const com::ComError&) {
        // Shown as unknown rather than as nothing.
        if (labels.first.empty()) labels.first = "???";
        if (labels.second.empty()) labels.second = "???";
    }
    return labels;
}

std::string CRptCmnDiaryData::FormatBGValue(double value, _E_METER_RANGE range, bool valueIsStdUnit)
{
    if (value == 0) return {};
    BSTR text = nullptr;
    com::CheckHr(Measurement(presentation_)->GetMeasDisplayText(PARAM_BG, value, valueIsStdUnit, range, &text),
                 "a blood-glucose text");
    return Take(text);
}

std::string CRptCmnDiaryData::FormatCarbValue(double value, bool valueIsStdUnit)
{
    BSTR text = nullptr;
    com::CheckHr(Measurement(presentation_)
                     ->GetMeasDisplayText(PARAM_CARBOHYDRATE, value, valueIsStdUnit, MTRANGE_IN_RANGE, &text),
                 "a carbohydrate text");
    return Take(text);
}

std::string CRptCmnDiaryData::FormatDose(double value)
{
    BSTR text = nullptr;
    com::CheckHr(Measurement(presentation_)->GetItemDisplayText(ITEM_INSULIN_DOSE, value, &text), "a dose text");
    return Take(text);
}

std::string CRptCmnDiaryData::FormatNumber(double value, std::int16_t precision)
{
    BSTR text = nullptr;
    com::CheckHr(Measurement(presentation_)->GetNumberAsDisplayText(value, precision, &text), "a number text");
    return Take(text);
}

double CRptCmnDiaryData::ParseNumber(const std::string& text)
{
    double value = 0;
    com::Bstr bstr(text);
    com::CheckHr(Measurement(presentation_)->GetValueFromText(bstr.Get(), &value), "a number");
    return value;
}

std::string CRptCmnDiaryData::ModuleString(std::uint32_t id, int characters)
{
    const platform::locale::SatelliteBundle* satellite = ThisControlModule().GetResourceInstance();
    const std::string text = satellite ? satellite->FindString(id).value_or(std::string()) : std::string();
    return QString::fromStdString(text).left(characters).toStdString();
}

std::string CRptCmnDiaryData::FormatTwoDigits(std::int16_t n)
{
    char text[16];
    std::snprintf(text, sizeof text, "%.2i", static_cast<int>(n));
    return text;
}

std::string CRptCmnDiaryData::GetDayAbbrev(int day)
{
    if (day < 1 || day > 7) return {};
    char buffer[64] = {};
    dateTime_.GetDayAbbrevName(static_cast<CLocaleDateTime::E_DAY>(day), buffer, sizeof buffer);
    return buffer;
}

std::string CRptCmnDiaryData::GetTimeBlockName(std::int32_t block)
{
    char buffer[128] = {};
    CStrTimeBlock::GetTimeBlockName(block, buffer, sizeof buffer);
    return buffer;
}

std::string CRptCmnDiaryData::GetEventText(_E_EVENT event)
{
    if (event == 0) return ModuleString(135, 99);
    BSTR name = nullptr;
    com::CheckHr(As<IEvents>(GetOrvDataInterface().Get(), "the system data has no events")->GetEventName(event, &name),
                 "an event's name");
    return Take(name);
}

std::vector<_E_EVENT> CRptCmnDiaryData::GetPatientEvents()
{
    _E_EVENT* events = nullptr;
    std::int16_t count = 0;
    com::CheckHr(As<IPatientEvents>(GetMetaPatient().Get(), "the patient has no events")->GetEvents(&events, &count),
                 "the patient's events");
    std::vector<_E_EVENT> list(events, events + count);
    CoTaskMemFree(events);
    return list;
}
