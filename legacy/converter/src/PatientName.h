#pragma once
// The older program keeps a patient's name in one text; the exchange file
// wants last and first name.
#include <string>
#include <string_view>

namespace VelKjfConv {

struct SplitName {
    std::string lastName;
    std::string firstName;
    bool operator==(const SplitName&) const = default;
};

// Outer blanks removed. "Last, First": split at the comma (first name "-"
// when nothing follows); "First Last": split at the first blank; one word:
// the last name with first name "-".
SplitName SplitPatientName(std::string_view name);

} // namespace VelKjfConv
