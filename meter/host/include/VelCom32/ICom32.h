/*
 * Declares the calls a client makes on the driver host. Record data passes through lists that the
 * object holds: a Get method fills a list and returns its count, and the matching record method
 * hands out one entry per call. Writing goes the other way, with Clear, one Add for each record
 * and then Put, which sends the list to the driver. Where both directions exist they share one
 * list, so a Get between Add and Put replaces what was added. GetMtrOnline comes before the calls
 * that need a driver.
 */
#pragma once
// ICom32: the driver host's interface. Methods are in dispatch order 1 to 46
// (slot order after the automation base). Each returns S_OK and ends with
// nCallResult: 0 success, 1 failure (details through ErrorCode and
// GetErrorMsg). Progress windows travel pointer-sized as JX_HWND: 0 or the
// address of a JX_PROGRESSSINK.
#include <cstdint>

#include "VelCom32/Com32Records.h"
#include "platform/com/Unknown.h"

namespace VELCOM32Lib {

// Callers reach these methods by slot, so inserting, removing or moving one breaks clients built
// against the present order.
struct ICom32 : IDispatch {
    BEACON_INTERFACE_ID("{C8367F72-6040-11D3-8A53-00C04FC8C0E2}")
    virtual HRESULT GetMtrDrv(std::int16_t* sMaxNum, std::int32_t* nCallResult) = 0;
    virtual HRESULT GetMtrDrvRecordAt(std::int16_t sPosition, BSTR* wsDriverName, BSTR* wsMeterName,
                                      std::int32_t* nCallResult) = 0;
    // The string in wsResult is freed before the answer is set, so it must be null or a real BSTR
    // on entry.
    virtual HRESULT GetMtrConfig(std::int16_t sConfigItem, BSTR* wsResult, std::int32_t* nCallResult) = 0;
    // Ask for details straight after the failing call: the other methods clear the host's error
    // record when they start, while this one and GetErrorMsg leave it alone.
    virtual HRESULT ErrorCode(ERRORINFO* ErrorRecord, std::int32_t* nCallResult) = 0;
    virtual HRESULT GetErrorMsg(BSTR* wsMessage, std::int32_t* nCallResult) = 0;
    // Both names go in and come out. The strings passed in are freed and replaced, so neither may
    // be a literal or an uninitialised pointer.
    virtual HRESULT GetMtrOnline(BSTR* wsDriverName, std::int16_t sComPort, BSTR* wsMeterName,
                                 std::int32_t* nCallResult) = 0;
    virtual HRESULT SetMtrOffline(std::int32_t* nCallResult) = 0;
    virtual HRESULT ResetMtr(std::int16_t sItem, std::int32_t* nCallResult) = 0;
    virtual HRESULT SetPower(std::int16_t sItem, std::int32_t* nCallResult) = 0;
    virtual HRESULT DeleteParameterData(std::int16_t sParameterId, std::int32_t* nCallResult) = 0;
    virtual HRESULT GetMtrSetup(std::int16_t sSetupItem, BSTR* wsResult, std::int32_t* nCallResult) = 0;
    virtual HRESULT PutMtrSetup(std::int16_t sSetupItem, BSTR wsValue, std::int32_t* nCallResult) = 0;
    virtual HRESULT GetParameterConfig(std::int16_t* sRecordCount, std::int32_t* nCallResult) = 0;
    virtual HRESULT GetParameterConfigRecordAt(std::int16_t sPosition, PARAMETERINFO* ConfigRecord,
                                               std::int32_t* nCallResult) = 0;
    virtual HRESULT GetParameterSetup(std::int16_t* sRecordCount, std::int32_t* nCallResult) = 0;
    virtual HRESULT GetParameterSetupRecordAt(std::int16_t sPosition, PARAMETERSETUPINFO* SetupRecord,
                                              std::int32_t* nCallResult) = 0;
    // Without this call, records are added to whatever an earlier GetParameterSetup or Add left in
    // the list.
    virtual HRESULT ParameterSetupClear(std::int32_t* nCallResult) = 0;
    virtual HRESULT ParameterSetupRecordAdd(PARAMETERSETUPINFO SetupRecord, std::int32_t* nCallResult) = 0;
    // As with the other Put methods, an empty list is not sent: nCallResult becomes 1 and the
    // driver is not called.
    virtual HRESULT PutParameterSetup(std::int32_t* nCallResult) = 0;
    virtual HRESULT GetTimeBlocks(std::int16_t* sRecordCount, std::int32_t* nCallResult) = 0;
    virtual HRESULT GetTimeBlocksRecordAt(std::int16_t sPosition, BSTR* wsTimeFrom, BSTR* wsTimeTo,
                                          std::int32_t* nCallResult) = 0;
    virtual HRESULT TimeBlocksClear(std::int32_t* nCallResult) = 0;
    virtual HRESULT TimeBlocksRecordAdd(BSTR wsTimeFrom, BSTR wsTimeTo, std::int32_t* nCallResult) = 0;
    virtual HRESULT PutTimeBlocks(std::int32_t* nCallResult) = 0;
    // One list serves all profiles, so reading another sProfile replaces the entries of the one
    // before.
    virtual HRESULT GetBasalProfiles(std::int16_t sProfile, std::int16_t* sRecordCount, std::int32_t* nCallResult) = 0;
    virtual HRESULT GetBasalProfilesRecordAt(std::int16_t sProfileNo, BASALPROFILSETUPINFO* BasalRecord,
                                             std::int32_t* nCallResult) = 0;
    virtual HRESULT BasalProfileClear(std::int32_t* nCallResult) = 0;
    virtual HRESULT BasalProfilesRecordAdd(BASALPROFILSETUPINFO BasalRecord, std::int32_t* nCallResult) = 0;
    virtual HRESULT PutBasalProfiles(std::int16_t sProfile, std::int32_t* nCallResult) = 0;
    virtual HRESULT GetDiaryDefaults(std::int16_t* sRecordCount, std::int32_t* nCallResult) = 0;
    virtual HRESULT GetDiaryDefaultsAt(std::int16_t sPosition, DIARYDEFAULTINFO* DiaryDefaultRecord,
                                       std::int32_t* nCallResult) = 0;
    virtual HRESULT DiaryDefaultsClear(std::int32_t* nCallResult) = 0;
    virtual HRESULT DiaryDefaultsRecordAdd(DIARYDEFAULTINFO DiaryDefaultRecord, std::int32_t* nCallResult) = 0;
    virtual HRESULT PutDiaryDefaults(std::int32_t* nCallResult) = 0;
    // sRecordCount is also read: a positive value limits how many records are wanted, while 0 or
    // less leaves it to the driver's configuration. The Get methods without a progress window
    // ignore the value passed in. sNumberDays goes in and comes out as well.
    virtual HRESULT GetMeasData(std::int16_t sParameterId, std::int16_t* sRecordCount, std::int16_t* sNumberDays,
                                std::int16_t sMealFactorType, JX_HWND nWndProgress, std::int32_t nFlags,
                                std::int32_t* nCallResult) = 0;
    virtual HRESULT GetMeasDataRecordAt(std::int16_t sPosition, MEASUREMENTINFO* MeasurementRecord,
                                        std::int32_t* nCallResult) = 0;
    virtual HRESULT MeasDataClear(std::int32_t* nCallResult) = 0;
    // Takes its record by pointer, unlike the other Add methods, so a null is possible here and
    // gives E_POINTER.
    virtual HRESULT MeasDataRecordAdd(MEASUREMENTINFO* MeasurementRecord, std::int32_t* nCallResult) = 0;
    virtual HRESULT PutMeasData(std::int16_t sParameterId, std::int16_t sMealFactor, JX_HWND nWndProgress,
                                std::int32_t* nCallResult) = 0;
    // The incoming sRecordCount limits the read as in GetMeasData; the same holds for the two
    // history methods below.
    virtual HRESULT GetBolus(std::int16_t* sRecordCount, JX_HWND nWndProgress, std::int32_t* nCallResult) = 0;
    virtual HRESULT GetBolusRecordAt(std::int16_t sPosition, BOLUSINFO* BolusRecord, std::int32_t* nCallResult) = 0;
    virtual HRESULT GetTempBasal(std::int16_t* sRecordCount, JX_HWND nWndProgress, std::int32_t* nCallResult) = 0;
    virtual HRESULT GetTempBasalRecordAt(std::int16_t sPosition, TEMPBASALINFO* TempBasalRecord,
                                         std::int32_t* nCallResult) = 0;
    virtual HRESULT GetSqWaveBolus(std::int16_t* sRecordCount, JX_HWND nWndProgress, std::int32_t* nCallResult) = 0;
    virtual HRESULT GetSqWaveBolusRecordAt(std::int16_t sPosition, SQWAVEBOLUSINFO* SqWaveRecord,
                                           std::int32_t* nCallResult) = 0;
    // nKeyValue is passed to the driver and then overwritten with its answer.
    virtual HRESULT GetKey(std::int32_t* nKeyValue, BSTR* identification, std::int32_t* nCallResult) = 0;

protected:
    // Protected and not virtual, so the object cannot be deleted through this interface; its
    // lifetime goes by AddRef and Release.
    ~ICom32() = default;
};

} // namespace VELCOM32Lib
