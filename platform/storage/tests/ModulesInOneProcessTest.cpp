// Two modules that carry the compound-file layer, loaded into one process
// that writes such files itself (the filter library and its test program,
// or the program and a filter): each writes a whole file. The layer keeps
// process-wide state (its fault seams), so it is one shared library per
// process.
#include <map>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "CompoundFileFixture.h"
#include "platform/sys/Library.h"
#include "testing/GsfListing.h"
#include "testing/TempDir.h"

namespace platform::storage::testing {
namespace {

using WriteFn = HRESULT (*)(const char*, const char*);

TEST(ModulesInOneProcessTest, EachModuleAndTheProgramWriteAWholeFile)
{
    beacon::testing::TempDir dir;
    const std::string own = dir.File("own.cfb");
    ASSERT_EQ(WriteElements(own, {{"Data", ElementKind::Stream, 3}}), S_OK);

    platform::sys::Library first, second;
    ASSERT_EQ(first.Load(STORAGE_MODULE_A), 0u) << first.ErrorText();
    ASSERT_EQ(second.Load(STORAGE_MODULE_B), 0u) << second.ErrorText();
    const std::pair<platform::sys::Library*, std::string> modules[] = {{&first, "first.cfb"}, {&second, "second.cfb"}};
    for (const auto& [module, name] : modules) {
        SCOPED_TRACE(name);
        auto write = module->Function<WriteFn>("StorageModuleWrites");
        ASSERT_NE(write, nullptr);
        const std::string path = dir.File(name);
        ASSERT_EQ(write(path.c_str(), name.c_str()), S_OK);
        const auto listed = beacon::testing::GsfListing(beacon::testing::GsfListOutput(path));
        EXPECT_EQ(listed, (std::map<std::string, std::string>{{"Data", "f " + std::to_string(name.size())}}));
    }
}

} // namespace
} // namespace platform::storage::testing
