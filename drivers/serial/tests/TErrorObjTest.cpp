// The error record: each exception class maps to its class and number by its
// exact class, and the Win32 check builds its text from the port's name.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>

#include "drivers/serial/DriverExceptions.h"
#include "drivers/serial/TErrorObj.h"

namespace beacon::serialdrv {
namespace {

// Exceptions are raised one by one and turned into an error record, whose class, number, system
// code and text are then compared. The table covers the path through the exception being handled,
// while the later tests pass a WinAPIException directly. Only that exception fills the system code
// here; the table's cases all leave it at 0. The last tests cover when the Win32 check stays
// silent and what a cleared record copies out.
TEST(TErrorObjTest, ExactClassDecidesClassAndNumber)
{
    const struct {
        const char* name;
        // Throwing is delayed until the loop's try block calls it, and the throw expression fixes
        // the exact class.
        std::function<void()> raise;
        // Meter exceptions give 4 and DLL exceptions 5. Communication exceptions give 3, as does
        // EBadId, although the other port kit classes give 2. The remaining ones give 1.
        int16_t classId;
        // The thrown number is not always the recorded one: MrdComsException keeps its 102, but
        // EBaudRate thrown with 1 is recorded as -12 and ComportsException with -101 as -1.
        int16_t number;
        // Null leaves the text unchecked, as for std::bad_alloc, whose what() depends on the
        // library.
        const char* message;
    } cases[] = {
        {"MeterOfAFamily", [] { throw MrdMtrException(9, "Meter Err #  9: x"); }, 4, 9, "Meter Err #  9: x"},
        {"ComsOfAFamily", [] { throw MrdComsException(102, "Meter will not respond"); }, 3, 102,
         "Meter will not respond"},
        {"DllOfAFamily", [] { throw MrdDLLException(103, "Feature not implemented in Meter"); }, 5, 103, nullptr},
        {"Tessera", [] { throw ETesseraMtrException(12, "t"); }, 4, 12, "t"},
        {"Nerva", [] { throw NervaDLLException(7, "n"); }, 5, 7, "n"},
        {"Sendaro", [] { throw eSendaroComsException(8, "s"); }, 3, 8, "s"},
        {"Brisa", [] { throw EBrisaMtrException(3, "b"); }, 4, 3, "b"},
        {"KitOpen", [] { throw EOpenComm(-7, "k"); }, 2, -7, "k"},
        {"KitIo", [] { throw ESerialIO(-9, "io"); }, 2, -9, "io"},
        {"KitAlreadyOpen", [] { throw EAlreadyOpen(1, "x"); }, 2, -2, "Device already open"},
        {"KitBadId", [] { throw EBadId(1, "x"); }, 3, 101, "Comport not Open"},
        {"KitBaudRate", [] { throw EBaudRate(1, "x"); }, 2, -12, "x"},
        {"KitNotOpen", [] { throw ECommNotOpen(1, "x"); }, 2, -3, "x"},
        {"KitDefault", [] { throw EDefault(1, "x"); }, 2, -5, "x"},
        {"KitHardware", [] { throw EHardware(1, "x"); }, 2, -10, "x"},
        {"OutOfMemory", [] { throw std::bad_alloc(); }, 1, 5, nullptr},
        {"InvalidPointer", [] { throw EInvalidPointer("p"); }, 1, 6, "p"},
        {"DivByZero", [] { throw EDivByZero("d"); }, 1, 7, "d"},
        {"Range", [] { throw ERangeError("Range check error"); }, 1, 8, "Range check error"},
        {"Overflow", [] { throw EIntOverflow("o"); }, 1, 9, "o"},
        {"Conversion", [] { throw EConvertError("Connot convert invalid BCD Value"); }, 1, -1,
         "Connot convert invalid BCD Value"},
        {"PortTimeOut", [] { throw ComportsException(-101, "No data available within time allowed"); }, 1, -1,
         "No data available within time allowed"},
        {"AnyOther", [] { throw std::runtime_error("other"); }, 1, -1, "other"},
    };
    for (const auto& c : cases) {
        TErrorObj error;
        try {
            c.raise();
        } catch (...) {
            // Must run inside the handler: catch (...) names no object, so the exception can be
            // reached only while it is being handled.
            error.SetFromCurrentException();
        }
        EXPECT_EQ(error.ClassId, c.classId) << c.name;
        EXPECT_EQ(error.Number, c.number) << c.name;
        EXPECT_EQ(error.SystemError, 0u) << c.name;
        if (c.message) {
            EXPECT_EQ(error.Message, c.message) << c.name;
        }
    }
}

TEST(TErrorObjTest, FailedSystemCallCarriesItsCodeAndText)
{
    TErrorObj error;
    try {
        Win32Check(false, 5, "COM3");
    } catch (const WinAPIException& e) {
        EXPECT_EQ(e.ErrorCode(), 5u);
        EXPECT_EQ(std::string(e.what()), "COM3: " + SystemMessage(5));
        error.SetFromException(e);
    }
    EXPECT_EQ(error.ClassId, 2);
    EXPECT_EQ(error.Number, 501);
    EXPECT_EQ(error.SystemError, 5u);
    // The record holds the system text alone, without the "COM3: " that what() puts before it.
    EXPECT_EQ(error.Message, "Access is denied.");
}

// An exception needs both a failed call and a nonzero code; either one alone passes silently.
TEST(TErrorObjTest, CallThatFailedWithoutCodeRaisesNothing)
{
    EXPECT_NO_THROW(Win32Check(false, 0, "COM1"));
    EXPECT_NO_THROW(Win32Check(true, 5, "COM1"));
}

TEST(TErrorObjTest, ClearEmptiesEverything)
{
    TErrorObj error;
    error.SetFromException(WinAPIException(5, "COM1: x"));
    error.Clear();
    // Ones here and "x" below show that the copies really overwrite the caller's buffers.
    ERRORREC rec{1, 1, 1};
    error.CopyTo(rec);
    char text[JX_ERROR_TEXT_SIZE] = "x";
    error.CopyMessageTo(text);
    EXPECT_EQ(rec.classId, 0);
    EXPECT_EQ(rec.number, 0);
    EXPECT_EQ(rec.systemError, 0);
    EXPECT_STREQ(text, "");
}

} // namespace
} // namespace beacon::serialdrv
