#pragma once
// Records of the VelMetaPatient type library that describe a patient's
// personal data: the record itself, the identity used to match patients, and
// the validation and criteria companions of the record.
#include <cstdint>

#include "platform/com/Bstr.h"
#include "platform/sys/OleDate.h"

namespace VELMETAPATIENTLib {

// Result of checking one record field.
enum _E_VALIDATION : std::int32_t {
    DATA_VALID = 0,
    DATA_ABOVE_LIMIT = 1,
    DATA_BELOW_LIMIT = 2,
    DATA_INVALID_DATE = 3,
    DATA_INVALID_TIME = 4,
    DATA_INVALID_DATE_TIME = 5,
    DATA_TEXT_EXCEEDS_MAX_LEN = 6,
    DATA_REQUIRED_DATA_MISSING = 7,
    DATA_INVALID_VALUE = 8,
    DATA_HIGH_TARGET_BELOW_LOW = 9,
    DATA_LOW_TARGET_BELOW_HYPO = 10,
};

// ---- Criteria descriptors of validated fields ----
struct _S_NUMERIC_DESCR {
    std::int32_t bApplicable;
    double dMinValue;
    double dMaxValue;
    double dDefaultValue;
    std::uint16_t nPrecision;
    double dIncrement;
};

struct _S_TEXT_DESCR {
    std::int32_t bApplicable;
    std::int32_t bRequired;
    std::uint16_t nMaxLen;
};

struct _S_DATIME_DESCR {
    std::int32_t bApplicable;
    std::int32_t bHasDate;
    std::int32_t bHasTime;
    std::int32_t bCurrentDateDefault;
    std::int32_t bCurrentTimeDefault;
    DATE datimDefault;
};

// ---- Personal data ----
// Strings belong to whoever holds the record.
struct _S_PATIENT_INFO {
    std::uint32_t orvyPatientID; // InternalPatientID; 0 until first saved
    BSTR pszPatientID;           // the user's own number or code for the patient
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

// The identity a patient is matched by.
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
