/*
 * Turns a registered driver name into the real path of a file that may be loaded, or throws the
 * load failure that says why not. Missing folders and files are sorted out first, so that they
 * keep their own numbers and do not end up as a refusal.
 */
#include "DriverPath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "VelComConException.h"

namespace velcom32 {

namespace {

// LoadFailure reports these as 202, 203 and 205.
constexpr int kNoFile = 2;
constexpr int kNoFolder = 3;
constexpr int kRefused = 5;

bool TrustedFile(const std::filesystem::path& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    const bool ownerTrusted = info.st_uid == 0 || info.st_uid == ::geteuid();
    return ownerTrusted && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

} // namespace

std::string ResolveDriverPath(const std::string& driver, const std::string& binDir)
{
    namespace fs = std::filesystem;
    if (driver.empty()) {
        throw VelComConException::LoadFailure(kNoFile);
    }
    fs::path registered(driver);
    if (registered.is_relative()) {
        registered = fs::path(binDir) / registered;
    }
    std::error_code ec;
    const fs::path folder = registered.parent_path();
    if (!fs::is_directory(folder, ec)) {
        throw VelComConException::LoadFailure(kNoFolder);
    }
    if (!fs::exists(registered, ec)) {
        throw VelComConException::LoadFailure(kNoFile);
    }
    // Two codes, because a successful second call would clear the error of the first.
    std::error_code realError;
    std::error_code binError;
    const fs::path real = fs::canonical(registered, realError);
    const fs::path realBin = fs::canonical(binDir, binError);
    // Real paths are compared, so a link in Bin/ that points to a file in another folder is
    // refused.
    if (realError || binError || real.parent_path() != realBin || !TrustedFile(real)) {
        throw VelComConException::LoadFailure(kRefused);
    }
    return real.string();
}

} // namespace velcom32
