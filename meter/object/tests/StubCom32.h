/*
 * Declares the stub together with the records a test scripts it with. A test fills the script
 * members first, lets the object under test make its calls, and then reads what was asked,
 * written, added and put. Methods that return E_NOTIMPL right here cannot be scripted and leave no
 * trace in calls. References are counted but the stub does not delete itself, so its owner has to
 * keep it alive for as long as the object may call it.
 */
#pragma once
// A scripted driver host for the meter object's tests: it answers each ICom32
// call from its script (per-port meters, configuration texts, records,
// failures by call, faults by call) and logs every call it gets.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "VelCom32/VelCom32.h"

namespace velmeter::testsupport {

using namespace VELCOM32Lib;

// The defaults form a complete record, 10 June 2005 at 14:30:00, so a test sets only the fields it
// is about.
struct StubMeasurement {
    std::string date = "20050610";
    std::string time = "143000";
    // GetMeasDataRecordAt copies this whole and then replaces the date, time and injection place,
    // so setting those three here has no effect.
    MEASUREMENTINFO fields{}; // texts are taken from date and time
};

// The start is written as hh:mm, unlike the time, which is hhmmss.
struct StubBasalRecord {
    std::string date = "20050610";
    std::string time = "143000";
    std::int16_t insulinType = 0;
    float rate = 0.0f;
    std::string start = "00:00";
};

// One type serves three lists: GetBolusRecordAt uses the dose, while the temporary basal and
// square-wave calls use duration and rate.
struct StubPumpRecord {
    std::string date = "20050610";
    std::string time = "143000";
    std::int16_t insulinType = 0;
    float dose = 0.0f; // boluses
    std::string duration = "1:00";
    float rate = 0.0f;
};

class StubCom32 final : public ICom32 {
public:
    // The pair that ErrorCode later hands out as sClassId and sNumber.
    struct Failure {
        std::int16_t classId;
        std::int16_t number;
    };

    // Script. Failures and faults are keyed by the logged call ("GetMtrOnline(2)")
    // or by the method's name alone ("GetMeasData").
    std::set<std::int16_t> meterPorts;
    // Reported for each port in meterPorts, so meters on several ports share one driver name.
    std::string driverName = "VelSTUB32.so";
    // Texts by item; one that is missing reads as an empty text and not as a failure.
    std::map<std::int16_t, std::string> config;
    std::vector<StubMeasurement> measurements;
    // Handed out by position from 1 in the order given here. The count travels as a 16-bit number,
    // so a list must stay within 32767 entries.
    std::vector<PARAMETERINFO> parameters;
    std::vector<StubPumpRecord> boluses, tempBasals, sqWaveBoluses;
    std::map<std::int16_t, std::string> setup; // GetMtrSetup's texts by item
    std::vector<std::pair<std::string, std::string>> timeBlocks; // from, to
    // Number 2 has to be a key here for GetBasalProfiles(2) to report records; otherwise the count
    // is 0.
    std::map<std::int16_t, std::vector<StubBasalRecord>> profiles; // by profile number
    // Looked at only when no fault matches the call. The body is then skipped, so nothing is added
    // to written, added or put.
    std::map<std::string, Failure> failures;
    // The value is returned as it stands, so it should be a failing HRESULT: with S_OK the caller
    // would go on with outputs that were not set.
    std::map<std::string, HRESULT> faults;
    // Makes ErrorCode set its call result to 1, though it still fills the record and returns S_OK.
    bool errorCodeFails = false;

    // What the object asked.
    std::vector<std::string> calls;
    // The -1 tells a test that GetMeasData has not been called, which a factor of 0 would not.
    std::int16_t mealFactor = -1;
    // Holds the count passed in by the latest GetMeasData, GetBolus, GetTempBasal or
    // GetSqWaveBolus call, whichever came last.
    std::int16_t askedCount = 0;
    std::int16_t askedDays = 0;
    std::vector<std::pair<std::int16_t, std::u16string>> written; // PutMtrSetup items the stub took
    // List entries added, each as text ("06:00-08:59"; "20050610 143000 11 0.8 06:00";
    // "1 060000 1 2 3 4 50 2 13000 1 2 3 4"), and the puts the stub took ("PutBasalProfiles(2)").
    std::vector<std::string> added, put;
    // Starts at 0, so it counts only references handed out; 0 at the end means that each one was
    // given back.
    int refs = 0;

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return static_cast<ULONG>(++refs); }
    // Reaching 0 frees nothing, so a test can still read the record after the object has let go.
    ULONG Release() override { return static_cast<ULONG>(--refs); }
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, OLECHAR**, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }

    HRESULT GetMtrDrv(std::int16_t*, std::int32_t*) override { return E_NOTIMPL; }
    HRESULT GetMtrDrvRecordAt(std::int16_t, BSTR*, BSTR*, std::int32_t*) override { return E_NOTIMPL; }
    HRESULT GetMtrConfig(std::int16_t sConfigItem, BSTR* wsResult, std::int32_t* nCallResult) override;
    HRESULT ErrorCode(ERRORINFO* ErrorRecord, std::int32_t* nCallResult) override;
    HRESULT GetErrorMsg(BSTR*, std::int32_t*) override { return E_NOTIMPL; }
    HRESULT GetMtrOnline(BSTR* wsDriverName, std::int16_t sComPort, BSTR* wsMeterName,
                         std::int32_t* nCallResult) override;
    HRESULT SetMtrOffline(std::int32_t* nCallResult) override;
    HRESULT ResetMtr(std::int16_t sItem, std::int32_t* nCallResult) override;
    HRESULT SetPower(std::int16_t, std::int32_t*) override { return E_NOTIMPL; }
    HRESULT DeleteParameterData(std::int16_t, std::int32_t*) override { return E_NOTIMPL; }
    HRESULT GetMtrSetup(std::int16_t sSetupItem, BSTR* wsResult, std::int32_t* nCallResult) override;
    HRESULT PutMtrSetup(std::int16_t sSetupItem, BSTR wsValue, std::int32_t* nCallResult) override;
    HRESULT GetParameterConfig(std::int16_t* sRecordCount, std::int32_t* nCallResult) override;
    HRESULT GetParameterConfigRecordAt(std::int16_t sPosition, PARAMETERINFO* ConfigRecord,
                                       std::int32_t* nCallResult) override;
    HRESULT GetParameterSetup(std::int16_t*, std::int32_t*) override { return E_NOTIMPL; }
    HRESULT GetParameterSetupRecordAt(std::int16_t, PARAMETERSETUPINFO*, std::int32_t*) override { return E_NOTIMPL; }
    HRESULT ParameterSetupClear(std::int32_t*) override { return E_NOTIMPL; }
    HRESULT ParameterSetupRecordAdd(PARAMETERSETUPINFO, std::int32_t*) override { return E_NOTIMPL; }
    HRESULT PutParameterSetup(std::int32_t*) override { return E_NOTIMPL; }
    HRESULT GetTimeBlocks(std::int16_t* sRecordCount, std::int32_t* nCallResult) override;
    HRESULT GetTimeBlocksRecordAt(std::int16_t sPosition, BSTR* wsTimeFrom, BSTR* wsTimeTo,
                                  std::int32_t* nCallResult) override;
    HRESULT TimeBlocksClear(std::int32_t* nCallResult) override;
    HRESULT TimeBlocksRecordAdd(BSTR wsTimeFrom, BSTR wsTimeTo, std::int32_t* nCallResult) override;
    HRESULT PutTimeBlocks(std::int32_t* nCallResult) override;
    HRESULT GetBasalProfiles(std::int16_t sProfile, std::int16_t* sRecordCount, std::int32_t* nCallResult) override;
    HRESULT GetBasalProfilesRecordAt(std::int16_t sPosition, BASALPROFILSETUPINFO* ProfileRecord,
                                     std::int32_t* nCallResult) override;
    HRESULT BasalProfileClear(std::int32_t* nCallResult) override;
    HRESULT BasalProfilesRecordAdd(BASALPROFILSETUPINFO ProfileRecord, std::int32_t* nCallResult) override;
    HRESULT PutBasalProfiles(std::int16_t sProfile, std::int32_t* nCallResult) override;
    HRESULT GetDiaryDefaults(std::int16_t*, std::int32_t*) override { return E_NOTIMPL; }
    HRESULT GetDiaryDefaultsAt(std::int16_t, DIARYDEFAULTINFO*, std::int32_t*) override { return E_NOTIMPL; }
    HRESULT DiaryDefaultsClear(std::int32_t* nCallResult) override;
    HRESULT DiaryDefaultsRecordAdd(DIARYDEFAULTINFO DiaryRecord, std::int32_t* nCallResult) override;
    HRESULT PutDiaryDefaults(std::int32_t* nCallResult) override;
    HRESULT GetMeasData(std::int16_t sParameterId, std::int16_t* sRecordCount, std::int16_t* sNumberDays,
                        std::int16_t sMealFactorType, JX_HWND nWndProgress, std::int32_t nFlags,
                        std::int32_t* nCallResult) override;
    HRESULT GetMeasDataRecordAt(std::int16_t sPosition, MEASUREMENTINFO* MeasurementRecord,
                                std::int32_t* nCallResult) override;
    HRESULT MeasDataClear(std::int32_t*) override { return E_NOTIMPL; }
    HRESULT MeasDataRecordAdd(MEASUREMENTINFO*, std::int32_t*) override { return E_NOTIMPL; }
    HRESULT PutMeasData(std::int16_t, std::int16_t, JX_HWND, std::int32_t*) override { return E_NOTIMPL; }
    HRESULT GetBolus(std::int16_t* sRecordCount, JX_HWND nWndProgress, std::int32_t* nCallResult) override;
    HRESULT GetBolusRecordAt(std::int16_t sPosition, BOLUSINFO* BolusRecord, std::int32_t* nCallResult) override;
    HRESULT GetTempBasal(std::int16_t* sRecordCount, JX_HWND nWndProgress, std::int32_t* nCallResult) override;
    HRESULT GetTempBasalRecordAt(std::int16_t sPosition, TEMPBASALINFO* TempBasalRecord,
                                 std::int32_t* nCallResult) override;
    HRESULT GetSqWaveBolus(std::int16_t* sRecordCount, JX_HWND nWndProgress, std::int32_t* nCallResult) override;
    HRESULT GetSqWaveBolusRecordAt(std::int16_t sPosition, SQWAVEBOLUSINFO* SqWaveRecord,
                                   std::int32_t* nCallResult) override;
    HRESULT GetKey(std::int32_t*, BSTR*, std::int32_t*) override { return E_NOTIMPL; }

private:
    // Logs `call`; answers a scripted fault or failure, else runs `body`
    // (false from it is a failure with bodyFailure_, by default class 1,
    // number 8 as for a position outside a list).
    template <class Body>
    HRESULT Answer(const std::string& call, std::int32_t* nCallResult, Body&& body);
    // Empty when nothing is scripted for the call, which sends Answer on to the body.
    std::optional<Failure> FailureFor(const std::string& call) const;
    HRESULT PumpList(const char* name, const std::vector<StubPumpRecord>& list, std::int16_t* count,
                     std::int32_t* nCallResult);

    // Both numbers are 0 until the first failure, so ErrorCode can be called before one has
    // happened.
    Failure lastError_{0, 0};
    // Set by GetBasalProfiles and read by GetBasalProfilesRecordAt, so the count call has to come
    // first. Asking for another profile redirects the record calls that follow.
    std::int16_t askedProfile_ = 0;
    // A body that needs another reason sets this just before it returns false. The setting lasts
    // for that one call, and the initial value here has to match the one Answer restores.
    Failure bodyFailure_{1, 8};
};

} // namespace velmeter::testsupport
