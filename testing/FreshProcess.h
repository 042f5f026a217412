#pragma once
// Runs the rest of a test in a process of its own: the test program is
// started again for this one test (GoogleTest's "threadsafe" death-test
// style), so the body meets the modules as a new program does and leaves
// nothing behind for the tests after it. For tests of what a process keeps
// for its whole life, such as the language the modules were given first.
// The body's failures are reported by the new process and fail the test
// here; its temporary folders go inside one of this process's, removed
// with it. Call it once, as the last thing the test does.
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace beacon::testing {

template <class Body>
void InFreshProcess(Body body)
{
    // The style is put back afterwards: the program's other tests keep theirs.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempDir temporary;
    ScopedEnv folder("TMPDIR", temporary.Path().c_str());
    EXPECT_EXIT(
        {
            body();
            // Without the fixture's tear-down and the statics' destructors:
            // the process ends here, its files go with the folder above.
            std::fflush(nullptr);
            std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

} // namespace beacon::testing
