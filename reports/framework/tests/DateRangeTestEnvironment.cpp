// The date-range tests run with the library's language set once for the
// program: British English, so that the locale every object is handed is
// told apart from the US English default.
#include "VelReport/VelReport.h"

#include <gtest/gtest.h>

namespace {

class LibraryLocale : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_NE(VelReport::SetLocale(2057), 0); }
};

const auto* const kLocale = ::testing::AddGlobalTestEnvironment(new LibraryLocale);

} // namespace
