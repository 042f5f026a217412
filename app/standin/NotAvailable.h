#pragma once
// The one message each stand-in operation of the main program shows while the
// function it stands in for is not built yet.
#include <cstdint>

class QWidget;

// "Not Available": the message of VelUtilities' message table the stand-ins show.
inline constexpr std::uint32_t MSG_FUNCTION_NOT_AVAILABLE = 0x4F2F0049;

// Shows MSG_FUNCTION_NOT_AVAILABLE (warning icon, Continue) over `parent`, or
// centred without one. A message that cannot be shown is written to the error
// log with `context` (the operation, "CMeterSetup::SetUp").
void ShowNotAvailable(QWidget* parent, const char* context);
