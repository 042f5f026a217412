// Every language bundle of the main program holds the stand-in dialogs'
// texts, and the patient list's columns come as title and width pairs.
#include "app/shell/tests/VelBeaconBundle.h"

#include "app/shell/grids/CListBoxRowStore.h"
#include "app/standin/CDlgPatientList.h"
#include "app/standin/CDlgSystemOptions.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

namespace {

struct DialogTexts {
    unsigned templateId;
    std::vector<std::uint32_t> ids;
};

const DialogTexts kDialogs[] = {
    {CDlgSystemOptions::IDD,
     {CDlgSystemOptions::IDD, CDlgSystemOptions::IDC_NOTE, CDlgSystemOptions::IDC_OK, CDlgSystemOptions::IDC_CANCEL}},
    {CDlgPatientList::IDD, {CDlgPatientList::IDD, CDlgPatientList::IDC_ADD, CDlgPatientList::IDC_OPEN}},
};

class StandInTexts : public ::testing::TestWithParam<const char*> {};

TEST_P(StandInTexts, TheBundleHoldsEveryText)
{
    const auto bundle = shell_testing::LoadVelBeaconBundle(GetParam());
    ASSERT_NE(bundle, nullptr);
    for (const DialogTexts& dialog : kDialogs) {
        const auto source = bundle->ReadFile("dialogs/" + std::to_string(dialog.templateId) + ".txt");
        ASSERT_TRUE(source.has_value()) << dialog.templateId;
        std::string error;
        const auto table = platform::locale::ParseResourceTable(*source, &error);
        ASSERT_TRUE(table.has_value()) << error;
        for (std::uint32_t id : dialog.ids) {
            ASSERT_TRUE(table->count(id)) << dialog.templateId << " " << id;
            EXPECT_FALSE(table->at(id).empty()) << dialog.templateId << " " << id;
        }
    }
    for (std::uint32_t id : {CDlgPatientList::IDS_EXIT, CDlgPatientList::IDS_CANCEL})
        EXPECT_FALSE(bundle->FindString(id).value_or("").empty()) << id;

    const std::vector<std::string> columns =
        CListBoxRowStore::SplitRow(bundle->FindString(CDlgPatientList::IDS_PATIENT_COLUMNS).value_or(""));
    ASSERT_EQ(columns.size(), 8u); // last name, first name, middle initial, date of birth
    for (std::size_t i = 0; i < columns.size(); i += 2) {
        EXPECT_FALSE(columns[i].empty()) << i;
        int width = 0;
        const std::string& text = columns[i + 1];
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), width);
        EXPECT_TRUE(error == std::errc() && end == text.data() + text.size() && width > 0) << text;
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, StandInTexts, ::testing::Values("ENU", "ENG"));

} // namespace
