#pragma once
// The resource numbers of the report screens module: registrar scripts of
// the module, and the texts, templates and pictures of its satellite.
#include "platform/com/HResult.h"

#include <cstdint>

inline constexpr unsigned kTypeLibraryScript = 1;
inline constexpr unsigned kWelcomeScript = 112;
inline constexpr unsigned kWeblinksScript = 106;
inline constexpr unsigned kPatientProfileScript = 108;
inline constexpr unsigned kMeterSetupScript = 110;

inline constexpr unsigned kWelcomeTemplate = 5000;
inline constexpr unsigned kWeblinksTemplate = 5001;
inline constexpr std::uint32_t kWelcomeBackground = 213;
inline constexpr std::uint32_t kWeblinksBackground = 214;
// Help topics: 0x20000 plus the template.
inline constexpr std::uint32_t kWelcomeHelpContext = 0x20000 + kWelcomeTemplate;
inline constexpr std::uint32_t kWeblinksHelpContext = 0x20000 + kWeblinksTemplate;

inline constexpr std::uint32_t kWelcomeTitleString = 101;
inline constexpr std::uint32_t kWeblinksNameString = 102;
inline constexpr std::uint32_t kPatientProfileNameString = 103;
inline constexpr std::uint32_t kMeterSetupNameString = 162;

// Messages of VelUtilities' table.
inline constexpr std::uint32_t MSG_REGISTRY_ERROR = 0x4F2F0028;
inline constexpr std::uint32_t MSG_WEB_LINK_FAILED = 0x4F2F002A;

// Printing asked of a print-only report before its window was made.
inline constexpr HRESULT E_RPT_NOT_READY = MakeHResult(0xCFAF0005u);
