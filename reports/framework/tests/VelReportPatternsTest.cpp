// The patterns of the shipped bundles fill completely with the arguments the
// report classes pass, in every language: a translation that drops, adds or
// changes a conversion shows here instead of as a raw "%s" on a chart.
#include "VelUtilities/CLocaleDateTime.h"
#include "VelUtilities/COrvMessageText.h"
#include "VelUtilities/CPrintfFormat.h"
#include "platform/locale/SatelliteBundle.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using Args = std::vector<CPrintfFormat::Arg>;

std::string Bin(const std::string& name) { return std::string(std::getenv("BEACON_BIN_DIR")) + "/" + name; }

// Arguments and expected parts are kept apart because formatting can change a value: a double goes
// in as 200.0 / 3 and must come out as "66.7".
struct PrintfCase {
    std::uint32_t id;
    Args args;
    std::vector<std::string> shown; // what the result must contain
};

// The arguments each pattern gets, in the order the code passes them.
std::vector<PrintfCase> PrintfCases()
{
    // Arguments such as "%#I" and "%M" are data here and must come through unexpanded. For 148,
    // 200.0 / 3 is 66.666..., so "66.7" is found only if the pattern rounds to one decimal; two
    // decimals would give "66.67", which does not contain it.
    return {
        {105, {"%#I", "PM"}, {"%#I", "PM"}},
        {106, {"Blood Glucose", "mmol/L"}, {"Blood Glucose", "mmol/L"}},
        {107, {12.5, 17.25}, {"12.5", "17.25"}},
        {119, {"03/01/2026", "10:00"}, {"03/01/2026", "10:00"}},
        {120, {";", 1.5, "Rapid"}, {";", "1.5", "Rapid"}},
        {159, {";", 2.0, "Rapid"}, {";", "2", "Rapid"}},
        {147, {"%#I", ":", "%M", "AM"}, {"%#I", ":", "%M", "AM"}},
        {148, {"Evening", 200.0 / 3, 2}, {"Evening", "66.7", "2"}},
        {187, {"Night", 100.0 / 3, 1}, {"Night", "33.3", "1"}},
        {160, {"06:00", "08:59"}, {"06:00", "08:59"}},
        {161, {"5.6", "mmol/L"}, {"5.6", "mmol/L"}},
        {169, {12}, {"12"}},
    };
}

// No separate list of expected parts: inserts are plain text, so each one must reappear unchanged
// in the result.
struct InsertCase {
    std::uint32_t id;
    std::vector<std::string> inserts;
};

// The angle brackets keep an insert such as "<of>" from matching a word of the pattern itself.
const InsertCase kInsertCases[] = {
    {158, {"<first>", "<last>"}},
    {164, {"<first>", "", "<last>"}},
    {165, {"<first>", "<initial>", "<last>"}},
    {167, {"<printed>", "<date>"}},
    {168, {"<page>", "<n>", "<of>", "<count>"}},
    {170, {"<first>", "<last>"}},
};

class VelReportPatterns : public ::testing::TestWithParam<const char*> {
protected:
    // A bundle that does not load fails fatally here, so no test body runs with a null bundle_.
    void SetUp() override
    {
        bundle_ = platform::locale::SatelliteBundle::Load(Bin(std::string("VelReport") + GetParam() + ".rcc"));
        ASSERT_TRUE(bundle_);
    }
    // A missing id is recorded as a failure and yields an empty text, so the calling loop still
    // goes on to the remaining ids.
    std::string Text(std::uint32_t id) const
    {
        const auto text = bundle_->FindString(id);
        EXPECT_TRUE(text.has_value()) << "string " << id;
        return text.value_or(std::string());
    }

    std::unique_ptr<platform::locale::SatelliteBundle> bundle_;
};

TEST_P(VelReportPatterns, PrintfPatternsTakeEveryArgument)
{
    for (const PrintfCase& c : PrintfCases()) {
        const std::string result = CPrintfFormat::Format(Text(c.id), c.args);
        // Only presence is checked, not position, so a translation may put its own words around
        // the values.
        for (const std::string& part : c.shown) EXPECT_NE(result.find(part), std::string::npos) << c.id << ": " << result;
        EXPECT_EQ(result.find("%s"), std::string::npos) << c.id << ": " << result;
    }
}

// 121 and 125 go into 126 as texts; the outcome is a pattern of the same
// form as the dose tip's.
TEST_P(VelReportPatterns, CarbohydratePatternIsBuiltFromItsParts)
{
    for (int precision : {0, 1, 2}) {
        // The first pass writes the precision into a new pattern, which the second pass then fills
        // with the amount.
        const std::string pattern = CPrintfFormat::Format(Text(126), {Text(121), precision, Text(125)});
        const std::string result = CPrintfFormat::Format(pattern, {";", 12.5, "g"});
        // The trailing space makes each match exact: "12.5 " is not found in "12.50 ", nor "12 "
        // in "12.5 ".
        const char* amount[] = {"12 ", "12.5 ", "12.50 "}; // 12.5 rounds to even at no decimals
        EXPECT_NE(result.find(amount[precision]), std::string::npos) << pattern << " -> " << result;
        EXPECT_NE(result.find(';'), std::string::npos) << result;
        EXPECT_NE(result.find('g'), std::string::npos) << result;
    }
}

TEST_P(VelReportPatterns, MessageStylePatternsTakeEveryInsert)
{
    for (const InsertCase& c : kInsertCases) {
        const std::string result = COrvMessageText::ExpandInserts(Text(c.id), c.inserts);
        for (const std::string& insert : c.inserts) {
            // Searching for an empty string succeeds at position 0 and would prove nothing.
            if (insert.empty()) continue;
            EXPECT_NE(result.find(insert), std::string::npos) << c.id << ": " << result;
        }
    }
}

TEST_P(VelReportPatterns, DayMonthPicturesShowDayAndMonth)
{
    // Day 1 and month 3 are different digits, and neither occurs in 2026, so a year in the picture
    // cannot stand in for them.
    const DATE march1st = 46082; // 1 March 2026
    CLocaleDateTime formatter(1033, 1033);
    for (std::uint32_t id : {185u, 186u}) {
        const std::string picture = Text(id);
        EXPECT_LE(picture.size(), 9u) << id;
        const std::string shown = formatter.Format(march1st, picture);
        EXPECT_NE(shown.find('1'), std::string::npos) << id << ": " << shown;
        EXPECT_NE(shown.find('3'), std::string::npos) << id << ": " << shown;
    }
}

// Each value becomes part of the bundle's file name in SetUp, and every test above runs once per
// value.
INSTANTIATE_TEST_SUITE_P(Shipped, VelReportPatterns, ::testing::Values("ENU", "ENG"));

} // namespace
