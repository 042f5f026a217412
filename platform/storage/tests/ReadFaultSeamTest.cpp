// The reader's fault seam: an open failed on purpose answers the fault's
// code, other elements open as before, and the seam is gone after its scope.
#include <gtest/gtest.h>

#include "CompoundFileFixture.h"
#include "platform/storage/CompoundFileReader.h"
#include "platform/storage/ReadFaults.h"
#include "testing/TempDir.h"

namespace platform::storage::testing {
namespace {

TEST(ReadFaultSeamTest, TheFaultedOpenFailsWithItsCodeUntilTheScopeEnds)
{
    beacon::testing::TempDir dir;
    const std::string path = dir.File("seam.kjf");
    ASSERT_EQ(
        WriteElements(
            path, {{"1", ElementKind::Storage}, {"1/Patient", ElementKind::Stream, 100}, {"2", ElementKind::Storage}}),
        S_OK);
    CompoundFileReader file;
    ASSERT_EQ(file.Open(path, Sharing::DenyWrite), S_OK);
    StorageReader storage;
    StreamReader stream;
    {
        ScopedOpenFault fault([](ElementKind kind, const std::string& name) {
            return kind == ElementKind::Storage && name == "1" ? STG_E_ACCESSDENIED : S_OK;
        });
        EXPECT_EQ(file.Root().OpenStorage("1", storage), STG_E_ACCESSDENIED);
        EXPECT_EQ(file.Root().OpenStorage("2", storage), S_OK);
    }
    ASSERT_EQ(file.Root().OpenStorage("1", storage), S_OK);
    EXPECT_EQ(storage.OpenStream("Patient", stream), S_OK);
}

} // namespace
} // namespace platform::storage::testing
