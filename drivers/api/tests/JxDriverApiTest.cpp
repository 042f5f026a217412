// The driver API's fixed values: records keep their sizes when filled field
// by field, and the authenticity answer is a stable function of the value.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "drivers/api/JxDriverApi.h"

namespace {

TEST(JxDriverApiTest, MeasurementRecordBytesAreLittleEndianAtTheirOffsets)
{
    MEASUREMENTREC r;
    std::memset(&r, 0, sizeof r);
    r.value = 1.0f;
    r.flags = 0x01000004;
    r.event[3] = -2;
    const auto* bytes = reinterpret_cast<const unsigned char*>(&r);
    EXPECT_EQ(bytes[19], 0x3F); // 1.0f is 0x3F800000
    EXPECT_EQ(bytes[88], 0x04);
    EXPECT_EQ(bytes[91], 0x01);
    EXPECT_EQ(bytes[84], 0xFE);
    EXPECT_EQ(bytes[85], 0xFF);
}

TEST(JxDriverApiTest, KeyAnswerIsDeterministicAndSpreadsOverValuesAndKeys)
{
    std::set<int32_t> answers;
    for (uint32_t key : {0x4A58C0DEu, 0x5EC0A7E1u}) {
        for (int32_t v : {0, 1, 2, 12345, 2147483647}) {
            EXPECT_EQ(JxKeyAnswer(v, key), JxKeyAnswer(v, key));
            EXPECT_GE(JxKeyAnswer(v, key), 0);
            answers.insert(JxKeyAnswer(v, key));
        }
    }
    EXPECT_EQ(answers.size(), 10u);
}

} // namespace
