/*
 * Answers the driver host's calls from the script a test has filled in. Apart from QueryInterface
 * and ErrorCode, the methods here pass through Answer, which logs the call, looks for a scripted
 * fault, then for a scripted failure, and only then runs the method's own body. Lists are read in
 * two steps, a call for the count and then one call for each record by position. A failure leaves
 * its class and number in lastError_, where a following ErrorCode call fetches them.
 */
#include "StubCom32.h"

#include <sstream>
#include <utility>

namespace velmeter::testsupport {

using platform::com::AllocBstr;

namespace {

// "GetMeasData(4)" becomes "GetMeasData"; without a parenthesis find returns npos and substr keeps
// the whole text.
std::string Bare(const std::string& call) { return call.substr(0, call.find('(')); }

// Positions count from 1: in a list of three, 1 to 3 pass while 0 and 4 do not. The record methods
// index with position - 1, so they have to ask here first.
template <class T>
bool InList(const std::vector<T>& list, std::int16_t position)
{
    return position >= 1 && position <= static_cast<int>(list.size());
}

} // namespace

HRESULT StubCom32::QueryInterface(REFIID iid, void** object)
{
    if (iid == IID_IUnknown || iid == IDispatch::Iid || iid == ICom32::Iid) {
        *object = static_cast<ICom32*>(this);
        // The pointer handed out carries a reference of its own, which the caller gives back
        // through Release.
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    // COM expects a null pointer along with E_NOINTERFACE, so the output is cleared first.
    return E_NOINTERFACE;
}

// The exact call wins over the bare name: with entries for both "GetMeasData" and
// "GetMeasData(4)", parameter 4 gets its own failure and other parameters the general one.
std::optional<StubCom32::Failure> StubCom32::FailureFor(const std::string& call) const
{
    auto it = failures.find(call);
    if (it == failures.end()) it = failures.find(Bare(call));
    if (it == failures.end()) return std::nullopt;
    return it->second;
}

// There are two ways to go wrong. A fault is returned as the HRESULT and leaves nCallResult and
// lastError_ untouched, while a failure returns S_OK with nCallResult 1 and its details wait in
// lastError_.
template <class Body>
HRESULT StubCom32::Answer(const std::string& call, std::int32_t* nCallResult, Body&& body)
{
    // Logged before anything can go wrong, so refused calls appear in the log too.
    calls.push_back(call);
    auto fault = faults.find(call);
    if (fault == faults.end()) fault = faults.find(Bare(call));
    if (fault != faults.end()) return fault->second;
    if (const auto failure = FailureFor(call)) {
        // Stays until the next failure replaces it; a call that succeeds in between does not clear
        // it.
        lastError_ = *failure;
        *nCallResult = 1;
        return S_OK;
    }
    const bool done = body();
    // The body may just have set its own reason, so this comes after it. Putting the default back
    // at once keeps that reason from being reported for a later call.
    const Failure bodyFailure = std::exchange(bodyFailure_, Failure{1, 8});
    if (!done) {
        lastError_ = bodyFailure;
        *nCallResult = 1;
        return S_OK;
    }
    *nCallResult = 0;
    return S_OK;
}

HRESULT StubCom32::GetMtrConfig(std::int16_t item, BSTR* wsResult, std::int32_t* nCallResult)
{
    return Answer("GetMtrConfig(" + std::to_string(item) + ")", nCallResult, [&] {
        // The text goes in and out: the old one is freed before the pointer is overwritten. An
        // item that is not in the script then gives an empty text, not a failure.
        SysFreeString(*wsResult);
        *wsResult = AllocBstr(config.count(item) ? config.at(item) : "");
        return true;
    });
}

// Bypasses Answer, because a failure of this call would replace the very error it is asked for. An
// entry in failures therefore has no effect here, only faults and errorCodeFails do.
HRESULT StubCom32::ErrorCode(ERRORINFO* record, std::int32_t* nCallResult)
{
    calls.push_back("ErrorCode");
    if (const auto fault = faults.find("ErrorCode"); fault != faults.end()) return fault->second;
    record->sClassId = lastError_.classId;
    record->sNumber = lastError_.number;
    record->wsSystemError = AllocBstr("system error");
    *nCallResult = errorCodeFails ? 1 : 0;
    return S_OK;
}

HRESULT StubCom32::GetMtrOnline(BSTR* wsDriverName, std::int16_t port, BSTR* wsMeterName, std::int32_t* nCallResult)
{
    const std::string call = "GetMtrOnline(" + std::to_string(port) + ")";
    return Answer(call, nCallResult, [&] {
        // A port without a meter gives its own class and number in place of the default; Answer
        // picks them up as soon as the body returns false.
        if (!meterPorts.count(port)) {
            bodyFailure_ = {3, 102}; // no meter answered there
            return false;
        }
        // Freed only once a meter is known to be there, so a failed call leaves the caller's texts
        // as they were.
        SysFreeString(*wsDriverName);
        SysFreeString(*wsMeterName);
        *wsDriverName = AllocBstr(driverName);
        *wsMeterName = AllocBstr("Stub Meter");
        return true;
    });
}

HRESULT StubCom32::SetMtrOffline(std::int32_t* nCallResult)
{
    // The body has nothing to do; the call shows only in the log, and it fails only when scripted
    // to.
    return Answer("SetMtrOffline", nCallResult, [] { return true; });
}

HRESULT StubCom32::ResetMtr(std::int16_t item, std::int32_t* nCallResult)
{
    return Answer("ResetMtr(" + std::to_string(item) + ")", nCallResult, [] { return true; });
}

HRESULT StubCom32::GetParameterConfig(std::int16_t* count, std::int32_t* nCallResult)
{
    return Answer("GetParameterConfig", nCallResult, [&] {
        *count = static_cast<std::int16_t>(parameters.size());
        return true;
    });
}

HRESULT StubCom32::GetParameterConfigRecordAt(std::int16_t position, PARAMETERINFO* record, std::int32_t* nCallResult)
{
    return Answer("GetParameterConfigRecordAt(" + std::to_string(position) + ")", nCallResult, [&] {
        // Returning false without setting bodyFailure_ reports class 1, number 8.
        if (!InList(parameters, position)) return false;
        *record = parameters[static_cast<std::size_t>(position - 1)];
        return true;
    });
}

HRESULT StubCom32::GetMeasData(std::int16_t parameter, std::int16_t* count, std::int16_t* days, std::int16_t mealFactorType,
                               JX_HWND, std::int32_t, std::int32_t* nCallResult)
{
    // Count and days carry the caller's request in. They are noted before the body overwrites
    // count, and also when the call then fails.
    askedCount = *count;
    askedDays = *days;
    mealFactor = mealFactorType;
    return Answer("GetMeasData(" + std::to_string(parameter) + ")", nCallResult, [&] {
        *count = static_cast<std::int16_t>(measurements.size());
        return true;
    });
}

HRESULT StubCom32::GetMeasDataRecordAt(std::int16_t position, MEASUREMENTINFO* record, std::int32_t* nCallResult)
{
    return Answer("GetMeasDataRecordAt(" + std::to_string(position) + ")", nCallResult, [&] {
        if (!InList(measurements, position)) return false;
        const StubMeasurement& m = measurements[static_cast<std::size_t>(position - 1)];
        *record = m.fields;
        // The texts come after the copy of the whole record, which would overwrite them. They are
        // allocated anew on each call, so reading a record twice does not share a string.
        record->wsDate = AllocBstr(m.date);
        record->wsTime = AllocBstr(m.time);
        record->wsInjectionPlace = AllocBstr("");
        return true;
    });
}

// The shared path of the three pump lists. As in GetMeasData, the requested count is saved before
// the list's size replaces it.
HRESULT StubCom32::PumpList(const char* name, const std::vector<StubPumpRecord>& list, std::int16_t* count,
                            std::int32_t* nCallResult)
{
    askedCount = *count;
    return Answer(name, nCallResult, [&] {
        *count = static_cast<std::int16_t>(list.size());
        return true;
    });
}

HRESULT StubCom32::GetBolus(std::int16_t* count, JX_HWND, std::int32_t* nCallResult)
{
    return PumpList("GetBolus", boluses, count, nCallResult);
}

HRESULT StubCom32::GetTempBasal(std::int16_t* count, JX_HWND, std::int32_t* nCallResult)
{
    return PumpList("GetTempBasal", tempBasals, count, nCallResult);
}

HRESULT StubCom32::GetSqWaveBolus(std::int16_t* count, JX_HWND, std::int32_t* nCallResult)
{
    return PumpList("GetSqWaveBolus", sqWaveBoluses, count, nCallResult);
}

HRESULT StubCom32::GetBolusRecordAt(std::int16_t position, BOLUSINFO* record, std::int32_t* nCallResult)
{
    return Answer("GetBolusRecordAt(" + std::to_string(position) + ")", nCallResult, [&] {
        if (!InList(boluses, position)) return false;
        const StubPumpRecord& r = boluses[static_cast<std::size_t>(position - 1)];
        record->wsDate = AllocBstr(r.date);
        record->wsTime = AllocBstr(r.time);
        record->sInsulinType = r.insulinType;
        // Duration and rate have no place in a bolus record and are left out.
        record->fDose = r.dose;
        return true;
    });
}

namespace {

// Fills temporary basals and square-wave boluses alike. The second use compiles only while a
// SQWAVEBOLUSINFO pointer converts to a TEMPBASALINFO pointer.
bool TempRecord(const std::vector<StubPumpRecord>& list, std::int16_t position, TEMPBASALINFO* record)
{
    if (!InList(list, position)) return false;
    const StubPumpRecord& r = list[static_cast<std::size_t>(position - 1)];
    record->wsDate = AllocBstr(r.date);
    record->wsTime = AllocBstr(r.time);
    record->sInsulinType = r.insulinType;
    record->wsDuration = AllocBstr(r.duration);
    record->fRate = r.rate;
    return true;
}

} // namespace

HRESULT StubCom32::GetTempBasalRecordAt(std::int16_t position, TEMPBASALINFO* record, std::int32_t* nCallResult)
{
    return Answer("GetTempBasalRecordAt(" + std::to_string(position) + ")", nCallResult,
                  [&] { return TempRecord(tempBasals, position, record); });
}

HRESULT StubCom32::GetSqWaveBolusRecordAt(std::int16_t position, SQWAVEBOLUSINFO* record, std::int32_t* nCallResult)
{
    return Answer("GetSqWaveBolusRecordAt(" + std::to_string(position) + ")", nCallResult,
                  [&] { return TempRecord(sqWaveBoluses, position, record); });
}

HRESULT StubCom32::GetMtrSetup(std::int16_t item, BSTR* wsResult, std::int32_t* nCallResult)
{
    return Answer("GetMtrSetup(" + std::to_string(item) + ")", nCallResult, [&] {
        SysFreeString(*wsResult);
        *wsResult = AllocBstr(setup.count(item) ? setup.at(item) : "");
        return true;
    });
}

HRESULT StubCom32::PutMtrSetup(std::int16_t item, BSTR wsValue, std::int32_t* nCallResult)
{
    return Answer("PutMtrSetup(" + std::to_string(item) + ")", nCallResult, [&] {
        // Takes a copy of the text, as the BSTR belongs to the caller. A refused put does not get
        // this far: it is in calls but not in written.
        written.emplace_back(item, std::u16string(platform::com::BstrView(wsValue)));
        return true;
    });
}

HRESULT StubCom32::GetTimeBlocks(std::int16_t* count, std::int32_t* nCallResult)
{
    return Answer("GetTimeBlocks", nCallResult, [&] {
        *count = static_cast<std::int16_t>(timeBlocks.size());
        return true;
    });
}

HRESULT StubCom32::GetTimeBlocksRecordAt(std::int16_t position, BSTR* from, BSTR* to, std::int32_t* nCallResult)
{
    return Answer("GetTimeBlocksRecordAt(" + std::to_string(position) + ")", nCallResult, [&] {
        if (!InList(timeBlocks, position)) return false;
        const auto& block = timeBlocks[static_cast<std::size_t>(position - 1)];
        *from = AllocBstr(block.first);
        *to = AllocBstr(block.second);
        return true;
    });
}

HRESULT StubCom32::GetBasalProfiles(std::int16_t profile, std::int16_t* count, std::int32_t* nCallResult)
{
    // The record call names only a position, so the profile asked for here is kept for it, even
    // when this call fails. A number that is not in the script counts as an empty list.
    askedProfile_ = profile;
    return Answer("GetBasalProfiles(" + std::to_string(profile) + ")", nCallResult, [&] {
        *count = profiles.count(profile) ? static_cast<std::int16_t>(profiles.at(profile).size()) : 0;
        return true;
    });
}

HRESULT StubCom32::GetBasalProfilesRecordAt(std::int16_t position, BASALPROFILSETUPINFO* record,
                                            std::int32_t* nCallResult)
{
    return Answer("GetBasalProfilesRecordAt(" + std::to_string(position) + ")", nCallResult, [&] {
        // The profile is looked up first because at() throws for a missing key; an unknown profile
        // thus fails in the same way as a bad position.
        if (!profiles.count(askedProfile_) || !InList(profiles.at(askedProfile_), position)) return false;
        const StubBasalRecord& r = profiles.at(askedProfile_)[static_cast<std::size_t>(position - 1)];
        record->wsDate = AllocBstr(r.date);
        record->wsTime = AllocBstr(r.time);
        record->sInsulinType = r.insulinType;
        record->fFlowRate = r.rate;
        record->wsStartTime = AllocBstr(r.start);
        return true;
    });
}

namespace {

std::string Text(BSTR text) { return platform::com::BstrToUtf8(text); }

} // namespace

HRESULT StubCom32::TimeBlocksClear(std::int32_t* nCallResult)
{
    // Does not empty added: entries from before the clear stay there, and only the order in calls
    // shows where it came.
    return Answer("TimeBlocksClear", nCallResult, [] { return true; });
}

HRESULT StubCom32::TimeBlocksRecordAdd(BSTR from, BSTR to, std::int32_t* nCallResult)
{
    // The number is the place the entry would take in added, which time blocks, basal profiles and
    // diary defaults share. After two entries the next add is "TimeBlocksRecordAdd(3)", and a
    // refused add leaves that number for the next try.
    return Answer("TimeBlocksRecordAdd(" + std::to_string(added.size() + 1) + ")", nCallResult, [&] {
        added.push_back(Text(from) + "-" + Text(to));
        return true;
    });
}

HRESULT StubCom32::PutTimeBlocks(std::int32_t* nCallResult)
{
    return Answer("PutTimeBlocks", nCallResult, [&] {
        // Reached only when no fault or failure is scripted, so put lists the accepted calls while
        // calls lists the attempts as well.
        put.push_back("PutTimeBlocks()");
        return true;
    });
}

HRESULT StubCom32::BasalProfileClear(std::int32_t* nCallResult)
{
    return Answer("BasalProfileClear", nCallResult, [] { return true; });
}

HRESULT StubCom32::BasalProfilesRecordAdd(BASALPROFILSETUPINFO r, std::int32_t* nCallResult)
{
    return Answer("BasalProfilesRecordAdd(" + std::to_string(added.size() + 1) + ")", nCallResult, [&] {
        std::ostringstream entry;
        // The stream prints six significant digits by default, so the float 0.8f appears as 0.8
        // and a test can compare plain text.
        entry << Text(r.wsDate) << ' ' << Text(r.wsTime) << ' ' << r.sInsulinType << ' ' << r.fFlowRate << ' '
              << Text(r.wsStartTime);
        added.push_back(entry.str());
        return true;
    });
}

HRESULT StubCom32::PutBasalProfiles(std::int16_t profile, std::int32_t* nCallResult)
{
    return Answer("PutBasalProfiles(" + std::to_string(profile) + ")", nCallResult, [&] {
        put.push_back("PutBasalProfiles(" + std::to_string(profile) + ")");
        return true;
    });
}

HRESULT StubCom32::DiaryDefaultsClear(std::int32_t* nCallResult)
{
    return Answer("DiaryDefaultsClear", nCallResult, [] { return true; });
}

HRESULT StubCom32::DiaryDefaultsRecordAdd(DIARYDEFAULTINFO r, std::int32_t* nCallResult)
{
    return Answer("DiaryDefaultsRecordAdd(" + std::to_string(added.size() + 1) + ")", nCallResult, [&] {
        std::ostringstream entry;
        // Thirteen fields parted by spaces. A whole dose such as 1.0 prints as 1, without a
        // decimal point.
        entry << r.sTimeBlockNo << ' ' << Text(r.wsStartTime) << ' ' << r.fDose1 << ' ' << r.fDose2 << ' ' << r.fDose3
              << ' ' << r.fDose4 << ' ' << r.sCarbohydrates << ' ' << r.sExerciseType << ' ' << r.nExerciseDuration
              << ' ' << r.sEventA << ' ' << r.sEventB << ' ' << r.sEventC << ' ' << r.sEventD;
        added.push_back(entry.str());
        return true;
    });
}

HRESULT StubCom32::PutDiaryDefaults(std::int32_t* nCallResult)
{
    return Answer("PutDiaryDefaults", nCallResult, [&] {
        put.push_back("PutDiaryDefaults()");
        return true;
    });
}

} // namespace velmeter::testsupport
