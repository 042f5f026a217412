#pragma once
// The folder of a full path: everything before its last "/" ("/" for a file
// at the root, the path itself when it has none).
#include <string>

inline std::string FolderOfPath(const std::string& path)
{
    const std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos) return path;
    return slash == 0 ? "/" : path.substr(0, slash);
}
