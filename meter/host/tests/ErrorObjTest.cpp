// The error object: what each kind of failure leaves for ErrorCode and
// GetErrorMsg, and the host's exception texts.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <new>
#include <stdexcept>

#include "ENewConvError.h"
#include "ErrorObj.h"
#include "OldException.h"
#include "VelComConException.h"
#include "testing/TempDir.h"

namespace velcom32 {
namespace {

// Throws each kind of failure, has ErrorObj turn the exception being handled into a record, and
// compares the record field by field. SetFromCurrentException takes no argument, so it has to be
// called inside a catch block. The table gives one test per row; the remaining tests cover
// clearing, the load failure texts and the length limit of system texts.
struct StoredCase {
    const char* name;
    // Wrapped in a function so that the throw happens inside the test's try block and not while
    // the table is built.
    std::function<void()> raise;
    std::int16_t classId;
    std::int16_t number;
    std::int32_t systemError;
    // Null means that the text is not compared, as for std::bad_alloc, whose what() text is up to
    // the standard library.
    const char* message;
    const char* systemText;
    bool hostError;
};

// OldException takes the number before the class: (102, 3, 2, ...) is stored as class 3, number
// 102, system error 2. Its rows are the ones with hostError false. The host's own exceptions get
// class 5, conversion and standard library exceptions class 1.
const StoredCase kStoredCases[] = {
    {"driver error keeps the driver's record", [] { throw OldException(102, 3, 2, "Meter will not respond"); }, 3,
     102, 2, "Meter will not respond", "The system cannot find the file specified.", false},
    {"driver error without system error", [] { throw OldException(527, 4, 0, "Number out of range"); }, 4, 527, 0,
     "Number out of range", "", false},
    {"missing function", [] { throw VelComConException::FunctionNotAvailable(); }, 5, 105, 0,
     "Function not Available", "", true},
    {"not a driver", [] { throw VelComConException::NotADriver("VelFAKE32.so"); }, 5, 106, 0,
     "VelFAKE32.so is not a Meter DLL from JXC", "", true},
    {"count above the buffer", [] { throw VelComConException::BufferTooSmall(); }, 5, 107, 0, "Buffer too small", "",
     true},
    {"conversion", [] { throw ENewConvError(); }, 1, -1, 0, "Conversion error!!", "", true},
    {"range", [] { throw std::out_of_range("index"); }, 1, 8, 0, "index", "", true},
    {"overflow", [] { throw std::overflow_error("sum"); }, 1, 9, 0, "sum", "", true},
    {"out of memory", [] { throw std::bad_alloc(); }, 1, 5, 0, nullptr, "", true},
    {"number text", [] { throw std::invalid_argument("not a number"); }, 1, -1, 0, "not a number", "", true},
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name for a failing case
// instead of its raw bytes.
void PrintTo(const StoredCase& c, std::ostream* os) { *os << c.name; }

class ErrorObjStored : public testing::TestWithParam<StoredCase> {};

TEST_P(ErrorObjStored, KeepsClassNumberTextsAndWhoseErrorItIs)
{
    const StoredCase& c = GetParam();
    ErrorObj error;
    // Old text in the object shows that storing replaces the message and does not add to it.
    error.message = "left over";
    try {
        c.raise();
    } catch (...) {
        // Rows that expect system error 0 must not depend on what earlier calls left in errno.
        errno = 0;
        error.SetFromCurrentException();
    }
    EXPECT_EQ(error.classId, c.classId);
    EXPECT_EQ(error.number, c.number);
    EXPECT_EQ(error.systemError, c.systemError);
    if (c.message) {
        EXPECT_EQ(error.message, c.message);
    }
    EXPECT_EQ(error.systemText, c.systemText);
    EXPECT_EQ(error.hostError, c.hostError);
}

INSTANTIATE_TEST_SUITE_P(Failures, ErrorObjStored, testing::ValuesIn(kStoredCases),
                         [](const testing::TestParamInfo<StoredCase>& info) {
                             // GoogleTest wants test names made of letters, digits and
                             // underscores, and the row names contain spaces.
                             return beacon::testing::TestNameFrom(info.param.name);
                         });

TEST(ErrorObj, ClearEmptiesEverythingAndTheHostFlag)
{
    ErrorObj error;
    try {
        // This failure sets the host flag, so the check after Clear sees a real change from true
        // to false.
        throw VelComConException::FunctionNotAvailable();
    } catch (...) {
        error.SetFromCurrentException();
    }
    error.Clear();
    EXPECT_EQ(error.classId, 0);
    EXPECT_EQ(error.number, 0);
    EXPECT_TRUE(error.message.empty());
    EXPECT_FALSE(error.hostError);
}

struct LoadCase {
    int reason;
    std::int16_t number;
    const char* text;
};

// The number is 200 plus the reason, so 11 gives 211. A reason without a text of its own, such as
// 7, keeps its number 207 and ends after the common beginning, comma and space included.
const LoadCase kLoadCases[] = {
    {2, 202, "Could not load the meter DLL, File was not found."},
    {3, 203, "Could not load the meter DLL, Path was not found."},
    {5, 205,
     "Could not load the meter DLL, Attempt was made to dynamically link to a task, or there was a sharing or "
     "network-protection error."},
    {11, 211,
     "Could not load the meter DLL, Executable file was invalid. Either it was not a Windows application or there "
     "was an error in the .EXE image."},
    {20, 220,
     "Could not load the meter DLL, Dynamic-link library (DLL) file was invalid. One of the DLLs required to run "
     "this application was corrupt."},
    {7, 207, "Could not load the meter DLL, "},
};

TEST(VelComConException, LoadFailuresNumberAndTextByReason)
{
    for (const LoadCase& c : kLoadCases) {
        // LoadFailure returns the exception without throwing it, so no try block is needed.
        VelComConException e = VelComConException::LoadFailure(c.reason);
        EXPECT_EQ(e.Number(), c.number) << c.reason;
        EXPECT_EQ(e.Message(), c.text) << c.reason;
    }
}

TEST(ErrorObj, SystemTextIsCutTo256Characters)
{
    EXPECT_EQ(ErrorObj::SystemText(0), "");
    // An empty text would meet this limit too, so the next check requires that error 5 has one.
    EXPECT_LE(ErrorObj::SystemText(5).size(), 256u);
    EXPECT_FALSE(ErrorObj::SystemText(5).empty());
}

} // namespace
} // namespace velcom32
