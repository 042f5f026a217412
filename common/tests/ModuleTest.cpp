/*
 * Checks that the library reports its own name as VelUtilities.
 */
#include "VelUtilities/Module.h"

#include <gtest/gtest.h>

#include <string>

TEST(VelUtilitiesModule, KnowsItsName) { EXPECT_EQ(std::string(VelUtilities::ModuleName()), "VelUtilities"); }
