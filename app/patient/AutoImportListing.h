#pragma once
// The names in one folder as the automatic import lists them. A listing
// may fail when the folder is opened (no permission) or part way (an I/O
// error of a stick or share): the error is answered, never thrown. Tests
// put a listing of their own in its place for a scope, to make one fail
// part way or miss a folder for a run.
#include <functional>
#include <string>
#include <system_error>
#include <vector>

namespace auto_import_listing {

// Lists the names of the folder's entries ("." and ".." left out) into
// `names`; the error that stopped the listing, if any (the names are then
// not all of them).
std::error_code Names(const std::string& folder, std::vector<std::string>& names);

using Lister = std::function<std::error_code(const std::string& folder, std::vector<std::string>& names)>;

// Replaces the listing of the process while it lives.
class ScopedLister {
public:
    explicit ScopedLister(Lister lister);
    ~ScopedLister();
    ScopedLister(const ScopedLister&) = delete;
    ScopedLister& operator=(const ScopedLister&) = delete;

private:
    Lister previous_;
};

} // namespace auto_import_listing
