#pragma once
// The process's open file descriptors. Every descriptor the platform layer
// opens is close-on-exec; a child process (the driver helper) closes at its
// start whatever else it inherited, keeping only what it was handed.
#include <vector>

namespace platform::sys {

// Closes every descriptor numbered `first` and above.
void CloseDescriptorsFrom(int first);

// The descriptors open in this process, ascending.
std::vector<int> OpenDescriptors();

// The open descriptors that a started program would inherit (not close-on-exec), ascending.
std::vector<int> InheritableDescriptors();

} // namespace platform::sys
