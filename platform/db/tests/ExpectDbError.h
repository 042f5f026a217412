#pragma once
// Checks that an action raises DbError with a given code.
#include <gtest/gtest.h>

#include <string>

#include "platform/db/DbError.h"

namespace platform::db::testing {

// Runs `action`; returns the description of the DbError it raised (a test
// failure when it raised nothing or another code).
inline std::string expectDbError(HRESULT code, auto&& action)
{
    try {
        action();
    } catch (const DbError& e) {
        EXPECT_EQ(e.code(), code) << e.what();
        return e.what();
    }
    ADD_FAILURE() << "no error raised";
    return {};
}

} // namespace platform::db::testing
