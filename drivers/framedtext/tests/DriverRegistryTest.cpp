// The drivers' values in the machine hive: where each lies, and what a
// missing one counts as.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "drivers/common/DriverRegistry.h"
#include "drivers/framedtext/ConnectOptions.h"
#include "drivers/framedtext/MeterConnection.h"
#include "platform/registry/RegKey.h"
#include "testing/TempRegistry.h"

namespace beacon::framedtext {
namespace {

using drivers::driverKey;
using drivers::kDriversKey;
using drivers::meterSetting;
using drivers::timeDelayHours;

// One number to store before a case runs. A case that lists none for a name tests what a missing
// value counts as.
struct Value {
    const char* subKey; // "" for the main key
    const char* name;
    uint32_t number;
};

// A failed ASSERT_EQ ends this function but not the test that called it, so the remaining values
// are then not stored.
void put(const std::vector<Value>& values)
{
    for (const Value& v : values) {
        // Tests the first character, so subKey may be "" but not null.
        const std::string key = *v.subKey ? std::string(kDriversKey) + "\\" + v.subKey : kDriversKey;
        ASSERT_EQ(platform::registry::RegPutDword(HKEY_LOCAL_MACHINE, key, v.name, v.number), ERROR_SUCCESS);
    }
}

// The two settings have opposite defaults: a missing Tekram counts as on, a missing Accelerate as
// off. Accelerate also needs a meter that offers it. With Accelerate 1 and Tekram 0, Ravel gets
// kOptAccelerate alone.
TEST(DriverRegistryTest, ConnectOptionsFromTheMetersSubkey)
{
    const char* solenne = "Glimra Solenne";
    const char* ravel = "Glimra Ravel";
    const struct {
        const char* name;
        std::vector<Value> values;
        const char* meter;
        bool offersAcceleration;
        uint32_t options;
    } cases[] = {
        {"NothingSetMeansAdapter", {}, solenne, false, kOptInfraredAdapter},
        {"TekramOff", {{solenne, "Tekram", 0}}, solenne, false, 0},
        {"TekramAnyNonZero", {{solenne, "Tekram", 2}}, solenne, false, kOptInfraredAdapter},
        {"TekramOfTheMainKeyDoesNotCount", {{"", "Tekram", 0}}, solenne, false, kOptInfraredAdapter},
        {"TekramOfAnotherMeterDoesNotCount", {{ravel, "Tekram", 0}}, solenne, false, kOptInfraredAdapter},
        {"AccelerateOffWhenMissing", {}, ravel, true, kOptInfraredAdapter},
        {"Accelerate", {{ravel, "Accelerate", 1}}, ravel, true, kOptInfraredAdapter | kOptAccelerate},
        {"AccelerateWithoutAdapter", {{ravel, "Accelerate", 1}, {ravel, "Tekram", 0}}, ravel, true, kOptAccelerate},
        {"AccelerateZero", {{ravel, "Accelerate", 0}}, ravel, true, kOptInfraredAdapter},
        {"AccelerateWhereNotOffered", {{solenne, "Accelerate", 1}}, solenne, false, kOptInfraredAdapter},
    };
    for (const auto& c : cases) {
        // A new registry for each case keeps values from carrying over. Otherwise the Tekram 0
        // stored for Ravel in one case would take the adapter option away from the Ravel case
        // after it.
        beacon::testing::TempRegistry registry;
        put(c.values);
        EXPECT_EQ(registryConnectOptions(c.meter, c.offersAcceleration), c.options) << c.name;
    }
}

// The stored number is unsigned but read as signed: 0xFFFFFFE8 is 2^32 - 24 and must come back as
// -24. The same name below a meter's subkey has no effect.
TEST(DriverRegistryTest, TimeDelayFromTheMainKey)
{
    const struct {
        const char* name;
        std::vector<Value> values;
        int32_t hours;
    } cases[] = {
        {"Missing", {}, 0},
        {"Hours", {{"", "TimeDelay", 6}}, 6},
        {"NegativeAsSigned", {{"", "TimeDelay", 0xFFFFFFE8u}}, -24},
        {"InAMetersSubkeyDoesNotCount", {{"Glimra Solenne", "TimeDelay", 6}}, 0},
    };
    for (const auto& c : cases) {
        beacon::testing::TempRegistry registry;
        put(c.values);
        EXPECT_EQ(timeDelayHours(), c.hours) << c.name;
    }
}

// The key has no default, so driverKey reports through its return value whether one was found.
TEST(DriverRegistryTest, DriverKeyFromTheMainKeyOnly)
{
    const struct {
        const char* name;
        std::vector<Value> values;
        bool found;
    } cases[] = {
        {"Missing", {}, false},
        {"Present", {{"", "DriverKey", 0x5EC0A7E1u}}, true},
        {"InAMetersSubkeyDoesNotCount", {{"Glimra Solenne", "DriverKey", 0x5EC0A7E1u}}, false},
    };
    for (const auto& c : cases) {
        beacon::testing::TempRegistry registry;
        put(c.values);
        uint32_t key = 0;
        EXPECT_EQ(driverKey(key), c.found) << c.name;
        // The variable starts at 0 and must still be 0 when no key is found.
        EXPECT_EQ(key, c.found ? 0x5EC0A7E1u : 0u) << c.name;
    }
}

// The text is stored where a number is expected, and the fallback given by the caller has to come
// back.
TEST(DriverRegistryTest, ValueTooLongForANumberCountsAsMissing)
{
    beacon::testing::TempRegistry registry;
    const std::string key = std::string(kDriversKey) + "\\Glimra Solenne";
    ASSERT_EQ(platform::registry::RegPutString(HKEY_LOCAL_MACHINE, key, "Tekram", "disabled"), ERROR_SUCCESS);
    // The fallback is 1 so that a reading of 0 from the text would show up as a failure.
    EXPECT_EQ(meterSetting("Glimra Solenne", "Tekram", 1), 1u);
}

// A number typed in by hand as text is no number: what a missing value
// gives applies, and the error log names the value.
TEST(DriverRegistryTest, NumberGivenAsTextCountsAsMissingAndIsLogged)
{
    const std::string meridel = std::string(kDriversKey) + "\\Glimra Meridel";
    // Each case brings its own reader. The lambdas capture nothing, so they convert to a plain
    // function pointer, and the results are all brought to int32_t for one comparison. In most
    // rows the expected number differs from the one in the text: "-24" must give 0, and "9" must
    // give the fallback 600. For Detect Cable both are 0, so there the log entry is what tells the
    // cases apart.
    const struct {
        const char* name;
        std::string key;
        const char* value;
        const char* text;
        int32_t (*read)();
        int32_t expected;
    } cases[] = {
        {"TimeDelayTwo", kDriversKey, "TimeDelay", "2", [] { return timeDelayHours(); }, 0},
        {"TimeDelayBack", kDriversKey, "TimeDelay", "-24", [] { return timeDelayHours(); }, 0},
        {"DetectCableOff", meridel, "Detect Cable", "0",
         [] { return static_cast<int32_t>(meterSetting("Glimra Meridel", "Detect Cable", 0)); }, 0},
        {"ActiveHigh", meridel, "Active High", "9",
         [] { return static_cast<int32_t>(meterSetting("Glimra Meridel", "Active High", 600)); }, 600},
        {"DriverKey", kDriversKey, "DriverKey", "1234",
         [] {
             // Starting at 7 shows that a rejected value leaves the caller's variable alone: the
             // reader returns 7 then, -1 if a key was found, and another number if the variable
             // was changed.
             uint32_t key = 7;
             return driverKey(key) ? -1 : static_cast<int32_t>(key);
         },
         7},
    };
    for (const auto& c : cases) {
        beacon::testing::TempRegistry registry;
        // The log is looked for in Bin below the test's own directory, so that directory is made
        // before anything is read.
        std::filesystem::create_directories(registry.Dir() + "/Bin");
        // Stored as text on purpose; put() would write a real number and the case would test
        // nothing.
        ASSERT_EQ(platform::registry::RegPutString(HKEY_LOCAL_MACHINE, c.key, c.value, c.text), ERROR_SUCCESS);
        EXPECT_EQ(c.read(), c.expected) << c.name;
        const std::string log = beacon::testing::ReadFile(registry.Dir() + "/Bin/ErrorLog.txt");
        // The message must name both the value and its full key, so that a reader of the log can
        // find the entry. On a mismatch the whole log is printed.
        EXPECT_NE(log.find(std::string("\"") + c.value + "\" of HKEY_LOCAL_MACHINE\\" + c.key + " is not a number"),
                  std::string::npos)
            << c.name << ": " << log;
    }
}

} // namespace
} // namespace beacon::framedtext
