#pragma once
// What a file holds, as a SHA-256 digest in lower-case hex, so that the
// automatic import knows a file wherever it lies and whatever its
// permissions or access time. Empty when the file cannot be read.
//
// A file's digest costs what it holds, never what its size claims: for a
// file without a whole aligned mebibyte of zeros it is the SHA-256 of its
// bytes (as records kept by earlier versions hold it); for one with such
// blocks it is the SHA-256 of its bytes with each run of them written as its
// length, after a tag of its own, so a sparse file's holes are counted, not
// read; a file whose bytes begin with that tag is digested so too, so that
// no file's bytes give the digest of another's runs. Equal bytes give equal
// digests however the file lies on disk.
#include <string>
#include <string_view>

namespace file_digest {

// The SHA-256 of `bytes`.
std::string OfBytes(std::string_view bytes);
// The digest of the file at `path` (a name of any bytes), read to its end;
// "" when it cannot be opened or read.
std::string OfFile(const std::string& path);
// The digest of the regular file open as `fd`, read by offset from its start.
std::string OfDescriptor(int fd);
// The digest of the file at `path` when its header and tables are a sound
// compound file's; "" (known by its path alone) for any other file, which is
// never read past those few reads.
std::string OfCompoundFile(const std::string& path);

} // namespace file_digest
