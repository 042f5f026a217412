#pragma once
// Which registered driver files the host agrees to load: only a file whose
// real path lies directly in the host's own folder (Bin/), owned by root or
// the user running the host, and writable by no group or other user. Code
// from anywhere else is never loaded.
#include <string>

namespace velcom32 {

// The real path of the driver registered as `driver` (a file name, taken in
// `binDir`, or a path). Throws VelComConException 203 when its folder does not
// exist, 202 when the file does not, 205 when the host refuses it.
std::string ResolveDriverPath(const std::string& driver, const std::string& binDir);

} // namespace velcom32
