// errno values of file operations as the structured-storage codes callers test.
#include <cerrno>

#include <gtest/gtest.h>

#include "platform/storage/StorageErrors.h"

namespace platform::storage {
namespace {

// `direction` is part of the case because one errno can have two codes: EIO is a read fault when
// reading and a write fault when writing.
struct ErrnoCase {
    int err;
    IoDirection direction;
    HRESULT expected;
};

class StgErrorFromErrnoTest : public ::testing::TestWithParam<ErrnoCase> {};

// Passes the errno value as an argument, so the result does not depend on the global errno or on a
// real failing file operation.
TEST_P(StgErrorFromErrnoTest, MapsToTheStorageCode)
{
    EXPECT_EQ(StgErrorFromErrno(GetParam().err, GetParam().direction), GetParam().expected);
}

// Zero is no error and gives S_OK. EWOULDBLOCK is what a non-blocking file lock reports when
// another holder has the file, hence the sharing violation. No space, an exceeded quota and a file
// grown too big share one code. EPROTO, which is no usual file error, gets the write fault in the
// write direction, as EIO does.
INSTANTIATE_TEST_SUITE_P(
    Codes, StgErrorFromErrnoTest,
    ::testing::Values(ErrnoCase{0, IoDirection::Read, S_OK}, ErrnoCase{ENOENT, IoDirection::Read, STG_E_FILENOTFOUND},
                      ErrnoCase{ENOTDIR, IoDirection::Read, STG_E_PATHNOTFOUND},
                      ErrnoCase{ENAMETOOLONG, IoDirection::Write, STG_E_PATHNOTFOUND},
                      ErrnoCase{EACCES, IoDirection::Read, STG_E_ACCESSDENIED},
                      ErrnoCase{EPERM, IoDirection::Write, STG_E_ACCESSDENIED},
                      ErrnoCase{EROFS, IoDirection::Write, STG_E_ACCESSDENIED},
                      ErrnoCase{EISDIR, IoDirection::Write, STG_E_ACCESSDENIED},
                      ErrnoCase{EWOULDBLOCK, IoDirection::Read, STG_E_SHAREVIOLATION},
                      ErrnoCase{ENOSPC, IoDirection::Write, STG_E_MEDIUMFULL},
                      ErrnoCase{EDQUOT, IoDirection::Write, STG_E_MEDIUMFULL},
                      ErrnoCase{EFBIG, IoDirection::Write, STG_E_MEDIUMFULL},
                      ErrnoCase{EEXIST, IoDirection::Write, STG_E_FILEALREADYEXISTS},
                      ErrnoCase{ENOMEM, IoDirection::Read, STG_E_INSUFFICIENTMEMORY},
                      ErrnoCase{EMFILE, IoDirection::Read, STG_E_TOOMANYOPENFILES},
                      ErrnoCase{EINVAL, IoDirection::Read, STG_E_INVALIDPARAMETER},
                      ErrnoCase{EIO, IoDirection::Read, STG_E_READFAULT},
                      ErrnoCase{EIO, IoDirection::Write, STG_E_WRITEFAULT},
                      ErrnoCase{EPROTO, IoDirection::Write, STG_E_WRITEFAULT}));

// A known code has a sentence of its own; one without a text is shown by its number, so the
// message still identifies it.
TEST(StgErrorTextTest, KnownAndUnknownCodesHaveTexts)
{
    EXPECT_EQ(StgErrorText(STG_E_MEDIUMFULL), "There is no space left on the storage device.");
    // The top bit of this code is set, and the text must show it as eight hex digits, not as a
    // negative number.
    EXPECT_EQ(StgErrorText(MakeHResult(0x80031234u)), "Storage error 0x80031234.");
}

} // namespace
} // namespace platform::storage
