/*
 * Exercises two static helpers of COrvMessageText. ExpandInserts replaces %1, %2 and so on from a
 * list, and GetDialogText looks a message up in a table, expands it and cuts it into title and
 * text at the first line break. The cases are tables walked in a loop, and the offending pattern
 * or id is printed when an expectation fails.
 */
#include "VelUtilities/COrvMessageText.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

struct InsertCase {
    const char* text;
    std::vector<std::string> inserts;
    const char* expected;
};

TEST(COrvMessageText, InsertsExpandOnlyFromTheListGiven)
{
    const InsertCase cases[] = {
        {"Body %1", {"x"}, "Body x"},
        {"%3", {"x"}, "%3"}, // beyond the inserts: stays as written
        {"%1 and %2 %3", {"a", "b"}, "a and b %3"},
        {"%2%1", {"a", "b"}, "ba"},
        {"%12", {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"}, "l"},
        {"%12", {"a"}, "%12"},
        {"100%% sure", {}, "100% sure"},
        {"cut%0 here", {}, "cut"},
        {"odd % sign %x and end %", {}, "odd % sign %x and end %"},
        {"%1", {"%2"}, "%2"}, // an insert's own text is not expanded again
    };
    for (const InsertCase& c : cases) EXPECT_EQ(COrvMessageText::ExpandInserts(c.text, c.inserts), c.expected) << c.text;
}

// Stands in for a real message source. An unknown id such as 99 yields nullopt, which
// GetDialogText must report as false.
class Table : public platform::locale::MessageTable {
public:
    std::optional<std::string> FindMessage(std::uint32_t id) const override
    {
        const auto it = texts.find(id);
        return it == texts.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    std::map<std::uint32_t, std::string> texts{
        {1, "Title\r\nBody %1"}, {2, "Title\nBody %1\nmore"}, {3, "no line break %1"}};
};

struct SplitCase {
    std::uint32_t id;
    bool found;
    const char* title;
    const char* text;
};

TEST(COrvMessageText, SplitsAtTheFirstLineBreakAndLeavesBothAloneOtherwise)
{
    const Table table;
    const SplitCase cases[] = {
        {1, true, "Title", "Body x"},
        {2, true, "Title", "Body x\nmore"},
        {3, false, "old title", "old text"},
        {99, false, "old title", "old text"},
    };
    for (const SplitCase& c : cases) {
        // Both strings start with old values, so the cases that return false also prove that title
        // and text are left untouched.
        std::string title = "old title", text = "old text";
        EXPECT_EQ(COrvMessageText::GetDialogText(&table, c.id, {"x"}, title, text), c.found) << c.id;
        EXPECT_EQ(title, c.title) << c.id;
        EXPECT_EQ(text, c.text) << c.id;
    }
    std::string title, text;
    // A null table is accepted and counts as a message not found.
    EXPECT_FALSE(COrvMessageText::GetDialogText(nullptr, 1, {}, title, text));
}

} // namespace
