#include "app/patient/AutoImportListing.h"

#include <filesystem>
#include <utility>

namespace auto_import_listing {
namespace {

std::error_code ListFolder(const std::string& folder, std::vector<std::string>& names)
{
    std::error_code error;
    // The increment reports through `error`; the range-for form would throw.
    for (std::filesystem::directory_iterator at(folder, error), end; !error && at != end; at.increment(error))
        names.push_back(at->path().filename());
    return error;
}

Lister& Current()
{
    static Lister lister = ListFolder;
    return lister;
}

} // namespace

std::error_code Names(const std::string& folder, std::vector<std::string>& names)
{
    try {
        return Current()(folder, names);
    } catch (const std::filesystem::filesystem_error& error) {
        // Some libraries throw from a step even where an error code is given.
        return error.code() ? error.code() : std::make_error_code(std::errc::io_error);
    }
}

ScopedLister::ScopedLister(Lister lister) : previous_(std::exchange(Current(), std::move(lister))) {}

ScopedLister::~ScopedLister() { Current() = std::move(previous_); }

} // namespace auto_import_listing
