#pragma once
// The language upload (set-up item SI_TEXTLANGUAGES written): the texts of
// the chosen languages from the language file go to the meter, the first
// chosen language becomes the meter's own, and every event slot is written
// again with its names in the new languages.

#include <string>
#include <string_view>

namespace beacon::tessera {

class TVelComPort;

// The language digits of the item text: its first byte n, the digits at
// positions 2, 4, ..., 2n. A shorter text, n = 0 or a digit outside 1..7 is
// a range error (1/8).
std::string LanguageSelection(std::string_view itemText);

// Reads and cuts the whole language file before anything is sent, then
// uploads each chosen language as "@" + its sequence number and its frames,
// each answered by ACK (else 4/501). A failure ends the upload; it is never
// reported as done.
void LoadLanguage(TVelComPort& com, std::string_view itemText);

} // namespace beacon::tessera
