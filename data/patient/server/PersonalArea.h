#pragma once
// The personal-data area and the patient list's area: their own folder
// (personal/) once it is part of the build, stand-ins until then.
#if __has_include("personal/CPatient.h")
#include "personal/CPatient.h"
#else
#include "pending/CPatient.h"
#endif
#if __has_include("personal/CPatients.h")
#include "personal/CPatients.h"
#else
#include "pending/CPatients.h"
#endif
