#pragma once
// What each patient of an exchange file holds, as a digest of its own
// storage: the names, kinds and bytes of every element in it, whatever the
// storage's number in the file and whatever the rest of the file holds. A
// patient copied unchanged into another file keeps its digest, so the
// automatic import knows it as taken there too.
#include <string>
#include <vector>

namespace patient_digest {

// The digests of the patient storages "1", "2", ... of the compound file at
// `path`, in order, up to the first number the file has no storage of;
// empty when the file cannot be read as a compound file.
std::vector<std::string> OfFile(const std::string& path);

} // namespace patient_digest
