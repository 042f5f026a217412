/*
 * Replaces the measurement and system data classes with recording fakes and offers a patient
 * object filled from plain vectors. UseFakeStores has to run first: it resets the shared state and
 * registers two factories. These go through MakeRecorded, which logs each object and tells it its
 * place in the log, so that a later SetLocale lands in the right entry. Implemented methods
 * consult Settings() at each call, so a test can switch units or make a method fail while objects
 * are already in use. FakePatient is not registered; a test gets it from Make and sets its fields
 * directly.
 */
#pragma once
// Stand-ins for the system data store's objects (by class id, in place of the
// registered servers) and a patient object, for the report model and the
// display-unit helpers: units and conversion as a test sets them, calls and
// locales recorded, any call made to fail.
#include "VelMetaPatient/VelMetaPatient.h"
#include "VelOrviaData/VelOrviaData.h"
#include "VelUtilities/ILocale.h"
#include "platform/com/Activation.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace reporttest {

using namespace VELORVIADATALib;
namespace mp = VELMETAPATIENTLib;

// What the stand-in stores answer; one set shared by every object they make.
struct StoreSettings {
    _E_UNIT_OF_MEAS bgDisplay = UNIT_MGDL;
    _E_UNIT_OF_MEAS carbDisplay = UNIT_CARB_GRAM;
    // Has an effect only while bgDisplay is UNIT_MMOL; otherwise the text has no decimals.
    int bgDecimals = 1;             // of the CSV display text in mmol/L
    // A failing value makes both factories return it before an object exists, so nothing is added
    // to MadeObjects().
    HRESULT create = S_OK;          // of creating an object
    // Read by the measurement factory only; system data objects keep their ILocale.
    bool withoutLocale = false;     // objects lacking ILocale
    // The keys are the strings the fakes pass to Result(). A key that matches none of them has no
    // effect, and one such as "SetLocale" applies to both stores at once.
    std::map<std::string, HRESULT> failing; // method name -> result
    // Looked up with operator[], so a unit that is not listed gives an empty text instead of a
    // failure.
    std::map<_E_UNIT_OF_MEAS, std::string> abbreviations{{UNIT_MGDL, "mg/dL"}, {UNIT_MMOL, "mmol/L"},
                                                         {UNIT_CARB_GRAM, "g"}, {UNIT_CARB_BE, "BE"}};
    std::map<_E_UNIT_OF_MEAS, std::string> names{{UNIT_CARB_GRAM, "Grams"}, {UNIT_CARB_BE, "Bread Units"}};
    // Applies to texts made through Text(); the insulin texts are allocated directly and ignore
    // it.
    bool nullTexts = false;         // text calls succeed without a text
    std::map<_E_INSULIN, std::string> systemAbbreviations{{INSULIN_NPH, "N"}, {INSULIN_REGULAR, "R"}};
    // Counted on entry, so calls that are made to fail are included.
    int csvCalls = 0;               // display texts asked for

    // A method without an entry succeeds. The lookup uses find, so asking does not add entries to
    // the map.
    HRESULT Result(const std::string& method) const
    {
        const auto it = failing.find(method);
        return it == failing.end() ? S_OK : it->second;
    }
};

// A static inside an inline function is one object for the whole program, so the tests and the
// fakes share it even across source files.
inline StoreSettings& Settings()
{
    static StoreSettings settings;
    return settings;
}

// Every object the stand-ins made, by kind, with the locale it was given (0 none).
struct Made {
    std::string kind;
    std::uint32_t locale = 0;
};
// Entries are referred to by index, not by pointer, because push_back may move the vector's
// contents.
inline std::vector<Made>& MadeObjects()
{
    static std::vector<Made> made;
    return made;
}

// The new string belongs to the caller. With nullTexts set the call still returns S_OK but hands
// out a null BSTR, which is how a test reaches the callers' handling of a missing text.
inline HRESULT Text(const std::string& text, BSTR* out)
{
    if (!out) return E_POINTER;
    *out = Settings().nullTexts ? nullptr : platform::com::AllocBstr(text);
    return S_OK;
}

// Expands to a whole function body, so it follows the declaration directly and needs no semicolon.
// Such a method reports E_NOTIMPL and leaves its output arguments untouched.
#define REPORTTEST_UNUSED(...) \
    {                          \
        return E_NOTIMPL;      \
    }

// Shared by both store fakes, so that ILocale behaves and is recorded in the same way for each.
class LocaleRecorder : public ILocale {
public:
    HRESULT SetLocale(std::uint32_t locale) override
    {
        // The locale is stored before the result is looked up, so a SetLocale that is made to fail
        // still shows which locale was tried. An object created without MakeRecorded keeps -1 and
        // records nothing.
        if (made_ >= 0) MadeObjects()[static_cast<std::size_t>(made_)].locale = locale;
        return Settings().Result("SetLocale");
    }
    int made_ = -1; // entry in MadeObjects()
};

// CoMeasurement's stand-in: mg/dL is the standard unit of blood glucose,
// grams that of carbohydrates; 18 mg/dL make 1 mmol/L, 12 g 1 BE.
class FakeMeasurement : public platform::com::ComObjectRoot,
                        public LocaleRecorder,
                        public IUnits,
                        public IUnitConv,
                        public IPresentation,
                        public IMeasCategories {
public:
    // The map lists the interfaces that QueryInterface can hand out; a base class left out of it
    // cannot be reached that way.
    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        return platform::com::InterfaceMapOf<FakeMeasurement, ILocale, IUnits, IUnitConv, IPresentation,
                                             IMeasCategories>();
    }
    static const platform::com::InterfaceEntry* InterfaceMapWithoutLocale()
    {
        return platform::com::InterfaceMapOf<FakeMeasurement, IUnits, IUnitConv, IPresentation, IMeasCategories>();
    }

    // Everything other than PARAM_BG is treated as carbohydrates.
    static _E_UNIT_OF_MEAS Standard(_E_MEAS_PARAM p) { return p == PARAM_BG ? UNIT_MGDL : UNIT_CARB_GRAM; }

    // IUnits
    HRESULT GetStandardUnit(_E_MEAS_PARAM p, _E_UNIT_OF_MEAS* unit) override
    {
        *unit = Standard(p);
        // The unit is already written when a configured failure is returned, so the caller has to
        // go by the result and not by the output.
        return Settings().Result("GetStandardUnit");
    }
    HRESULT GetUnitName(_E_UNIT_OF_MEAS unit, BSTR* name) override
    {
        // Unlike the unit calls, the text calls return before touching the output, so a failing
        // call leaves no string to free.
        if (FAILED(Settings().Result("GetUnitName"))) return Settings().Result("GetUnitName");
        return Text(Settings().names[unit], name);
    }
    HRESULT GetUnitAbbr(_E_UNIT_OF_MEAS unit, BSTR* abbr) override
    {
        if (FAILED(Settings().Result("GetUnitAbbr"))) return Settings().Result("GetUnitAbbr");
        return Text(Settings().abbreviations[unit], abbr);
    }
    HRESULT GetAllCarbsInfo(_S_CARB_INFO**, std::int16_t*) override REPORTTEST_UNUSED()
    HRESULT GetCarbInfo(_S_CARB_INFO*) override REPORTTEST_UNUSED()
    HRESULT AddCustomCarb(_S_CARB_INFO*) override REPORTTEST_UNUSED()
    HRESULT UpdateCustomCarb(_S_CARB_INFO*) override REPORTTEST_UNUSED()
    HRESULT DeleteCustomCarb(_E_UNIT_OF_MEAS) override REPORTTEST_UNUSED()
    HRESULT ValidateCustomCarb(_S_CARB_INFO*, _S_CUSTOM_CARB_VALIDATION*) override REPORTTEST_UNUSED()
    HRESULT GetCarbValidationCriteria(_S_CARB_INFO_CRITERIA*) override REPORTTEST_UNUSED()
    HRESULT GetDisplayUnit(_E_MEAS_PARAM p, _E_UNIT_OF_MEAS* unit) override
    {
        *unit = p == PARAM_BG ? Settings().bgDisplay : Settings().carbDisplay;
        // As with the standard unit, the output is filled even when the result is a failure.
        return Settings().Result("GetDisplayUnit");
    }
    HRESULT GetDisplayUnits(_S_MEAS_CATEGORY_UNIT*, std::int16_t) override REPORTTEST_UNUSED()
    HRESULT PutDisplayUnits(_S_MEAS_CATEGORY_UNIT*, std::int16_t) override REPORTTEST_UNUSED()
    HRESULT ValidateDisplayUnits(_S_MEAS_CATEGORY_UNIT*, _S_MEAS_CATEGORY_UNIT_VALIDATION*,
                                 std::int16_t) override REPORTTEST_UNUSED()
    HRESULT GetMeasUnitValidationCriteria(_S_MEAS_CATEGORY_UNIT_CRITERIA*) override REPORTTEST_UNUSED()

    // IUnitConv
    HRESULT Convert(_E_MEAS_PARAM, _E_UNIT_OF_MEAS, double, _E_UNIT_OF_MEAS, double*) override REPORTTEST_UNUSED()
    HRESULT FromStandard(_E_MEAS_PARAM p, double value, _E_UNIT_OF_MEAS to, double* out) override
    {
        // The divisor follows from the target unit alone: 180 mg/dL becomes 10 mmol/L and 36 g
        // becomes 3 BE, while other units leave the value as it is. Nothing is rounded here; that
        // is left to the text calls.
        const double factor = to == UNIT_MMOL ? 18.0 : to == UNIT_CARB_BE ? 12.0 : 1.0;
        *out = value / factor;
        (void)p;
        return Settings().Result("FromStandard");
    }
    HRESULT ToStandard(_E_MEAS_PARAM, _E_UNIT_OF_MEAS, double, double*) override REPORTTEST_UNUSED()

    // IPresentation
    HRESULT GetMeasDisplayParameters(_E_MEAS_PARAM p, _S_MEAS_DISPLAY_PARAM* out) override
    {
        // The unit comes from the settings at the time of the call, so a change of display unit
        // shows up at the next call.
        const bool bg = p == PARAM_BG;
        *out = {bg ? Settings().bgDisplay : Settings().carbDisplay, bg ? 600.0 : 500.0, 0.0,
                static_cast<std::int16_t>(bg ? 1 : 0), 1.0};
        return Settings().Result("GetMeasDisplayParameters");
    }
    HRESULT GetMeasDisplayText(_E_MEAS_PARAM, double, std::int32_t, _E_METER_RANGE, BSTR*) override
        REPORTTEST_UNUSED()
    // Whole mg/dL, mmol/L with bgDecimals decimals; standard values first
    // converted to the display unit.
    HRESULT GetCSVMeasDisplayText(_E_MEAS_PARAM p, double value, std::int32_t isStandard, _E_METER_RANGE,
                                  BSTR* text) override
    {
        ++Settings().csvCalls;
        if (FAILED(Settings().Result("GetCSVMeasDisplayText"))) return Settings().Result("GetCSVMeasDisplayText");
        // Only a standard blood glucose value shown in mmol/L is converted: 180 becomes 10 and
        // prints as "10.0" with one decimal. With isStandard at 0 the value counts as being in the
        // display unit already.
        if (isStandard && p == PARAM_BG && Settings().bgDisplay == UNIT_MMOL) value /= 18.0;
        const int decimals = Settings().bgDisplay == UNIT_MMOL ? Settings().bgDecimals : 0;
        char number[64];
        // to_chars ignores the C locale, so the decimal sign is a point whatever language a test
        // sets. It writes no terminating zero, which is why the string is built from the returned
        // end pointer.
        const auto end = std::to_chars(number, number + sizeof number, value, std::chars_format::fixed, decimals).ptr;
        return Text(std::string(number, end), text);
    }
    HRESULT GetItemDisplayParameters(_S_ITEM_DISPLAY_PARAM*) override REPORTTEST_UNUSED()
    HRESULT GetItemDisplayText(_E_DISPLAY_ITEM, double, BSTR*) override REPORTTEST_UNUSED()
    HRESULT GetCSVItemDisplayText(_E_DISPLAY_ITEM, double, BSTR*) override REPORTTEST_UNUSED()
    HRESULT GetNumberAsDisplayText(double value, std::int16_t precision, BSTR* text) override
    {
        // The precision comes from the caller and not from bgDecimals: 5.56 with precision 1 gives
        // "5.6", and 120 with precision 0 gives "120".
        if (FAILED(Settings().Result("GetNumberAsDisplayText"))) return Settings().Result("GetNumberAsDisplayText");
        char number[64];
        const auto end =
            std::to_chars(number, number + sizeof number, value, std::chars_format::fixed, precision).ptr;
        return Text(std::string(number, end), text);
    }
    HRESULT GetValueFromText(BSTR, double*) override REPORTTEST_UNUSED()

    // IMeasCategories
    HRESULT GetAllMeasCategories(_S_MEAS_CATEGORY**, std::int16_t*) override REPORTTEST_UNUSED()
    HRESULT GetMeasName(_E_MEAS_PARAM p, BSTR* name) override
    {
        // Other parameters share one fixed name, so a test can tell only blood glucose apart by
        // its name.
        if (FAILED(Settings().Result("GetMeasName"))) return Settings().Result("GetMeasName");
        return Text(p == PARAM_BG ? "Blood Glucose" : "Other", name);
    }
};

// CoOrviaData's stand-in: the insulin catalogue.
class FakeSystemData : public platform::com::ComObjectRoot, public LocaleRecorder, public IInsulins {
public:
    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        return platform::com::InterfaceMapOf<FakeSystemData, ILocale, IInsulins>();
    }

    HRESULT GetAllInsulins(_S_INSULIN**, std::int16_t*) override REPORTTEST_UNUSED()
    HRESULT GetInsulinName(_E_INSULIN insulin, BSTR* name, BSTR* abbreviation) override
    {
        // The check comes before both allocations, so a failing call leaves nothing to free, while
        // a successful one hands the caller two strings. An insulin missing from
        // systemAbbreviations gets an empty abbreviation.
        if (FAILED(Settings().Result("GetInsulinName"))) return Settings().Result("GetInsulinName");
        *name = platform::com::AllocBstr("Insulin");
        *abbreviation = platform::com::AllocBstr(Settings().systemAbbreviations[insulin]);
        return S_OK;
    }
    HRESULT GetTesseraMeterSpecificInsulins(_S_INSULIN**, std::int16_t*) override REPORTTEST_UNUSED()
    HRESULT IsTesseraSupportedInsulin(_E_INSULIN) override REPORTTEST_UNUSED()
    HRESULT ConvertOldInsulin(_E_INSULIN*) override REPORTTEST_UNUSED()
};

// Still inherits SetLocale, but its map leaves ILocale out, so asking for that interface fails as
// it would on a store without it.
class FakeMeasurementWithoutLocale : public FakeMeasurement {
public:
    // Hides the base class's static function of the same name; the object wrapper is instantiated
    // with this class and so picks up this map.
    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        return platform::com::InterfaceMapOf<FakeMeasurementWithoutLocale, IUnits, IUnitConv, IPresentation,
                                             IMeasCategories>();
    }
};

// Both factories create their objects here, so that each one is logged and knows its entry before
// any caller can reach it.
template <class T>
HRESULT MakeRecorded(const char* kind, REFIID iid, void** object)
{
    platform::com::ComObject<T>* made = nullptr;
    HRESULT hr = platform::com::ComObject<T>::Create(&made);
    if (FAILED(hr)) return hr;
    MadeObjects().push_back({kind, 0});
    // The entry just added is the last one, so the first object gets index 0. This has to be set
    // before the object is handed out, or an early SetLocale would go unrecorded.
    made->made_ = static_cast<int>(MadeObjects().size() - 1);
    hr = made->QueryInterface(iid, object);
    // Drops the reference held since Create; the one added by QueryInterface now belongs to the
    // caller. If QueryInterface failed, this is the last reference and the object goes away, while
    // its log entry remains.
    made->Release();
    return hr;
}

inline HRESULT CreateMeasurement(IUnknown*, REFIID iid, void** object)
{
    // Checked at each creation, so a test can let one object be made and have the next one fail.
    if (FAILED(Settings().create)) return Settings().create;
    return Settings().withoutLocale ? MakeRecorded<FakeMeasurementWithoutLocale>("measurement", iid, object)
                                    : MakeRecorded<FakeMeasurement>("measurement", iid, object);
}

inline HRESULT CreateSystemData(IUnknown*, REFIID iid, void** object)
{
    if (FAILED(Settings().create)) return Settings().create;
    // The kind given here is the text by which a test finds the object in MadeObjects().
    return MakeRecorded<FakeSystemData>("system data", iid, object);
}

// From now on the two store classes are made by the stand-ins, with the
// settings reset.
inline void UseFakeStores()
{
    // Assigns into the shared object instead of replacing it, so references taken from Settings()
    // earlier stay valid and see the defaults.
    Settings() = StoreSettings();
    // Indexes start again at 0, so objects from an earlier setup should be released before this
    // point; their made_ refers to the old list.
    MadeObjects().clear();
    // The factories read the settings when they are called, so later changes to them need no new
    // registration.
    platform::com::RegisterBuiltinClass(CLSID_CoMeasurement, &CreateMeasurement);
    platform::com::RegisterBuiltinClass(CLSID_CoOrviaData, &CreateSystemData);
}

// A patient object over records, a target, insulins, time blocks and workdays
// the test gives it. Arrays are handed out in task memory, as the store does.
class FakePatient : public platform::com::ComObjectRoot,
                    public mp::IReportData,
                    public mp::IPersonalGoals,
                    public mp::IPatientInsulins,
                    public mp::ITimeBlocks,
                    public mp::IWorkdays {
public:
    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        return platform::com::InterfaceMapOf<FakePatient, mp::IReportData, mp::IPersonalGoals, mp::IPatientInsulins,
                                             mp::ITimeBlocks, mp::IWorkdays>();
    }
    // The returned pointer owns the object. The raw pointer given back through fake holds no
    // reference; it is there for filling the fields and reading the calls, and is valid only as
    // long as some reference remains.
    static platform::com::ComPtr<IUnknown> Make(FakePatient** fake)
    {
        platform::com::ComObject<FakePatient>* made = nullptr;
        platform::com::ComObject<FakePatient>::Create(&made);
        *fake = made;
        platform::com::ComPtr<IUnknown> patient;
        // FakePatient contains IUnknown once per interface, so a direct conversion would be
        // ambiguous, and the cast picks the path through IReportData. Attach takes over the
        // reference from Create without adding another.
        patient.Attach(static_cast<mp::IReportData*>(made));
        return patient;
    }

    std::vector<mp::_S_REPORT_DATA> records;
    mp::_S_TARGET_INFO target{PARAM_BG, 180, 70, 50};
    std::vector<std::pair<_E_INSULIN, std::string>> insulins;
    std::vector<mp::_S_TIME_BLOCK> blocks;
    mp::_S_WORKDAYS workdays{0, 1, 1, 1, 1, 1, 0};
    std::vector<std::string> calls;           // the patient calls, in order
    // Gets one entry for each logbook or report call, including those made to fail.
    std::vector<std::int32_t> rangesAsked;    // the range each array call was given
    // Meant for comparing addresses. The array belongs to whoever received it and may have been
    // freed since, so it must not be read through this pointer.
    void* lastArray = nullptr;                // the array handed out last

    // IReportData
    HRESULT GetLogbookData(_E_DATE_RANGE range, DATE* start, DATE* end, mp::_S_REPORT_DATA** out,
                           std::int32_t* count) override
    {
        // The logbook and the report call return the same records; they differ only in the name
        // under which they are logged and can be made to fail.
        return Deliver("GetLogbookData", range, start, end, out, count);
    }
    HRESULT GetReportData(_E_DATE_RANGE range, DATE* start, DATE* end, mp::_S_REPORT_DATA** out,
                          std::int32_t* count) override
    {
        return Deliver("GetReportData", range, start, end, out, count);
    }
    // IPersonalGoals
    HRESULT GetAllTargets(mp::_S_TARGET_INFO**, std::int16_t*) override REPORTTEST_UNUSED()
    HRESULT GetTarget(mp::_S_TARGET_INFO* info) override
    {
        // Logged before the failure check, here and in the other patient calls, so the list shows
        // attempts and not only successes.
        calls.push_back("GetTarget");
        if (FAILED(Settings().Result("GetTarget"))) return Settings().Result("GetTarget");
        *info = target;
        return S_OK;
    }
    HRESULT PutTarget(mp::_S_TARGET_INFO*) override REPORTTEST_UNUSED()
    HRESULT PutTargets(mp::_S_TARGET_INFO*, std::int16_t) override REPORTTEST_UNUSED()
    HRESULT ValidateTargets(mp::_S_TARGET_INFO*, mp::_S_TARGET_INFO_VALIDATION*, std::int16_t) override
        REPORTTEST_UNUSED()
    HRESULT GetValidationCriteria(_E_MEAS_PARAM, mp::_S_TARGET_INFO_CRITERIA*) override REPORTTEST_UNUSED()
    // IPatientInsulins
    HRESULT GetInsulinsInfo(std::int32_t* uses, mp::_S_PATIENT_INSULIN** out, std::int16_t* count) override
    {
        calls.push_back("GetInsulinsInfo");
        if (FAILED(Settings().Result("GetInsulinsInfo"))) return Settings().Result("GetInsulinsInfo");
        *uses = insulins.empty() ? 0 : 1;
        *count = static_cast<std::int16_t>(insulins.size());
        *out = static_cast<mp::_S_PATIENT_INSULIN*>(CoTaskMemAlloc(sizeof(mp::_S_PATIENT_INSULIN) * insulins.size()));
        // Slots are numbered from 1, so the first insulin gets 1. Each entry carries a string of
        // its own, which the receiver has to free in addition to the array.
        for (std::size_t i = 0; i < insulins.size(); ++i)
            (*out)[i] = {static_cast<std::int16_t>(i + 1), insulins[i].first,
                         platform::com::AllocBstr(insulins[i].second)};
        return S_OK;
    }
    HRESULT PutInsulinsInfo(std::int32_t, mp::_S_PATIENT_INSULIN*, std::int16_t) override REPORTTEST_UNUSED()
    HRESULT ValidateInsulinsInfo(mp::_S_PATIENT_INSULIN*, mp::_S_PATIENT_INSULIN_VALIDATION*, std::int16_t) override
        REPORTTEST_UNUSED()
    HRESULT ValidateInsulinsUIInfo(mp::_S_PATIENT_INSULIN*, mp::_S_PATIENT_INSULIN_VALIDATION*,
                                   std::int16_t) override REPORTTEST_UNUSED()
    HRESULT GetValidationCriteria(mp::_S_PATIENT_INSULIN_CRITERIA*) override REPORTTEST_UNUSED()
    HRESULT ValidateTesseraMeterInsulins() override REPORTTEST_UNUSED()
    // ITimeBlocks
    HRESULT GetTimeBlocks(mp::_S_TIME_BLOCK** out, std::int16_t* count) override
    {
        calls.push_back("GetTimeBlocks");
        if (FAILED(Settings().Result("GetTimeBlocks"))) return Settings().Result("GetTimeBlocks");
        *count = static_cast<std::int16_t>(blocks.size());
        *out = static_cast<mp::_S_TIME_BLOCK*>(CoTaskMemAlloc(sizeof(mp::_S_TIME_BLOCK) * blocks.size()));
        // The receiver gets a copy, so a test may change blocks afterwards without touching an
        // array already handed out.
        std::copy(blocks.begin(), blocks.end(), *out);
        return S_OK;
    }
    HRESULT PutTimeBlocks(mp::_S_TIME_BLOCK*, std::int16_t) override REPORTTEST_UNUSED()
    HRESULT ValidateTimeBlocks(mp::_S_TIME_BLOCK*, mp::_S_TIME_BLOCK_VALIDATION*, std::int16_t) override
        REPORTTEST_UNUSED()
    HRESULT GetValidationCriteria(mp::_S_TIME_BLOCK_CRITERIA*) override REPORTTEST_UNUSED()
    // IWorkdays
    HRESULT GetWorkdays(mp::_S_WORKDAYS* out) override
    {
        calls.push_back("GetWorkdays");
        if (FAILED(Settings().Result("GetWorkdays"))) return Settings().Result("GetWorkdays");
        *out = workdays;
        return S_OK;
    }
    HRESULT PutWorkdays(mp::_S_WORKDAYS*) override REPORTTEST_UNUSED()

private:
    // The date pointers are unnamed because they are neither read nor written: the caller's dates
    // stay as they were, and all records are returned whatever range is asked for.
    HRESULT Deliver(const char* method, _E_DATE_RANGE range, DATE*, DATE*, mp::_S_REPORT_DATA** out,
                    std::int32_t* count)
    {
        calls.push_back(method);
        rangesAsked.push_back(range);
        // The name serves as log entry and as failure key alike. On failure the outputs stay
        // untouched and lastArray keeps its earlier value.
        if (FAILED(Settings().Result(method))) return Settings().Result(method);
        *count = static_cast<std::int32_t>(records.size());
        *out = static_cast<mp::_S_REPORT_DATA*>(CoTaskMemAlloc(sizeof(mp::_S_REPORT_DATA) * records.size() + 1));
        std::copy(records.begin(), records.end(), *out);
        // The extra byte in the allocation keeps its size above zero when there are no records, so
        // an empty result also asks for a real block whose address can be remembered.
        lastArray = *out;
        return S_OK;
    }
};

} // namespace reporttest
