#pragma once
// The temporary file a writer fills beside its target before renaming it
// over the target: ".<target's name>.beacon-<pid>-<number>", locked (flock)
// by its writer for as long as the writer runs. A writer killed part way
// leaves it behind; the next writer of the same target removes those whose
// lock nobody holds. The lock, not the pid in the name, tells a live writer:
// a pid is reused.
#include <string>
#include <string_view>

namespace platform::storage::detail {

// Creates and locks a new temporary for the target named `base` in `dir`.
// Answers its descriptor and sets `made` to its path, or answers -errno.
int CreateTemporary(const std::string& dir, const std::string& base, std::string& made);

// Removes from `dir` the temporaries of the target named `base` whose
// writer is gone: only regular files of this user with one link, named
// exactly so and unlocked. Links are never followed; nothing else is
// touched, and what cannot be removed stays.
void RemoveAbandonedTemporaries(const std::string& dir, const std::string& base);

// Whether `name` is a temporary's name for the target named `base`.
bool IsTemporaryName(std::string_view name, std::string_view base);

} // namespace platform::storage::detail
