#include "app/shell/registry/CVersionInfo.h"

#include "common/errorlog/ErrorLog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

CVersionInfo::CVersionInfo(const std::string& fileName) { Load(fileName); }

void CVersionInfo::Load(const std::string& fileName)
{
    stamp_.reset();
    langCodePage_.clear();
    platform::sys::VersionStamp stamp;
    if (DWORD err = platform::sys::ReadVersionStamp(fileName, stamp)) {
        // A stamp that is there but unreadable fails at reading, anything else at finding it.
        WriteErrorLog(err == ERROR_INVALID_DATA ? "GetFileVersionInfo - failed: " : "GetFileVersionInfoSize - failed: ",
                      fileName.c_str());
        throw ExVersion(err);
    }
    stamp_ = std::move(stamp);
    BuildLangCodePage();
}

void CVersionInfo::BuildLangCodePage()
{
    if (!stamp_ || stamp_->translations.empty()) {
        WriteErrorLog("ExVersion", "CVersionInfo::BuildLangCodePage - Unable to get translation data");
        throw ExVersion(0);
    }
    char text[16];
    std::snprintf(text, sizeof text, "%04x%04x", stamp_->translations[0].language, stamp_->translations[0].codePage);
    langCodePage_ = text;
}

void CVersionInfo::Format(bool product, char* buffer, std::size_t length) const
{
    if (!stamp_ || !buffer || length == 0) {
        WriteErrorLog("ExVersion", "CVersionInfo::FileVersion - Bad argument"); // one text for both versions
        throw ExVersion(0);
    }
    const std::string text = product ? platform::sys::FormatVersion(stamp_->productVersionMS, stamp_->productVersionLS)
                                     : platform::sys::FormatVersion(stamp_->fileVersionMS, stamp_->fileVersionLS);
    const std::size_t n = std::min(length, text.size());
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

void CVersionInfo::FileVersion(char* buffer, std::size_t length) const { Format(false, buffer, length); }

void CVersionInfo::ProductVersion(char* buffer, std::size_t length) const { Format(true, buffer, length); }
