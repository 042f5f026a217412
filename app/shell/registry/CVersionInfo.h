#pragma once
// The version stamp of one file (platform/sys/VersionStamp.h) with its first
// language and code page. Every failure writes an error-log line and raises
// ExVersion.
#include "app/shell/registry/ExVersion.h"
#include "platform/sys/VersionStamp.h"

#include <cstddef>
#include <optional>
#include <string>

class CVersionInfo {
public:
    CVersionInfo() = default;
    // Loads `fileName` at once.
    explicit CVersionInfo(const std::string& fileName);
    virtual ~CVersionInfo() = default;

    // Drops the stamp held, then reads the file's. A file that cannot be read
    // or has no stamp: the line "GetFileVersionInfoSize - failed: " with the
    // file name and ExVersion with the system error; a stamp whose layout is
    // wrong: "GetFileVersionInfo - failed: " instead. Then BuildLangCodePage.
    void Load(const std::string& fileName);
    // The file (or product) version "a.b.c.d": at most `length` characters go
    // to `buffer`, followed by a terminating zero, so it holds length + 1
    // bytes. Without a stamp, buffer or length: the line "ExVersion"
    // "CVersionInfo::FileVersion - Bad argument" and ExVersion 0.
    void FileVersion(char* buffer, std::size_t length) const;
    void ProductVersion(char* buffer, std::size_t length) const;
    // Takes the first language and code page of the stamp as "%04x%04x";
    // none: the line "ExVersion" "CVersionInfo::BuildLangCodePage - Unable to
    // get translation data" and ExVersion 0.
    void BuildLangCodePage();
    // "040904e4" after a load; empty before.
    const std::string& LangCodePage() const { return langCodePage_; }

private:
    void Format(bool product, char* buffer, std::size_t length) const;

    std::optional<platform::sys::VersionStamp> stamp_;
    std::string langCodePage_;
};
