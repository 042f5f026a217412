#pragma once
// A compound file as a reader that is not ours sees it: libgsf's command-line
// tool (`gsf list`, Debian package libgsf-bin) lists every storage and stream
// with its size.
#include <cstdio>
#include <map>
#include <sstream>
#include <string>

namespace beacon::testing {

// The tool's whole output for `path` (its error text when it refuses the file).
inline std::string GsfListOutput(const std::string& path)
{
    std::string out;
    if (FILE* pipe = ::popen(("gsf list '" + path + "' 2>&1").c_str(), "r")) {
        char buffer[4096];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

// The listing as element path -> "d <size>" for storages and "f <size>" for
// streams. The tool prints a line naming the file and one for the root
// ("*root*") before them; both are left out.
inline std::map<std::string, std::string> GsfListing(const std::string& output)
{
    std::map<std::string, std::string> listed;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string kind, size, name;
        if (!(fields >> kind >> size) || (kind != "d" && kind != "f")) continue;
        std::getline(fields >> std::ws, name);
        if (name != "*root*") listed[name] = kind + " " + size;
    }
    return listed;
}

} // namespace beacon::testing
