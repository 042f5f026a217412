#pragma once
// The meter shows its texts in the OEM (console) code page of the user's
// locale, while the driver API carries Windows-1252 texts and the driver's
// own tables are UTF-8. Conversions between them for the code pages the
// Western European locales use (437, 850); any other page carries ASCII only.

#include <cstdint>
#include <string>
#include <string_view>

namespace beacon::tessera {

// The OEM code page of the user's default locale.
uint32_t UserOemCodePage();

// To the OEM page: a letter the page lacks loses its accent ("Ú" becomes
// "U", as the meter's display would show it best); any other character the
// page lacks is the error 5/104, so no text reaches the meter changed past
// recognition.
std::string AnsiToOem(std::string_view ansi, uint32_t page);
std::string Utf8ToOem(std::string_view utf8, uint32_t page);

// From the OEM page to Windows-1252: a character 1252 lacks (a box-drawing
// sign) becomes "?"; the meter's texts are read, never refused.
std::string OemToAnsi(std::string_view oem, uint32_t page);

} // namespace beacon::tessera
