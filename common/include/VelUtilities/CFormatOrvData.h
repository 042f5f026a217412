#pragma once
// Display texts of one diary record's values for grids, logbooks and printed
// reports. Values are turned into text by the system data store's
// presentation, names come from its catalogues and the patient's own insulin
// list; the fixed wording comes from format strings of VelUtilities'
// satellite. No unit arithmetic happens here.
#include <cstdint>
#include <map>
#include <string>

#include "VelMetaPatient/DataInterfaces.h"
#include "VelMetaPatient/ProfileInterfaces.h"
#include "VelOrviaData/VelOrviaData.h"
#include "platform/com/ComPtr.h"
#include "platform/sys/OleDate.h"

class CFormatOrvData {
public:
    // The four events of a diary record, its meter flags and control level.
    struct S_DD_EVENTS_AND_MISC {
        VELORVIADATALib::_E_EVENT eEvent[4];
        std::int32_t nMeterFlags;
        std::int32_t eControl;
    };
    // Three pairs of dose and insulin.
    struct S_DD_INSULIN_INFO {
        double dDose[3];
        VELORVIADATALib::_E_INSULIN eInsulin[3];
    };
    struct S_DD_UNIT_LABELS {
        std::string bgUnit;
        std::string carbUnit;
    };

    // The stores' interfaces the texts come from; each is referenced.
    struct Sources {
        VELORVIADATALib::IUnits* units = nullptr;
        VELORVIADATALib::IPresentation* presentation = nullptr;
        VELORVIADATALib::IEvents* events = nullptr;
        VELORVIADATALib::IInsulins* insulins = nullptr;
        VELMETAPATIENTLib::IPatientInsulins* patientInsulins = nullptr;
    };

    CFormatOrvData() = default;
    CFormatOrvData(const CFormatOrvData&) = default;
    CFormatOrvData& operator=(const CFormatOrvData&) = default;
    virtual ~CFormatOrvData() = default;

    // Creates the measurement and system data objects by class id under
    // VelUtilities' locale and reaches the patient's insulins through
    // `meterData`. A failure is thrown as platform::com::ComError.
    virtual void Initialize(VELMETAPATIENTLib::IMeterData* meterData);
    // Takes the given interfaces directly (the locale is VelUtilities').
    virtual void Initialize(const Sources& sources);

    virtual std::string FormatBG(double value, VELORVIADATALib::_E_METER_RANGE range);
    virtual std::string FormatCarbohydrates(double value, bool valueIsStdUnit);
    virtual std::string FormatTime(DATE dateTime);
    virtual std::string FormatDate(DATE dateTime);
    virtual std::string FormatEvents(const S_DD_EVENTS_AND_MISC& events);
    virtual std::string FormatEventsAddListItem(const std::string& list, const std::string& item);
    virtual std::string FormatExercise(std::int32_t exercise, std::int16_t minutes);
    virtual std::string FormatKetones(double level);
    virtual std::string FormatHbA1c(double value);
    virtual std::string GetEventText(VELORVIADATALib::_E_EVENT event);
    virtual std::string GetExerciseTypeName(std::int32_t exercise);
    virtual std::string FormatInsulin(const S_DD_INSULIN_INFO& insulin);
    virtual std::string FormatInsulinPair(double dose, VELORVIADATALib::_E_INSULIN insulin);
    virtual std::string GetInsulinAbbrev(VELORVIADATALib::_E_INSULIN insulin);
    virtual double GetMinDose(int precision);
    virtual std::string GetResourceString(std::uint32_t id);
    virtual std::string FormatTimeBlock(std::int32_t timeBlock);
    virtual void GetUnitLabels(S_DD_UNIT_LABELS& labels);
    virtual std::string FormatPumpBolus(double dose, VELORVIADATALib::_E_INSULIN insulin);
    virtual std::string FormatPumpBasal(double rate, VELORVIADATALib::_E_INSULIN insulin, DATE duration);
    virtual std::string FormatPumpWave(double dose, VELORVIADATALib::_E_INSULIN insulin, DATE duration);
    // Hours and minutes of the duration's time of day; a date beyond the
    // calendar's years is thrown as E_INVALIDARG.
    virtual std::string FormatDuration(DATE duration);

    // Longest satellite text kept, in characters.
    static constexpr int kMaxResourceChars = 200;

private:
    std::string Measurement(VELORVIADATALib::_E_MEAS_PARAM param, double value, std::int32_t stdUnit,
                            VELORVIADATALib::_E_METER_RANGE range);
    std::string Number(double value, std::int16_t precision);
    std::string PumpTriple(std::uint32_t first, double value, VELORVIADATALib::_E_INSULIN insulin, DATE duration);
    std::string ListSeparator() const;
    std::string TimeSeparator() const;

    std::map<std::uint32_t, std::string> strings_;
    unsigned long locale_ = 0;
    platform::com::ComPtr<VELORVIADATALib::IUnits> units_;
    platform::com::ComPtr<VELORVIADATALib::IPresentation> presentation_;
    platform::com::ComPtr<VELORVIADATALib::IEvents> events_;
    platform::com::ComPtr<VELORVIADATALib::IInsulins> insulins_;
    platform::com::ComPtr<VELMETAPATIENTLib::IPatientInsulins> patientInsulins_;
};
