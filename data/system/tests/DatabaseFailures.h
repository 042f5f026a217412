#pragma once
// What every area method does when the database fails under it: the result
// E_ODT_DATABASE_ERR and one error-log line naming what failed.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "VelOrviaData/VelOrviaDataTypes.h"

namespace OrviaData::testing {

struct DatabaseFailure {
    const char* context; // the end of the log line
    HRESULT result;      // what the method returned
};

// `failures` are the calls' results; `readLog()` gives the error log after
// them. The engine's code for a table that is gone is E_FAIL.
template <class ReadLog>
void ExpectDatabaseFailures(std::initializer_list<DatabaseFailure> failures, ReadLog readLog)
{
    const std::string log = readLog();
    for (const DatabaseFailure& f : failures) {
        EXPECT_EQ(f.result, VELORVIADATALib::E_ODT_DATABASE_ERR) << f.context;
        EXPECT_NE(log.find(std::string("E_ODT_DATABASE_ERR\tADO error 0x80004005, ") + f.context + "\n"),
                  std::string::npos)
            << f.context << "\n"
            << log;
    }
}

} // namespace OrviaData::testing
