#pragma once
// The report library speaks British English (2057) in these tests, so that
// every object it creates must be handed 2057, not the US default.
#include "VelReport/VelReport.h"

#include <gtest/gtest.h>

namespace reporttest {

inline constexpr unsigned long c_libraryLocale = 2057;

class ReportLocaleEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_NE(VelReport::SetLocale(c_libraryLocale), 0); }
};

inline ::testing::Environment* const c_reportLocaleEnvironment =
    ::testing::AddGlobalTestEnvironment(new ReportLocaleEnvironment);

} // namespace reporttest
