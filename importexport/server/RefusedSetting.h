#pragma once
// A setting of a new patient's file that the patient data store refuses:
// the import passes it over, so that the patient keeps what a new patient
// has in its place, and names it with the file's values and why, so that
// the clinic knows that this setting is not the file's.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/com/HResult.h"

namespace ImportExport {

class CFilterLocale;

struct RefusedSetting {
    std::uint32_t setting = 0; // the satellite text naming it, the file's values its inserts
    std::vector<std::string> values;
    std::uint32_t reason = 0; // the satellite text of why, with its inserts
    std::vector<std::string> reasonInserts;
};

// The filter's satellite texts of the refused settings.
namespace refused_text {
constexpr std::uint32_t kLine = 129; // the setting, then why
constexpr std::uint32_t kMealTimes = 130, kBgTarget = 131, kHba1cTarget = 132, kInsulins = 133, kRegimen = 134;
constexpr std::uint32_t kHighNotAboveLow = 140, kLowNotAboveHypo = 141, kOutsideRange = 142, kSameStart = 143,
                        kOutOfOrder = 144, kRefused = 145, kDoseOutsideRange = 146;
} // namespace refused_text

// Whether a store call's result is the store refusing the values given,
// which the import passes over; any other failure throws ComError.
bool IsRefused(HRESULT hr, const char* what);

// A number as the clinic reads it: "70", "7.5", "127.9".
std::string NumberText(double value);

// The store's code of the refusal as the reason, where the setting's own
// checks do not tell which value it refused.
RefusedSetting& RefusedByCode(RefusedSetting& refused);

// One line per refused setting, separated by "\n". A text the locale's
// bundle lacks is named by its number with its inserts.
std::string RefusedLines(const std::vector<RefusedSetting>& refused, const CFilterLocale& texts);

} // namespace ImportExport
