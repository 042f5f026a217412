#include <gtest/gtest.h>

#include "PatientName.h"

namespace VelKjfConv {
namespace {

TEST(PatientNameTest, SplitsAtTheCommaOrTheFirstBlankOneWordIsTheLastName) {
    struct Case {
        const char* name;
        SplitName expected;
    } cases[] = {
        {"Müller, Jürgen", {"Müller", "Jürgen"}},
        {"  Doe ,   Jane  ", {"Doe", "Jane"}},
        {"Doe,", {"Doe", "-"}},
        {"Jane Doe", {"Doe", "Jane"}},
        {"Anna Maria  Berg", {"Maria  Berg", "Anna"}},
        {" Cher ", {"Cher", "-"}},
        {"", {"", "-"}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitPatientName(c.name), c.expected) << c.name;
}

} // namespace
} // namespace VelKjfConv
