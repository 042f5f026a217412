// The engine is loaded into processes of every kind (the legacy objects):
// reading and writing tables leaves the process's allocator as the C
// library set it, so that a large block still comes from a mapping of its
// own and goes back to the system when freed.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <cstring>

#include "platform/legacydb/EngineCodes.h"
#include "platform/legacydb/ParadoxFile.h"
#include "platform/legacydb/tests/KeyedLogbook.h"
#include "testing/FreshProcess.h"
#include "testing/TempDir.h"

namespace platform::legacydb {
namespace {

TEST(ProcessAllocatorTest, ReadingAndWritingTablesLeavesTheProcessAllocatorAsItWas)
{
    beacon::testing::InFreshProcess([] {
        beacon::testing::TempDir dir;
        ParadoxTable t = keyed::Logbook(1, 12, 0);
        t.rows = {{std::int64_t{1}, keyed::DateOf(1), std::string("08:00:00")}};
        std::string message;
        ASSERT_EQ(WriteParadoxTable(dir.File("LOGBOOK.DB"), t, message), kOk) << message;
        ParadoxTable read;
        ASSERT_EQ(ReadParadoxTable(dir.File("LOGBOOK.DB"), read, message), kOk) << message;

        // 20 MiB: far above the C library's own threshold for a mapping.
        constexpr std::size_t kLarge = 20u << 20;
        const std::size_t mappedBefore = mallinfo2().hblkhd;
        void* block = std::malloc(kLarge);
        ASSERT_NE(block, nullptr);
        std::memset(block, 1, 4096);
        EXPECT_GE(mallinfo2().hblkhd, mappedBefore + kLarge) << "the large block did not get a mapping of its own";
        std::free(block);
    });
}

} // namespace
} // namespace platform::legacydb
