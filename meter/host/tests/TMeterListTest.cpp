// The driver list in the registry: reading, its refusals, and the order
// detection leaves behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "TMeterList.h"
#include "platform/registry/RegKey.h"
#include "testing/TempRegistry.h"

namespace velcom32 {
namespace {

using platform::registry::RegPutDword;
using platform::registry::RegPutString;

// One driver entry as stored: name becomes the subkey under the driver list, the other two fields
// its values.
struct Registered {
    std::string name;
    std::string driver;
    DWORD sortOrder;
};

// Writes the entries straight to the registry without checking them, so tests can store texts that
// are too long or too many drivers. "First" is written even when empty and sits on the list key
// itself; it holds meter names separated by semicolons.
void Register(const std::vector<Registered>& drivers, const std::string& first = "")
{
    RegPutString(HKEY_LOCAL_MACHINE, kDriverListKey, "First", first);
    for (const Registered& d : drivers) {
        const std::string key = std::string(kDriverListKey) + "\\" + d.name;
        RegPutString(HKEY_LOCAL_MACHINE, key, "Driver", d.driver);
        RegPutDword(HKEY_LOCAL_MACHINE, key, "SortOrder", d.sortOrder);
    }
}

// Goes past TMeterList to the stored value, so it shows what PromoteDriver wrote and not what the
// list holds in memory.
DWORD StoredOrder(const std::string& name)
{
    DWORD value = 0;
    platform::registry::RegGetDword(HKEY_LOCAL_MACHINE, std::string(kDriverListKey) + "\\" + name, "SortOrder",
                                    value);
    return value;
}

// Gives the meter names in the order the list holds them, which is the order detection would try
// them in.
std::vector<std::string> Names(const TMeterList& list)
{
    std::vector<std::string> names;
    // Entries count from 1, so the last valid index is Count() itself.
    for (int i = 1; i <= list.Count(); ++i) {
        names.push_back(list.GetEntry(i).meterName);
    }
    return names;
}

// readOrder is the order before promotion and written the stored numbers after it. The pairs in
// written are looked up by name, so their own sequence does not matter. answered must be one of
// the registered meters, as its index is used without a check.
struct PromoteCase {
    const char* name;
    std::vector<Registered> drivers;
    std::string first;
    std::vector<std::string> readOrder;
    std::string answered;
    std::vector<std::pair<std::string, DWORD>> written;
};

class PromoteDriver : public testing::TestWithParam<PromoteCase> {};

// Reads the list, checks the order of trial, promotes the meter that answered and compares the
// registry with the expected numbers.
TEST_P(PromoteDriver, TriesInSortOrderAndWritesTheNewOrder)
{
    const PromoteCase& c = GetParam();
    beacon::testing::TempRegistry registry;
    Register(c.drivers, c.first);
    TMeterList list;
    ASSERT_TRUE(list.ReadDrivers()) << list.FailureText();
    EXPECT_EQ(Names(list), c.readOrder);
    list.PromoteDriver(list.GetEntry(list.IndexOfMeter(c.answered)));
    for (const auto& [name, order] : c.written) {
        EXPECT_EQ(StoredOrder(name), order) << name;
    }
}

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of its
// raw bytes.
void PrintTo(const PromoteCase& c, std::ostream* os) { *os << c.name; }

// Numbers go first to the known meters in "First", in the order given there, then to the one that
// answered, then to the rest in read order. With "Nobody;Meter B;Meter C" and Meter A answering,
// Nobody is passed over and B, C, A get 1, 2, 3. "First" does not affect the order of reading. The
// case names become part of the test names, so they hold letters only.
INSTANTIATE_TEST_SUITE_P(
    Cases, PromoteDriver,
    testing::Values(
        PromoteCase{"SecondTriedAnswers", {{"Meter A", "VelA32.so", 5}, {"Meter B", "VelB32.so", 3}}, "",
                    {"Meter B", "Meter A"}, "Meter A", {{"Meter A", 1}, {"Meter B", 2}}},
        PromoteCase{"FirstTriedAnswers", {{"Meter A", "VelA32.so", 5}, {"Meter B", "VelB32.so", 3}}, "",
                    {"Meter B", "Meter A"}, "Meter B", {{"Meter B", 1}, {"Meter A", 2}}},
        PromoteCase{"FirstNamesAMeter",
                    {{"Meter A", "VelA32.so", 1}, {"Meter B", "VelB32.so", 2}, {"Meter C", "VelC32.so", 3}},
                    "Meter C", {"Meter A", "Meter B", "Meter C"}, "Meter B",
                    {{"Meter C", 1}, {"Meter B", 2}, {"Meter A", 3}}},
        PromoteCase{"FirstNamesSeveralAndUnknown",
                    {{"Meter A", "VelA32.so", 1}, {"Meter B", "VelB32.so", 2}, {"Meter C", "VelC32.so", 3}},
                    "Nobody;Meter B;Meter C", {"Meter A", "Meter B", "Meter C"}, "Meter A",
                    {{"Meter B", 1}, {"Meter C", 2}, {"Meter A", 3}}},
        PromoteCase{"EqualOrdersKeepRegistryOrder", {{"Meter A", "VelA32.so", 4}, {"Meter B", "VelB32.so", 4}}, "",
                    {"Meter A", "Meter B"}, "Meter B", {{"Meter B", 1}, {"Meter A", 2}}}),
    [](const testing::TestParamInfo<PromoteCase>& info) { return std::string(info.param.name); });

// Each refusal makes ReadDrivers return false and leaves its reason in FailureText. Writing only
// "First" creates the key without any driver below it, which separates "no drivers" from "no key".
TEST(TMeterList, RefusesAListItCannotUse)
{
    struct Case {
        const char* name;
        void (*setUp)();
        const char* failure;
    };
    const Case cases[] = {
        {"no key", [] {}, "Registry key [SOFTWARE\\Corvane\\VELCOM32] not found."},
        {"no drivers", [] { RegPutString(HKEY_LOCAL_MACHINE, kDriverListKey, "First", ""); },
         "No registered meter driver found."},
        {"no SortOrder",
         [] { RegPutString(HKEY_LOCAL_MACHINE, std::string(kDriverListKey) + "\\Meter A", "Driver", "VelA32.so"); },
         "The system cannot find the file specified."},
    };
    for (const Case& c : cases) {
        // A new registry for each case keeps the keys of one from reaching the next, and it must
        // exist before setUp writes.
        beacon::testing::TempRegistry registry;
        c.setUp();
        TMeterList list;
        EXPECT_FALSE(list.ReadDrivers()) << c.name;
        EXPECT_EQ(list.FailureText(), c.failure) << c.name;
    }
}

// A name may have 30 characters and a driver path 255. The entries with 31 and 256 drop out, while
// the read still succeeds with the other two.
TEST(TMeterList, OverlongTextsMakeTheirEntryUnusableNeverCut)
{
    beacon::testing::TempRegistry registry;
    Register({{std::string(31, 'N'), "VelA32.so", 1},
              {std::string(30, 'M'), "VelB32.so", 2},
              {"Meter C", std::string(256, 'd'), 3},
              {"Meter D", std::string(255, 'd'), 4}});
    TMeterList list;
    ASSERT_TRUE(list.ReadDrivers());
    EXPECT_EQ(Names(list), (std::vector<std::string>{std::string(30, 'M'), "Meter D"}));
}

// A number typed in by hand as text is no number: a "SortOrder" so makes
// the list unreadable as a missing one does, a "SimulateProgressbar" so
// counts as missing; the error log names the value.
TEST(TMeterList, NumbersGivenAsTextAreNoNumbers)
{
    const struct {
        const char* value;
        bool read;
        const char* failure;
    } cases[] = {
        {"SortOrder", false, "The data is invalid."},
        {"SimulateProgressbar", true, ""},
    };
    for (const auto& c : cases) {
        beacon::testing::TempRegistry registry;
        // The error log checked below lies in this folder, so it is made before the list is read.
        std::filesystem::create_directories(registry.Dir() + "/Bin");
        Register({{"Meter A", "VelA32.so", 1}});
        // Replaces the number Register stored for "SortOrder" with text; "SimulateProgressbar" had
        // no value before.
        RegPutString(HKEY_LOCAL_MACHINE, std::string(kDriverListKey) + "\\Meter A", c.value, "1");
        TMeterList list;
        EXPECT_EQ(list.ReadDrivers(), c.read) << c.value;
        EXPECT_EQ(list.FailureText(), c.failure) << c.value;
        if (c.read) {
            EXPECT_EQ(list.GetEntry(1).simulateProgressbar, 0) << c.value;
        }
        const std::string log = beacon::testing::ReadFile(registry.Dir() + "/Bin/ErrorLog.txt");
        EXPECT_NE(log.find(std::string("Meter driver entry [Meter A]: \"") + c.value + "\" is not a number."),
                  std::string::npos)
            << c.value << ": " << log;
    }
}

// The new order cannot be written (the hive is read as before, but its
// writers' lock cannot be taken): each entry not written is told in the
// error log, and the stored order stays.
TEST(TMeterList, AnOrderThatCannotBeWrittenIsLogged)
{
    beacon::testing::TempRegistry registry;
    Register({{"Meter A", "VelA32.so", 5}, {"Meter B", "VelB32.so", 3}});
    std::filesystem::create_directories(registry.Dir() + "/Bin");
    TMeterList list;
    ASSERT_TRUE(list.ReadDrivers()) << list.FailureText();
    const std::string lock = registry.MachineHive() + ".lock";
    // The lock file gives way to a directory of the same name, which cannot be opened for writing
    // whatever rights the test runs with. This comes after ReadDrivers, so only the writing of the
    // order is affected.
    std::filesystem::remove(lock);
    ASSERT_TRUE(std::filesystem::create_directory(lock));
    list.PromoteDriver(list.GetEntry(list.IndexOfMeter("Meter A")));
    const std::string log = beacon::testing::ReadFile(registry.Dir() + "/Bin/ErrorLog.txt");
    for (const char* meter : {"Meter A", "Meter B"}) {
        EXPECT_NE(log.find(std::string("Meter driver entry [") + meter + "] not written"), std::string::npos)
            << meter << ": " << log;
    }
    // A successful promotion would have stored 1 and 2 here.
    EXPECT_EQ(StoredOrder("Meter A"), 5u);
    EXPECT_EQ(StoredOrder("Meter B"), 3u);
    std::filesystem::remove(lock);
}

// Too many drivers raise an exception, where the other refusals return false. Afterwards even
// Meter 1, which was registered, is not found, so no partly read list can be searched.
TEST(TMeterList, SeventeenDriversAreARangeError)
{
    beacon::testing::TempRegistry registry;
    std::vector<Registered> drivers;
    for (int i = 0; i < 17; ++i) {
        drivers.push_back({"Meter " + std::to_string(i), "Vel32.so", static_cast<DWORD>(i)});
    }
    Register(drivers);
    TMeterList list;
    EXPECT_THROW(list.ReadDrivers(), std::out_of_range);
    EXPECT_EQ(list.IndexOfMeter("Meter 1"), -1);
}

// Lookup is case-sensitive and answers -1 for an unknown name, while GetEntry throws for index 2,
// one past the only entry.
TEST(TMeterList, SimulateProgressbarAndLookUpByExactName)
{
    beacon::testing::TempRegistry registry;
    Register({{"Glimra Solenne", "VelSLN32.so", 1}});
    RegPutDword(HKEY_LOCAL_MACHINE, std::string(kDriverListKey) + "\\Glimra Solenne", "SimulateProgressbar", 1);
    TMeterList list;
    ASSERT_TRUE(list.ReadDrivers());
    EXPECT_EQ(list.IndexOfMeter("Glimra Solenne"), 1);
    EXPECT_EQ(list.IndexOfMeter("glimra solenne"), -1);
    EXPECT_EQ(list.GetEntry(1).simulateProgressbar, 1);
    EXPECT_EQ(list.GetEntry(1).driverPath, "VelSLN32.so");
    EXPECT_THROW(list.GetEntry(2), std::out_of_range);
}

} // namespace
} // namespace velcom32
