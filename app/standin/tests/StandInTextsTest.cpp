// Every language bundle of the main program holds the stand-in dialogs' texts.
#include "app/shell/tests/VelBeaconBundle.h"

#include "app/standin/CDlgSystemOptions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// A dialog's template id, which names its text file in the bundle, and the ids that file must give
// a text for.
struct DialogTexts {
    unsigned templateId;
    std::vector<std::uint32_t> ids;
};

// The template id is listed among the ids too, because the table holds a text under that number as
// well.
const DialogTexts kDialogs[] = {
    {CDlgSystemOptions::IDD,
     {CDlgSystemOptions::IDD, CDlgSystemOptions::IDC_NOTE, CDlgSystemOptions::IDC_OK, CDlgSystemOptions::IDC_CANCEL}},
};

class StandInTexts : public ::testing::TestWithParam<const char*> {};

TEST_P(StandInTexts, TheBundleHoldsEveryText)
{
    // The parameter is the bundle's name, such as "ENU".
    const auto bundle = shell_testing::LoadVelBeaconBundle(GetParam());
    ASSERT_NE(bundle, nullptr);
    for (const DialogTexts& dialog : kDialogs) {
        const auto source = bundle->ReadFile("dialogs/" + std::to_string(dialog.templateId) + ".txt");
        ASSERT_TRUE(source.has_value()) << dialog.templateId;
        // Receives the parser's message, so a malformed table fails with its reason.
        std::string error;
        const auto table = platform::locale::ParseResourceTable(*source, &error);
        ASSERT_TRUE(table.has_value()) << error;
        for (std::uint32_t id : dialog.ids) {
            // Must stop the test when the id is missing, because at() below would throw.
            ASSERT_TRUE(table->count(id)) << dialog.templateId << " " << id;
            EXPECT_FALSE(table->at(id).empty()) << dialog.templateId << " " << id;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, StandInTexts, ::testing::Values("ENU", "ENG"));

} // namespace
