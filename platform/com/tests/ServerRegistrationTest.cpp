// A control module's registration order and codes: the type library first,
// then its classes, each step failing with its own code.
#include "platform/com/ClassFactory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform::com;

namespace {

// What the steps did, and which of them fails.
std::vector<std::string> steps;
// The step whose name equals this one fails.
std::string failing;

// Records the call before it decides the result, so a failing step is listed too: with "first"
// failing, registering leaves +lib and +first.
HRESULT Step(const std::string& name, bool registering)
{
    steps.push_back((registering ? "+" : "-") + name);
    return name == failing ? E_FAIL : S_OK;
}

HRESULT TypeLibrary(bool registering) { return Step("lib", registering); }
HRESULT First(bool registering) { return Step("first", registering); }
HRESULT Second(bool registering) { return Step("second", registering); }
// Fills the creation slot of the class entries; it clears the out pointer and refuses, since these
// tests only register.
HRESULT NoObject(REFIID, void** object)
{
    *object = nullptr;
    return CLASS_E_CLASSNOTAVAILABLE;
}

constexpr CLSID kFirst = MakeGuid("{5D1C51A0-0C7E-4E1B-9C0A-6F1B2A3C4D01}");
constexpr CLSID kSecond = MakeGuid("{5D1C51A0-0C7E-4E1B-9C0A-6F1B2A3C4D02}");
// The order counts: registering walks the table forwards, unregistering backwards.
const ClassEntry kClasses[] = {{&kFirst, NoObject, First}, {&kSecond, NoObject, Second}};

struct RegistrationCase {
    const char* failing;
    bool registering;
    HRESULT result;
    std::vector<std::string> steps;
};

TEST(ServerRegistration, TypeLibraryFirstThenClassesEachWithItsOwnCode)
{
    // Registering stops at the first failure, so a failing "first" leaves the second class
    // unvisited. Unregistering stops only when the type library fails; a failing class is
    // remembered in the result while the rest are still visited.
    const RegistrationCase cases[] = {
        {"", true, S_OK, {"+lib", "+first", "+second"}},
        {"lib", true, SELFREG_E_TYPELIB, {"+lib"}},
        {"first", true, SELFREG_E_CLASS, {"+lib", "+first"}},
        {"second", true, SELFREG_E_CLASS, {"+lib", "+first", "+second"}},
        {"", false, S_OK, {"-lib", "-second", "-first"}},
        {"lib", false, SELFREG_E_TYPELIB, {"-lib"}},
        // Unregistering still visits every class.
        {"second", false, SELFREG_E_CLASS, {"-lib", "-second", "-first"}},
    };
    for (const RegistrationCase& c : cases) {
        // The steps report through globals, so both are set afresh for each case.
        steps.clear();
        failing = c.failing;
        EXPECT_EQ(ServerUpdateRegistryWithTypeLib(TypeLibrary, kClasses, c.registering), c.result)
            << "failing " << c.failing << (c.registering ? " registering" : " unregistering");
        EXPECT_EQ(steps, c.steps) << "failing " << c.failing;
    }
}

} // namespace
