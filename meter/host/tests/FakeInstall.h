#pragma once
// A temporary Bin/ for the host's tests: the server VelCom32.so, the helper
// VelDrvHost, the fake driver's variants, and the script the fake driver
// answers from.
#include <filesystem>
#include <string>

#include "testing/TempDir.h"

namespace velcom32::testsupport {

class FakeInstall {
public:
    FakeInstall();
    ~FakeInstall();
    FakeInstall(const FakeInstall&) = delete;
    FakeInstall& operator=(const FakeInstall&) = delete;

    std::string Bin() const { return bin_.string(); }
    // The folder the fake driver keeps what it was given in (its "store").
    std::string Store() const { return store_.string(); }
    // Replaces the fake driver's script.
    void Script(const std::string& text) const;

private:
    beacon::testing::TempDir root_;
    std::filesystem::path bin_;
    std::filesystem::path script_;
    std::filesystem::path store_;
};

} // namespace velcom32::testsupport
