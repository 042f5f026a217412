#include "StorageErrorText.h"

#include <gtest/gtest.h>

namespace VelKjfConv {
namespace {

TEST(StorageErrorTextTest, KnownResultsHaveTheirTextsAndOthersNone)
{
    struct Case {
        HRESULT result;
        const char* text;
    };
    const Case cases[] = {
        {STG_E_DOCFILECORRUPT, "DocFile corrupt"},
        {STG_E_ACCESSDENIED, "staMesgInsufficient permissions to create storage object."},
        {STG_E_INSUFFICIENTMEMORY, "Thfe storage object was not created due to a lack of memory."},
        {STG_E_FILENOTFOUND, "Indicates the specified file does not exist."},
        {STG_E_MEDIUMFULL, ""},
        {E_FAIL, ""},
        {S_OK, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StorageErrorText(c.result), c.text) << std::hex << static_cast<unsigned>(c.result);
}

} // namespace
} // namespace VelKjfConv
