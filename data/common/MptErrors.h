#pragma once
// Result codes of the patient data store (group 0xCFCF).
#include "platform/com/HResult.h"

inline constexpr HRESULT E_MPT_NO_PATIENT = MakeHResult(0xCFCF0001u);
inline constexpr HRESULT E_MPT_RECORD_NOT_FOUND = MakeHResult(0xCFCF0002u);
inline constexpr HRESULT E_MPT_TOO_MANY_METERS = MakeHResult(0xCFCF0003u);
inline constexpr HRESULT E_MPT_TOO_MANY_PHYSICIANS = MakeHResult(0xCFCF0004u);
inline constexpr HRESULT E_MPT_PHYSICIAN_ASSIGNED = MakeHResult(0xCFCF0005u);
inline constexpr HRESULT E_MPT_METER_ASSIGNED = MakeHResult(0xCFCF0006u);
inline constexpr HRESULT E_MPT_DATABASE_ERR = MakeHResult(0xCFCF0007u);
inline constexpr HRESULT E_MPT_RECORD_MISMATCH = MakeHResult(0xCFCF0008u);
inline constexpr HRESULT E_MPT_LOCALE_MISMATCH = MakeHResult(0xCFCF000Au);
inline constexpr HRESULT E_MPT_INVALID_DATA = MakeHResult(0xCFCF000Bu);
inline constexpr HRESULT E_MPT_MERGE_OVERLAP = MakeHResult(0xCFCF000Cu);
inline constexpr HRESULT E_MPT_PHYSICIAN_NOT_ALLOWED = MakeHResult(0xCFCF000Eu);
inline constexpr HRESULT E_MPT_INVALID_ARG = MakeHResult(0xCFCF000Fu);
inline constexpr HRESULT E_MPT_INVALID_DATE_TIME = MakeHResult(0xCFCF0010u);
inline constexpr HRESULT E_MPT_DUPLICATE_PATIENT = MakeHResult(0xCFCF0012u);
inline constexpr HRESULT E_MPT_DUPLICATE_MEAS = MakeHResult(0xCFCF0013u);
inline constexpr HRESULT E_MPT_LOCALE_INFO_ERR = MakeHResult(0xCFCF0014u);
// An import merge stored every record it could; the others (no valid date and
// time, marked to be skipped, or a 61st record in one minute) are not stored.
inline constexpr HRESULT E_MPT_RECORDS_NOT_STORED = MakeHResult(0xCFCF0015u);
