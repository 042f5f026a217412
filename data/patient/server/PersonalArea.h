#pragma once
// The personal-data area and the patient list's area, which the patient
// object and the patient list forward to.
#include "personal/CPatient.h"
#include "personal/CPatients.h"
