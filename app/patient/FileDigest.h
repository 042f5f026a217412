#pragma once
// What a file holds, as a SHA-256 digest of its bytes in lower-case hex, so
// that the automatic import knows a file wherever it lies and whatever its
// permissions or access time. Empty when the file cannot be read.
#include <string>
#include <string_view>

namespace file_digest {

// The digest of `bytes`.
std::string OfBytes(std::string_view bytes);
// The digest of the file at `path` (a name of any bytes), read to its end;
// "" when it cannot be opened or read.
std::string OfFile(const std::string& path);
// The digest of the regular file open as `fd`, read by offset from its start.
std::string OfDescriptor(int fd);

} // namespace file_digest
