// A storage of many elements is a deep tree in the directory when its
// elements are linked in a chain, as writers (libgsf among them) link them.
// Such a file opens and lists every element, whatever stack the caller has.
#include <cstdint>
#include <fstream>
#include <pthread.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/storage/CompoundFileReader.h"
#include "ChainedDirectoryFile.h"
#include "testing/TempDir.h"

namespace platform::storage::testing {
namespace {

struct OpenResult {
    std::string path;
    HRESULT open = E_FAIL;
    std::size_t listed = 0;
    HRESULT last = E_FAIL;
};

void* OpenAndList(void* argument)
{
    auto* result = static_cast<OpenResult*>(argument);
    CompoundFileReader reader;
    result->open = reader.Open(result->path, Sharing::Exclusive);
    if (FAILED(result->open)) return nullptr;
    std::vector<ElementStat> elements;
    if (SUCCEEDED(reader.Root().Enumerate(elements))) result->listed = elements.size();
    StreamReader last;
    result->last = reader.Root().OpenStream("S5000", last);
    return nullptr;
}

TEST(DeepDirectoryTest, AChainOfFiveThousandElementsOpensOnAThreadOfASmallStack)
{
    beacon::testing::TempDir dir;
    OpenResult result;
    result.path = dir.File("chain.kjf");
    std::ofstream(result.path, std::ios::binary) << ChainedFile(5000);

    // 256 KiB, as a worker thread of some libraries has; a reader that
    // recursed through the chain on it would overflow it.
    pthread_attr_t attributes;
    ASSERT_EQ(::pthread_attr_init(&attributes), 0);
    ASSERT_EQ(::pthread_attr_setstacksize(&attributes, 256 * 1024), 0);
    pthread_t thread;
    ASSERT_EQ(::pthread_create(&thread, &attributes, OpenAndList, &result), 0);
    ::pthread_attr_destroy(&attributes);
    ::pthread_join(thread, nullptr);

    EXPECT_EQ(result.open, S_OK);
    EXPECT_EQ(result.listed, 5000U);
    EXPECT_EQ(result.last, S_OK);
}

} // namespace
} // namespace platform::storage::testing
