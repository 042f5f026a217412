#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace platform::locale {

class SatelliteBundle;

// The texts of a dialog laid out in code, by control id, from the bundle's
// "dialogs/<template id>.txt". Nothing when there is no bundle, no such file,
// or the file does not parse.
std::optional<std::map<std::uint32_t, std::string>> ReadDialogTable(const SatelliteBundle* bundle,
                                                                    unsigned templateId);

} // namespace platform::locale
