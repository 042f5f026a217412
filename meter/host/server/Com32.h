#pragma once
// The driver host object: ICom32 over the connected driver in the helper
// process. Every method answers S_OK with nCallResult 0 or 1 and leaves the
// failure in the error object; a helper that dies inside a call answers
// RPC_E_SERVERFAULT (the driver then counts as unloaded). Lists fill after
// the driver's reply and are read back by position, 1 to the count; a read
// gives the driver room for the caller's count when above 0, else for what
// its configuration item says, never more than 1680 records. Runs on the
// creating thread; the helper makes the driver call.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "HostDriver.h"
#include "HostList.h"
#include "VelCom32/VelCom32.h"
#include "platform/com/ComObject.h"
#include "platform/com/DispatchTable.h"

namespace velcom32 {

using namespace VELCOM32Lib;

class Com32 : public platform::com::ComObjectRoot, public platform::com::DispatchImpl<Com32, ICom32> {
public:
    static constexpr CLSID Clsid = CLSID_Com32;
    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        return platform::com::InterfaceMapOf<Com32, ICom32, IDispatch>();
    }
    static HRESULT UpdateRegistry(bool registering);
    static const platform::com::DispatchTable& DispatchMap();

    Com32();

    HRESULT GetMtrDrv(std::int16_t* sMaxNum, std::int32_t* nCallResult) override;
    HRESULT GetMtrDrvRecordAt(std::int16_t sPosition, BSTR* wsDriverName, BSTR* wsMeterName,
                              std::int32_t* nCallResult) override;
    HRESULT GetMtrConfig(std::int16_t sConfigItem, BSTR* wsResult, std::int32_t* nCallResult) override;
    HRESULT ErrorCode(ERRORINFO* ErrorRecord, std::int32_t* nCallResult) override;
    HRESULT GetErrorMsg(BSTR* wsMessage, std::int32_t* nCallResult) override;
    HRESULT GetMtrOnline(BSTR* wsDriverName, std::int16_t sComPort, BSTR* wsMeterName,
                         std::int32_t* nCallResult) override;
    HRESULT SetMtrOffline(std::int32_t* nCallResult) override;
    HRESULT ResetMtr(std::int16_t sItem, std::int32_t* nCallResult) override;
    HRESULT SetPower(std::int16_t sItem, std::int32_t* nCallResult) override;
    HRESULT DeleteParameterData(std::int16_t sParameterId, std::int32_t* nCallResult) override;
    HRESULT GetMtrSetup(std::int16_t sSetupItem, BSTR* wsResult, std::int32_t* nCallResult) override;
    HRESULT PutMtrSetup(std::int16_t sSetupItem, BSTR wsValue, std::int32_t* nCallResult) override;
    HRESULT GetParameterConfig(std::int16_t* sRecordCount, std::int32_t* nCallResult) override;
    HRESULT GetParameterConfigRecordAt(std::int16_t sPosition, PARAMETERINFO* ConfigRecord,
                                       std::int32_t* nCallResult) override;
    HRESULT GetParameterSetup(std::int16_t* sRecordCount, std::int32_t* nCallResult) override;
    HRESULT GetParameterSetupRecordAt(std::int16_t sPosition, PARAMETERSETUPINFO* SetupRecord,
                                      std::int32_t* nCallResult) override;
    HRESULT ParameterSetupClear(std::int32_t* nCallResult) override;
    HRESULT ParameterSetupRecordAdd(PARAMETERSETUPINFO SetupRecord, std::int32_t* nCallResult) override;
    HRESULT PutParameterSetup(std::int32_t* nCallResult) override;
    HRESULT GetTimeBlocks(std::int16_t* sRecordCount, std::int32_t* nCallResult) override;
    HRESULT GetTimeBlocksRecordAt(std::int16_t sPosition, BSTR* wsTimeFrom, BSTR* wsTimeTo,
                                  std::int32_t* nCallResult) override;
    HRESULT TimeBlocksClear(std::int32_t* nCallResult) override;
    HRESULT TimeBlocksRecordAdd(BSTR wsTimeFrom, BSTR wsTimeTo, std::int32_t* nCallResult) override;
    HRESULT PutTimeBlocks(std::int32_t* nCallResult) override;
    HRESULT GetBasalProfiles(std::int16_t sProfile, std::int16_t* sRecordCount, std::int32_t* nCallResult) override;
    HRESULT GetBasalProfilesRecordAt(std::int16_t sProfileNo, BASALPROFILSETUPINFO* BasalRecord,
                                     std::int32_t* nCallResult) override;
    HRESULT BasalProfileClear(std::int32_t* nCallResult) override;
    HRESULT BasalProfilesRecordAdd(BASALPROFILSETUPINFO BasalRecord, std::int32_t* nCallResult) override;
    HRESULT PutBasalProfiles(std::int16_t sProfile, std::int32_t* nCallResult) override;
    HRESULT GetDiaryDefaults(std::int16_t* sRecordCount, std::int32_t* nCallResult) override;
    HRESULT GetDiaryDefaultsAt(std::int16_t sPosition, DIARYDEFAULTINFO* DiaryDefaultRecord,
                               std::int32_t* nCallResult) override;
    HRESULT DiaryDefaultsClear(std::int32_t* nCallResult) override;
    HRESULT DiaryDefaultsRecordAdd(DIARYDEFAULTINFO DiaryDefaultRecord, std::int32_t* nCallResult) override;
    HRESULT PutDiaryDefaults(std::int32_t* nCallResult) override;
    HRESULT GetMeasData(std::int16_t sParameterId, std::int16_t* sRecordCount, std::int16_t* sNumberDays,
                        std::int16_t sMealFactorType, JX_HWND nWndProgress, std::int32_t nFlags,
                        std::int32_t* nCallResult) override;
    HRESULT GetMeasDataRecordAt(std::int16_t sPosition, MEASUREMENTINFO* MeasurementRecord,
                                std::int32_t* nCallResult) override;
    HRESULT MeasDataClear(std::int32_t* nCallResult) override;
    HRESULT MeasDataRecordAdd(MEASUREMENTINFO* MeasurementRecord, std::int32_t* nCallResult) override;
    HRESULT PutMeasData(std::int16_t sParameterId, std::int16_t sMealFactor, JX_HWND nWndProgress,
                        std::int32_t* nCallResult) override;
    HRESULT GetBolus(std::int16_t* sRecordCount, JX_HWND nWndProgress, std::int32_t* nCallResult) override;
    HRESULT GetBolusRecordAt(std::int16_t sPosition, BOLUSINFO* BolusRecord, std::int32_t* nCallResult) override;
    HRESULT GetTempBasal(std::int16_t* sRecordCount, JX_HWND nWndProgress, std::int32_t* nCallResult) override;
    HRESULT GetTempBasalRecordAt(std::int16_t sPosition, TEMPBASALINFO* TempBasalRecord,
                                 std::int32_t* nCallResult) override;
    HRESULT GetSqWaveBolus(std::int16_t* sRecordCount, JX_HWND nWndProgress, std::int32_t* nCallResult) override;
    HRESULT GetSqWaveBolusRecordAt(std::int16_t sPosition, SQWAVEBOLUSINFO* SqWaveRecord,
                                   std::int32_t* nCallResult) override;
    HRESULT GetKey(std::int32_t* nKeyValue, BSTR* identification, std::int32_t* nCallResult) override;

private:
    // Runs one method: clears the error object, stores any failure in it and
    // sets nCallResult; a helper fault answers RPC_E_SERVERFAULT.
    HRESULT Run(std::int32_t* nCallResult, const std::function<bool()>& body);
    // A driver function of one shape with no records.
    DriverReply Call(CallShape shape, const char* function, std::int16_t item, const std::string& text = {});
    // The configuration item's text (the driver's JX_GetMtrConfig).
    std::string ConfigText(std::int16_t item);
    // The configuration item that sizes a read, as a number; empty text: none.
    // A text that is no 16-bit number is a run-time failure.
    std::optional<std::int16_t> ConfigNumber(CONFIGITEMS item);
    // The room of a read: the caller's count when above 0, else the sizing
    // item's number, at most 1680; 0 when there is nothing to read.
    std::int16_t Capacity(CONFIGITEMS sizing, std::int16_t asked);
    // A counted read into `list`, emptied first: the driver gets room for
    // Capacity(sizing, the caller's count when `callerCount`) records; none
    // when that is 0. The reply (days for measurements) comes back.
    template <class R>
    DriverReply Read(HostList<R>& list, DriverCall call, CONFIGITEMS sizing, std::int16_t* sRecordCount,
                     JX_HWND window = 0, bool callerCount = false);
    // A put of `list`'s records, with an empty entry after them when
    // `endEntry`; an empty list or one that does not exist answers 1.
    template <class R>
    bool Put(const HostList<R>& list, DriverCall call, JX_HWND window = 0, bool endEntry = false);
    // How the caller's progress window follows a long call: the driver's own
    // messages relayed, or with "SimulateProgressbar" the bar stepped by the host.
    DriverHelper::Progress ProgressFor(JX_HWND window, std::int32_t maximum, std::optional<ProgressStepper>& stepper);
    // The history reads (bolus, temporary basal, square wave).
    template <class R>
    HRESULT GetHistory(HostList<R>& list, const char* function, std::int16_t* sRecordCount, JX_HWND window,
                       std::int32_t* nCallResult);

    HostDriver host_;
    HostList<TMeterRec> drivers_{kListLimit};
    HostList<MEASUREMENTREC> measurements_{MAXMEASRECS};
    HostList<PARAMETERINFO> parameterConfig_{MAXPARAMETERRECS};
    HostList<PARAMETERSETUPINFO> parameterSetup_{MAXPARAMETERSETUPRECS};
    HostList<TIMEBLOCKREC> timeBlocks_{kListLimit};
    HostList<BASALPROFILEREC> basalProfile_{kListLimit};
    HostList<DIARYDEFAULTREC> diaryDefaults_{kListLimit};
    HostList<BOLUSREC> boluses_{kListLimit};
    HostList<TEMPBASALREC> tempBasal_{kListLimit};
    HostList<TEMPBASALREC> sqWaveBoluses_{kListLimit};
    // Lists without a maximum of their own hold what a 16-bit count can tell.
    static constexpr std::size_t kListLimit = 32767;
};

} // namespace velcom32
