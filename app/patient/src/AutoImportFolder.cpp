/*
 * Trims a watched folder's path and tells whether a path names an existing directory, links
 * followed.
 */
#include "app/patient/AutoImportFolder.h"

#include <sys/stat.h>

std::string AutoImportFolderOf(const std::string& text)
{
    std::string folder = text;
    // "/" alone stays; "/in/" becomes "/in".
    if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

bool IsAutoImportFolder(const std::string& folder)
{
    struct stat info {};
    return !folder.empty() && ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
