#pragma once
// How the import compares a file patient's identity with stored patients:
// names without regard to case, the middle initial and the birth date as the
// patient store compares them when it checks for a duplicate patient.
#include "VelMetaPatient/PatientInfo.h"

#include <string>

namespace import_identity {

// First and last name both given.
bool IsComplete(const VELMETAPATIENTLib::_S_PATIENT_IDENT& ident);
// The stored patient equals the identity in each field the identity gives:
// the store would refuse a new patient with that identity.
bool MatchesGivenFields(const VELMETAPATIENTLib::_S_PATIENT_IDENT& ident,
                        const VELMETAPATIENTLib::_S_PATIENT_INFO& stored);
// The birth date stands for "not known": none, or 1900-01-01, which data
// converted from the older program's tables hold where it was not known.
bool IsUnknownBirthDate(DATE date);
// First name, last name and a known birth date given and equal, middle
// initials equal (both empty or alike): sure enough to merge without asking.
bool IsCheckedMatch(const VELMETAPATIENTLib::_S_PATIENT_IDENT& ident,
                    const VELMETAPATIENTLib::_S_PATIENT_INFO& stored);
// A date of birth as a date without time in the user's default locale; empty for 0.
std::string BirthDateText(DATE date, unsigned long appLcid);

} // namespace import_identity
