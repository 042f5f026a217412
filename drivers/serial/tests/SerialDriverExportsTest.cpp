// The exports every driver of the serial framework answers alike, checked
// on each library: the error record and text with null buffers, and the key
// only under the installation's own "DriverKey".
#include <gtest/gtest.h>

#include <string>

#include "testing/LoadedDriver.h"
#include "testing/TempRegistry.h"

namespace {

using beacon::testing::LoadedDriver;

class SerialDriverExports : public ::testing::TestWithParam<const char*> {};

TEST_P(SerialDriverExports, ErrorAnswersTakeNullBuffers)
{
    LoadedDriver driver(GetParam());
    EXPECT_EQ(driver.errorCode(nullptr), 0);
    EXPECT_EQ(driver.getErrorMsg(nullptr), 0);
    ERRORREC record{};
    EXPECT_EQ(driver.errorCode(&record), 0);
    char text[JX_ERROR_TEXT_SIZE] = "x";
    EXPECT_EQ(driver.getErrorMsg(text), 0);
}

TEST_P(SerialDriverExports, KeyOnlyUnderTheInstallationsKey)
{
    beacon::testing::TempRegistry registry;
    LoadedDriver driver(GetParam());
    int32_t value = 1234;
    char text[JX_TEXT_BUFFER_SIZE] = {};
    EXPECT_EQ(driver.getKey(&value, text), 1);
    EXPECT_EQ(value, 1234);

    beacon::testing::writeDriverKey(0x5EC0A7E1u);
    ASSERT_EQ(driver.getKey(&value, text), 0);
    EXPECT_EQ(value, JxKeyAnswer(1234, 0x5EC0A7E1u));
    EXPECT_NE(std::string(text).find(", driver "), std::string::npos) << text;
    EXPECT_EQ(driver.getKey(nullptr, nullptr), 0);
}

INSTANTIATE_TEST_SUITE_P(Drivers, SerialDriverExports, ::testing::Values("VelMRD32", "VelBRS32", "VelBRP32", "VelTSR32"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
