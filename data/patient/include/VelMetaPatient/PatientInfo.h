#pragma once
// Records of a patient's personal data: the identity and address the
// personal-data area and the patient list hand out, the identity used for
// matching, and their validation and criteria companions.
#include <cstdint>

#include "VelOrviaData/VelOrviaData.h"
#include "platform/com/Bstr.h"
#include "platform/sys/OleDate.h"

namespace VELMETAPATIENTLib {

using VELORVIADATALib::_E_VALIDATION;
// The shared validation results are this library's too, constants included.
using VELORVIADATALib::_S_DATIME_DESCR;
using VELORVIADATALib::_S_NUMERIC_DESCR;
using VELORVIADATALib::_S_TEXT_DESCR;
using VELORVIADATALib::DATA_ABOVE_LIMIT;
using VELORVIADATALib::DATA_BELOW_LIMIT;
using VELORVIADATALib::DATA_HIGH_TARGET_BELOW_LOW;
using VELORVIADATALib::DATA_INVALID_DATE;
using VELORVIADATALib::DATA_INVALID_DATE_TIME;
using VELORVIADATALib::DATA_INVALID_TIME;
using VELORVIADATALib::DATA_INVALID_VALUE;
using VELORVIADATALib::DATA_LOW_TARGET_BELOW_HYPO;
using VELORVIADATALib::DATA_REQUIRED_DATA_MISSING;
using VELORVIADATALib::DATA_TEXT_EXCEEDS_MAX_LEN;
using VELORVIADATALib::DATA_VALID;

// Strings are BSTRs owned by the record's holder.
struct _S_PATIENT_INFO {
    std::uint32_t orvyPatientID; // InternalPatientID; 0 for a patient not yet saved
    BSTR pszPatientID;
    BSTR pszFirstName;
    BSTR pszLastName;
    BSTR pszMiddleInitial;
    DATE dtDateOfBirth; // date part only
    BSTR pszAddrLine1;
    BSTR pszAddrLine2;
    BSTR pszCity;
    BSTR pszStateOrProv;
    BSTR pszCountry;
    BSTR pszPostalCode;
    BSTR pszPhone;
};

// The identity two patient records are matched by.
struct _S_PATIENT_IDENT {
    BSTR pszFirstName;
    BSTR pszLastName;
    BSTR pszMiddleInitial;
    DATE dtDateOfBirth;
};

struct _S_PATIENT_INFO_VALIDATION {
    _E_VALIDATION orvyPatientID;
    _E_VALIDATION pszPatientID;
    _E_VALIDATION pszFirstName;
    _E_VALIDATION pszLastName;
    _E_VALIDATION pszMiddleInitial;
    _E_VALIDATION dtDateOfBirth;
    _E_VALIDATION pszAddrLine1;
    _E_VALIDATION pszAddrLine2;
    _E_VALIDATION pszCity;
    _E_VALIDATION pszStateOrProv;
    _E_VALIDATION pszCountry;
    _E_VALIDATION pszPostalCode;
    _E_VALIDATION pszPhone;
};

struct _S_PATIENT_INFO_CRITERIA {
    _S_NUMERIC_DESCR intOrvyPatientID;
    _S_TEXT_DESCR txtPatientID;
    _S_TEXT_DESCR txtFirstName;
    _S_TEXT_DESCR txtLastName;
    _S_TEXT_DESCR txtMiddleInitial;
    _S_DATIME_DESCR dateDateOfBirth;
    _S_TEXT_DESCR txtAddrLine1;
    _S_TEXT_DESCR txtAddrLine2;
    _S_TEXT_DESCR txtCity;
    _S_TEXT_DESCR txtStateOrProv;
    _S_TEXT_DESCR txtCountry;
    _S_TEXT_DESCR txtPostalCode;
    _S_TEXT_DESCR txtPhone;
};

} // namespace VELMETAPATIENTLib
