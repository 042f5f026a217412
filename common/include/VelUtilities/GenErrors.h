#pragma once
// Result codes of resource loading and registry access (FACILITY_GEN, 0xCF1Fxxxx).
#include "platform/com/HResult.h"

inline constexpr HRESULT E_GEN_RESOURCE_LOAD_FAILED = MakeHResult(0xCF1F0001u); // satellite cannot be loaded
inline constexpr HRESULT E_GEN_MODULE_NAME_FAILED = MakeHResult(0xCF1F0002u);   // no module, or no file name for it
inline constexpr HRESULT E_GEN_MODULE_NOT_FOUND = MakeHResult(0xCF1F0003u);     // the module's own file is not on disk
inline constexpr HRESULT E_GEN_KEY_FAILED_CREATE = MakeHResult(0xCF1F0004u);    // per-user application key not created
inline constexpr HRESULT E_GEN_KEY_FAILED_OPEN = MakeHResult(0xCF1F0005u);      // application key or sub-key not opened
inline constexpr HRESULT E_GEN_VALUE_QUERY_FAILED = MakeHResult(0xCF1F0007u);   // value unreadable (other than absent)
inline constexpr HRESULT E_GEN_VALUE_SET_FAILED = MakeHResult(0xCF1F0008u);     // value cannot be written
