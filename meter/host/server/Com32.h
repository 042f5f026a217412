#pragma once
// The driver host object: ICom32 over the connected driver in the helper
// process. Every method answers S_OK with nCallResult 0 or 1 and leaves the
// failure in the error object; a helper that dies inside a call answers
// RPC_E_SERVERFAULT (the driver then counts as unloaded). Lists fill after
// the driver's reply and are read back by position, 1 to the count.
//
// Not built yet: the driver calls without a helper request (configuration,
// set-up, reset, power, parameter, time-block, basal, diary, put and pump
// downloads) answer E_NOTIMPL; the capacity item is not asked yet, so a
// download without a caller's count gets room for 1680 records.
#include <cstdint>
#include <functional>
#include <vector>

#include "HostDriver.h"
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
    HRESULT GetMtrConfig(std::int16_t, BSTR*, std::int32_t*) override { return E_NOTIMPL; }
    HRESULT ErrorCode(ERRORINFO* ErrorRecord, std::int32_t* nCallResult) override;
    HRESULT GetErrorMsg(BSTR* wsMessage, std::int32_t* nCallResult) override;
    HRESULT GetMtrOnline(BSTR* wsDriverName, std::int16_t sComPort, BSTR* wsMeterName,
                         std::int32_t* nCallResult) override;
    HRESULT SetMtrOffline(std::int32_t* nCallResult) override;
    HRESULT ResetMtr(std::int16_t, std::int32_t*) override { return E_NOTIMPL; }
    HRESULT SetPower(std::int16_t, std::int32_t*) override { return E_NOTIMPL; }
    HRESULT DeleteParameterData(std::int16_t, std::int32_t*) override { return E_NOTIMPL; }
    HRESULT GetMtrSetup(std::int16_t, BSTR*, std::int32_t*) override { return E_NOTIMPL; }
    HRESULT PutMtrSetup(std::int16_t, BSTR, std::int32_t*) override { return E_NOTIMPL; }
    HRESULT GetParameterConfig(std::int16_t*, std::int32_t*) override { return E_NOTIMPL; }
    HRESULT GetParameterConfigRecordAt(std::int16_t, PARAMETERINFO*, std::int32_t*) override { return E_NOTIMPL; }
    HRESULT GetParameterSetup(std::int16_t*, std::int32_t*) override { return E_NOTIMPL; }
    HRESULT GetParameterSetupRecordAt(std::int16_t sPosition, PARAMETERSETUPINFO* SetupRecord,
                                      std::int32_t* nCallResult) override;
    HRESULT ParameterSetupClear(std::int32_t* nCallResult) override;
    HRESULT ParameterSetupRecordAdd(PARAMETERSETUPINFO SetupRecord, std::int32_t* nCallResult) override;
    HRESULT PutParameterSetup(std::int32_t*) override { return E_NOTIMPL; }
    HRESULT GetTimeBlocks(std::int16_t*, std::int32_t*) override { return E_NOTIMPL; }
    HRESULT GetTimeBlocksRecordAt(std::int16_t sPosition, BSTR* wsTimeFrom, BSTR* wsTimeTo,
                                  std::int32_t* nCallResult) override;
    HRESULT TimeBlocksClear(std::int32_t* nCallResult) override;
    HRESULT TimeBlocksRecordAdd(BSTR wsTimeFrom, BSTR wsTimeTo, std::int32_t* nCallResult) override;
    HRESULT PutTimeBlocks(std::int32_t*) override { return E_NOTIMPL; }
    HRESULT GetBasalProfiles(std::int16_t, std::int16_t*, std::int32_t*) override { return E_NOTIMPL; }
    HRESULT GetBasalProfilesRecordAt(std::int16_t, BASALPROFILSETUPINFO*, std::int32_t*) override { return E_NOTIMPL; }
    HRESULT BasalProfileClear(std::int32_t*) override { return E_NOTIMPL; }
    HRESULT BasalProfilesRecordAdd(BASALPROFILSETUPINFO, std::int32_t*) override { return E_NOTIMPL; }
    HRESULT PutBasalProfiles(std::int16_t, std::int32_t*) override { return E_NOTIMPL; }
    HRESULT GetDiaryDefaults(std::int16_t*, std::int32_t*) override { return E_NOTIMPL; }
    HRESULT GetDiaryDefaultsAt(std::int16_t, DIARYDEFAULTINFO*, std::int32_t*) override { return E_NOTIMPL; }
    HRESULT DiaryDefaultsClear(std::int32_t*) override { return E_NOTIMPL; }
    HRESULT DiaryDefaultsRecordAdd(DIARYDEFAULTINFO, std::int32_t*) override { return E_NOTIMPL; }
    HRESULT PutDiaryDefaults(std::int32_t*) override { return E_NOTIMPL; }
    HRESULT GetMeasData(std::int16_t sParameterId, std::int16_t* sRecordCount, std::int16_t* sNumberDays,
                        std::int16_t sMealFactorType, JX_HWND nWndProgress, std::int32_t nFlags,
                        std::int32_t* nCallResult) override;
    HRESULT GetMeasDataRecordAt(std::int16_t sPosition, MEASUREMENTINFO* MeasurementRecord,
                                std::int32_t* nCallResult) override;
    HRESULT MeasDataClear(std::int32_t* nCallResult) override;
    HRESULT MeasDataRecordAdd(MEASUREMENTINFO* MeasurementRecord, std::int32_t* nCallResult) override;
    HRESULT PutMeasData(std::int16_t, std::int16_t, JX_HWND, std::int32_t*) override { return E_NOTIMPL; }
    HRESULT GetBolus(std::int16_t*, JX_HWND, std::int32_t*) override { return E_NOTIMPL; }
    HRESULT GetBolusRecordAt(std::int16_t, BOLUSINFO*, std::int32_t*) override { return E_NOTIMPL; }
    HRESULT GetTempBasal(std::int16_t*, JX_HWND, std::int32_t*) override { return E_NOTIMPL; }
    HRESULT GetTempBasalRecordAt(std::int16_t, TEMPBASALINFO*, std::int32_t*) override { return E_NOTIMPL; }
    HRESULT GetSqWaveBolus(std::int16_t*, JX_HWND, std::int32_t*) override { return E_NOTIMPL; }
    HRESULT GetSqWaveBolusRecordAt(std::int16_t, SQWAVEBOLUSINFO*, std::int32_t*) override { return E_NOTIMPL; }
    HRESULT GetKey(std::int32_t* nKeyValue, BSTR* identification, std::int32_t* nCallResult) override;

private:
    // Runs one method: clears the error object, stores any failure in it and
    // sets nCallResult; a helper fault answers RPC_E_SERVERFAULT.
    HRESULT Run(std::int32_t* nCallResult, const std::function<bool()>& body);
    // The record at a 1-based position; std::out_of_range outside the list.
    template <class R>
    static const R& At(const std::vector<R>& list, std::int16_t position);

    HostDriver host_;
    std::vector<TMeterRec> drivers_;
    std::vector<MEASUREMENTREC> measurements_;
    std::vector<PARAMETERSETUPINFO> parameterSetup_;
    std::vector<TIMEBLOCKREC> timeBlocks_;
};

} // namespace velcom32
