#pragma once
// The VelMetaPatient type library: class and interface identifiers, records
// and interfaces of the patient data store. Clients include only this header
// (and link nothing: objects are created by class identifier).
#include "VelMetaPatient/DataInterfaces.h"
#include "VelMetaPatient/MergeInterfaces.h"
#include "VelMetaPatient/PatientInfo.h"
#include "VelMetaPatient/ProfileInterfaces.h"
#include "VelUtilities/ILocale.h"
#include "platform/com/Guid.h"

namespace VELMETAPATIENTLib {

inline constexpr GUID LIBID_VELMETAPATIENTLib = "{89FBC5A1-08AE-11D4-9E03-00E029102EFB}"_guid;
inline constexpr CLSID CLSID_CoMetaPatient = "{89FBC5B1-08AE-11D4-9E03-00E029102EFB}"_guid;
inline constexpr CLSID CLSID_CoMergeRules = "{7CA82417-15F9-11D4-828B-0000C0445AE9}"_guid;
inline constexpr CLSID CLSID_CoAllPatients = "{0455DC40-8DAF-11D4-9EB6-00E029102EFB}"_guid;

// The language setting is the one all modules share.
using ::ILocale;

} // namespace VELMETAPATIENTLib
