/*
 * Checks that loading a shared library tells a missing file from one that is no library, that
 * loading one file twice gives one module, and that symbol lookup stays within the loaded library.
 * Code addresses are also traced back to their module and its path. The address of
 * VariantTimeToSystemTime serves both parts, as a known spot inside libplatform_sys.so.
 */
#include "platform/sys/Library.h"
#include "platform/sys/OleDate.h"

#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>

using namespace platform::sys;

namespace {
// BEACON_BIN_DIR must be set before the run, as a std::string cannot be built from the null getenv
// gives otherwise.
std::string BinFile(const std::string& name) { return std::string(std::getenv("BEACON_BIN_DIR")) + "/" + name; }
} // namespace

TEST(Library, LoadFailuresAreTold)
{
    beacon::testing::TempDir dir;
    struct Case {
        std::string path;
        DWORD error;
    };
    const Case cases[] = {
        {dir.File("missing.so"), ERROR_MOD_NOT_FOUND},
        {dir.WriteFile("text.so", "this is no library"), ERROR_BAD_EXE_FORMAT},
        {dir.WriteFile("empty.so", ""), ERROR_BAD_EXE_FORMAT},
    };
    for (const Case& c : cases) {
        // A fresh object for each case, so no error text is carried over from the one before.
        Library lib;
        EXPECT_EQ(lib.Load(c.path), c.error) << c.path;
        EXPECT_FALSE(lib.IsLoaded());
        EXPECT_FALSE(lib.ErrorText().empty());
    }
}

TEST(Library, LoadsOnceAndFindsOnlyItsOwnSymbols)
{
    Library a, b;
    ASSERT_EQ(a.Load(BinFile("libplatform_sys.so")), ERROR_SUCCESS) << a.ErrorText();
    ASSERT_EQ(b.Load(BinFile("libplatform_sys.so")), ERROR_SUCCESS);
    EXPECT_EQ(a.Module(), b.Module());
    DWORD err = 0;
    EXPECT_EQ(a.Symbol("NoSuchFunction", &err), nullptr);
    EXPECT_EQ(err, ERROR_PROC_NOT_FOUND);
    // A symbol of a dependency (the C library) is not the library's own.
    EXPECT_EQ(a.Symbol("malloc", &err), nullptr);
    // dladdr gives the name the symbol table holds, so the lookup works even if C++ mangles it.
    Dl_info own{};
    ASSERT_NE(::dladdr(reinterpret_cast<const void*>(&VariantTimeToSystemTime), &own), 0);
    EXPECT_EQ(a.Symbol(own.dli_sname, &err), reinterpret_cast<const void*>(&VariantTimeToSystemTime));
    EXPECT_EQ(err, ERROR_SUCCESS);
}

TEST(Library, ModuleIdentity)
{
    // This test program links the sys library dynamically: its code lies in another module.
    HMODULE exe = ExecutableModule();
    ASSERT_NE(exe, nullptr);
    EXPECT_EQ(ThisModule(), exe);
    EXPECT_NE(ModuleOfAddress(reinterpret_cast<const void*>(&VariantTimeToSystemTime)), exe);
    std::string sysPath = ModuleFileName(ModuleOfAddress(reinterpret_cast<const void*>(&VariantTimeToSystemTime)));
    EXPECT_NE(sysPath.find("libplatform_sys.so"), std::string::npos) << sysPath;
    EXPECT_NE(ThisModulePath().find("platform_sys_tests"), std::string::npos) << ThisModulePath();
    // A null module stands for the running program, where this test's own code lies.
    EXPECT_EQ(ModuleFileName(nullptr), ThisModulePath());
}
