// Finding a meter through ICom32: detection tries the registered drivers in
// "SortOrder" and writes the new order back, "First" keeps its meters in
// front, and a connect that cannot start changes nothing in the registry.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Com32Fixture.h"
#include "RefusedDrivers.h"
#include "platform/registry/RegKey.h"

namespace velcom32 {
namespace {

using namespace VELCOM32Lib;

DWORD StoredOrder(const std::string& meter)
{
    DWORD value = 0;
    platform::registry::RegGetDword(HKEY_LOCAL_MACHINE, std::string(kDriverListKey) + "\\" + meter, "SortOrder",
                                    value);
    return value;
}

using Com32DetectionTest = testsupport::Com32Fixture;

TEST_F(Com32DetectionTest, DetectionOrderErrorsAndTheOrderWrittenBack)
{
    struct Case {
        const char* name;
        std::string script;
        std::string first;
        std::string meter; // empty: detection
        std::int16_t port;
        std::int32_t result;
        std::vector<std::string> tried; // meters named to JX_GetMtrOnline, in order
        DWORD orderA, orderB;           // "SortOrder" afterwards (A was 5, B 3)
        std::int16_t classId = 0, number = 0;
    };
    const std::vector<Case> cases = {
        {"the second tried answers", "online.refuse Meter B\n", "", "", testsupport::kPort, 0, {"Meter B", "Meter A"},
         1, 2},
        {"the first tried answers", "", "", "", testsupport::kPort, 0, {"Meter B"}, 2, 1},
        {"First keeps its meter in front", "online.refuse Meter B\n", "Meter B", "", testsupport::kPort, 0,
         {"Meter B", "Meter A"}, 2, 1},
        {"no driver answers", "online.result 1\n", "", "", testsupport::kPort, 1, {"Meter B", "Meter A"}, 5, 3},
        {"unknown meter name", "", "", "Meter Z", testsupport::kPort, 1, {}, 5, 3},
        {"port 0", "", "", "", 0, 1, {}, 5, 3},
        {"wrong key", "key wrong\n", "", "Meter A", testsupport::kPort, 1, {"Meter A"}, 5, 3, 5, 106},
    };
    for (const auto& c : cases) {
        testsupport::Register("Meter A", "VelFAKE32.so", 5);
        testsupport::Register("Meter B", "VelFAKETWO32.so", 3);
        platform::registry::RegPutString(HKEY_LOCAL_MACHINE, kDriverListKey, "First", c.first);
        install_.Script("store " + install_.Store() + "\n" + c.script);
        std::filesystem::remove(install_.Store() + "/calls");

        EXPECT_EQ(Online(c.meter, c.port), c.result) << c.name;
        std::vector<std::string> tried;
        std::ifstream calls(install_.Store() + "/calls");
        const std::string prefix = "JX_GetMtrOnline " + std::to_string(c.port) + " ";
        for (std::string line; std::getline(calls, line);) {
            if (line.rfind(prefix, 0) == 0) tried.push_back(line.substr(prefix.size()));
        }
        EXPECT_EQ(tried, c.tried) << c.name;
        EXPECT_EQ(StoredOrder("Meter A"), c.orderA) << c.name;
        EXPECT_EQ(StoredOrder("Meter B"), c.orderB) << c.name;
        const ERRORINFO error = Error();
        EXPECT_EQ(error.sClassId, c.classId) << c.name;
        EXPECT_EQ(error.sNumber, c.number) << c.name;
        if (c.result != 0) {
            // Nothing stays loaded.
            std::int32_t result = -1;
            ASSERT_EQ(com_->ResetMtr(RI_MEMORY, &result), S_OK);
            EXPECT_EQ(result, 1) << c.name;
            EXPECT_EQ(Error().sNumber, 105) << c.name;
        }
        std::int32_t result = -1;
        ASSERT_EQ(com_->SetMtrOffline(&result), S_OK);
    }
}

// What the host refuses before or instead of calling a driver, told through
// ICom32 as its error object keeps it.
TEST_F(Com32DetectionTest, RefusedDriversAndUnusableEntries)
{
    for (const auto& c : testsupport::kRefusedDrivers) {
        testsupport::Register("Meter Refused", c.driver, 9);
        EXPECT_EQ(Online("Meter Refused"), 1) << c.driver;
        const ERRORINFO error = Error();
        EXPECT_EQ(error.sClassId, 5) << c.driver;
        EXPECT_EQ(error.sNumber, c.number) << c.driver;
        EXPECT_EQ(Message(), c.message) << c.driver;
    }

    // Names and paths too long for their fields: the entry is left out, never cut.
    testsupport::Register(std::string(31, 'N'), "VelFAKE32.so", 1);
    testsupport::Register("Meter Long", std::string(256, 'd'), 2);
    std::int16_t count = 0;
    std::int32_t result = -1;
    ASSERT_EQ(com_->GetMtrDrv(&count, &result), S_OK);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(count, 3); // Meter A, Meter B, Meter Refused
    EXPECT_EQ(Online(std::string(31, 'N')), 1);
    EXPECT_EQ(Error().sNumber, 0);

    // Seventeen drivers are more than the list holds: a range error.
    for (int i = 0; i < 12; ++i) testsupport::Register("Meter " + std::to_string(i), "VelFAKE32.so", 20);
    ASSERT_EQ(com_->GetMtrDrv(&count, &result), S_OK);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Error().sClassId, 1);
    EXPECT_EQ(Error().sNumber, 8);
}

} // namespace
} // namespace velcom32
