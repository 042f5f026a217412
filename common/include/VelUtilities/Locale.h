#pragma once
// The language switch of VelUtilities.
#include "platform/locale/SatelliteBundle.h"

namespace VelUtilities {

// Selects the language of VelUtilities; true on success. The satellite loaded
// by the first successful call serves the whole process, whatever locale later
// calls pass. Never throws.
bool SetLocale(unsigned long locale);
// VelUtilities' satellite bundle, which also holds the message table (texts of
// the 0x4F2Fxxxx message ids); nullptr until SetLocale has succeeded.
const platform::locale::SatelliteBundle* GetErrorModule();

} // namespace VelUtilities
