#pragma once
// Result codes of the meter object (group 0xCFCA). The three codes with the
// severity bit clear are successes for every caller.
#include "platform/com/HResult.h"

namespace VELMETERLib {

inline constexpr HRESULT E_MTR_INVALID_ARG = MakeHResult(0xCFCA0001u);
inline constexpr HRESULT E_MTR_METER_ERR = MakeHResult(0xCFCA0002u);
inline constexpr HRESULT E_MTR_METER_OFFLINE = MakeHResult(0xCFCA0003u);
inline constexpr HRESULT E_MTR_METER_BUSY = MakeHResult(0xCFCA0004u);
inline constexpr HRESULT E_MTR_ERRORCODE_FAILED = MakeHResult(0xCFCA0005u);
inline constexpr HRESULT E_MTR_NO_METER = MakeHResult(0xCFCA0006u);
inline constexpr HRESULT E_MTR_BAD_DATETIME = MakeHResult(0xCFCA0007u);
inline constexpr HRESULT E_MTR_BAD_VALUE = MakeHResult(0xCFCA0008u);
inline constexpr HRESULT E_MTR_NO_COM32 = MakeHResult(0xCFCA0009u);
inline constexpr HRESULT S_MTR_NOT_SUPPORTED = MakeHResult(0x0FCA000Au);
inline constexpr HRESULT E_MTR_VELCOM_EXCEPTION = MakeHResult(0xCFCA000Bu);
inline constexpr HRESULT S_MTR_OUT_OF_RANGE = MakeHResult(0x0FCA000Cu);
inline constexpr HRESULT S_MTR_NO_BG_TARGETS = MakeHResult(0x0FCA000Du);

} // namespace VELMETERLib
