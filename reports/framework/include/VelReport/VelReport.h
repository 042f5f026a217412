#pragma once
// The report library's language switch and the module-wide values every report
// class reads: the library locale and the resource module its texts come from.
#include "platform/locale/SatelliteBundle.h"

#include <cstdint>
#include <string>

namespace VelReport {

// Loads the library's satellite bundle for `locale` (VelReport<LLL>.rcc beside
// the library) unless one is loaded already, then passes the locale on to
// VelUtilities::SetLocale and returns its result (non-zero on success). A
// bundle that is missing or cannot be loaded gives 0 and changes nothing. The
// host calls it once at start-up, before any report object exists. Never throws.
int SetLocale(unsigned long locale);

// The locale of the first successful SetLocale; 0 before it.
unsigned long GetLocale();
// The library's satellite bundle, or nullptr until SetLocale has loaded one.
const platform::locale::SatelliteBundle* GetResourceModule();
// String-table text `id` of the resource module; empty without a satellite or
// when the table lacks the id.
std::string LoadString(std::uint32_t id);

} // namespace VelReport
