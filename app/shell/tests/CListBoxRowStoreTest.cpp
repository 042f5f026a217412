// The list-box grid's row store: rows from tab-separated texts, sorted
// insertion, finding, changing and removing rows.
#include "app/shell/grids/CListBoxRowStore.h"

#include "platform/locale/Locale.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using Cells = std::vector<std::string>;

// The store's rows as "cell|cell" texts, in order.
std::vector<std::string> Rows(const CListBoxRowStore& store)
{
    std::vector<std::string> rows;
    for (std::size_t i = 0; i < store.size(); ++i) {
        std::string text;
        // The bar is added only once the text is non-empty, so an empty first cell leaves no
        // trace: the cells "" and "x" give "x", while "a" and "" give "a|". Cases that depend on a
        // leading empty cell need to compare the cells themselves.
        for (const std::string& cell : store.at(i).cells) text += (text.empty() ? "" : "|") + cell;
        rows.push_back(text);
    }
    return rows;
}

TEST(CListBoxRowStoreTest, ATextSplitsAtEveryTab)
{
    struct Case {
        const char* text;
        Cells cells;
    } cases[] = {
        {"Smith", {"Smith"}},
        {"Smith\t", {"Smith", ""}},
        {"Smith\tJohn\t1970", {"Smith", "John", "1970"}},
        {"", {""}},
        {"M\xC3\xBCller\t\xE6\x97\xA5", {"M\xC3\xBCller", "\xE6\x97\xA5"}},
    };
    // A text with n tabs gives n + 1 cells. A trailing tab therefore adds an empty last cell, and
    // an empty text is still one empty cell, not none.
    for (const Case& c : cases) EXPECT_EQ(CListBoxRowStore::SplitRow(c.text), c.cells) << c.text;
}

TEST(CListBoxRowStoreTest, RowsGoWhereTheInsertModePutsThem)
{
    struct Case {
        int mode;
        std::vector<const char*> added;
        std::vector<std::string> rows;
        std::vector<std::uint32_t> data; // data words in row order
    } cases[] = {
        {0, {"b", "a", "c"}, {"b", "a", "c"}, {1, 2, 3}},
        {1, {"b", "a", "c"}, {"a", "b", "c"}, {2, 1, 3}},
        {2, {"b", "a", "c"}, {"c", "b", "a"}, {3, 1, 2}},
        // Rows comparing equal: the new one goes before them.
        {1, {"a", "B", "b"}, {"a", "b", "B"}, {1, 3, 2}},
        {2, {"a", "B", "b"}, {"b", "B", "a"}, {3, 2, 1}},
        // Case and character width are ignored: full-width "ＡＢ" equals "ab".
        {1, {"ab", "\xEF\xBC\xA1\xEF\xBC\xA2", "aa"}, {"aa", "\xEF\xBC\xA1\xEF\xBC\xA2", "ab"}, {3, 2, 1}},
        // Cell by cell; a row whose cells are a prefix of another's is smaller.
        {1, {"a\tz", "a", "a\tb", "b\ta"}, {"a", "a|b", "a|z", "b|a"}, {2, 3, 1, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", first " << c.added.front());
        CListBoxRowStore store;
        store.SetInsertMode(c.mode);
        // Data words number the texts from 1 in the order they were added, so the expected words
        // show where each row went. For "b", "a", "c" in mode 1 the order is a, b, c and the words
        // read 2, 1, 3. They also tell apart rows that compare equal.
        std::uint32_t data = 0;
        for (const char* text : c.added) store.Add(text, ++data);
        EXPECT_EQ(Rows(store), c.rows);
        std::vector<std::uint32_t> words;
        for (std::size_t i = 0; i < store.size(); ++i) words.push_back(store.GetData(i));
        EXPECT_EQ(words, c.data);
    }
}

TEST(CListBoxRowStoreTest, RowsSortInTheStoresLocale)
{
    // "Özil" is an O name in German, and sorts after Z in Swedish.
    struct Case {
        platform::locale::LCID lcid;
        int mode;
        std::vector<std::string> rows;
        // The nearest match is the first row not smaller than "P". In German that is "Zimmer" at
        // 2, as "Özil" sorts with the O names; in Swedish "Zimmer" is at 1. In the last case both
        // rows are smaller, so the last row, 1, is the answer. The descending store gives npos.
        std::size_t nearestToP; // FindRow's nearest match for "P"
    } cases[] = {
        {1031, 1, {"Otto", "\xC3\x96zil", "Zimmer"}, 2},
        {1053, 1, {"Otto", "Zimmer", "\xC3\x96zil"}, 1},
        {1053, 2, {"\xC3\x96zil", "Zimmer", "Otto"}, CListBoxRowStore::npos},
        // Accents count: "Muller" before "Müller", however the case is written.
        {1031, 1, {"MULLER", "m\xC3\xBCller"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lcid << " mode " << c.mode);
        CListBoxRowStore store;
        store.SetLocale(c.lcid);
        store.SetInsertMode(c.mode);
        // Rows go in from last to first, so a store that merely appended them would end up in the
        // wrong order. The locale and mode are set beforehand, so each insertion already uses
        // them.
        for (auto it = c.rows.rbegin(); it != c.rows.rend(); ++it) store.Add(*it, 0);
        EXPECT_EQ(Rows(store), c.rows);
        EXPECT_EQ(store.Find("P", false), c.nearestToP);
    }
    EXPECT_EQ(CListBoxRowStore().GetLocale(), platform::locale::UserDefaultLocale());
}

TEST(CListBoxRowStoreTest, FindingRows)
{
    struct Case {
        int mode;
        const char* text;
        bool exact;
        std::size_t index;
    } cases[] = {
        {1, "brown\t2", true, 1},
        {1, "BROWN\t2", true, 1},
        {1, "brown", true, CListBoxRowStore::npos}, // one cell fewer: not equal
        {1, "br", false, 1},                        // where a typed prefix would go
        {1, "a", false, 0},
        {1, "zz", false, 2}, // every row smaller: the last
        {0, "c", false, 2},
        {2, "brown\t2", true, 1},
        {2, "br", false, CListBoxRowStore::npos},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " \"" << c.text << "\" exact " << c.exact);
        CListBoxRowStore store;
        // The store is filled in a sorted mode and only then switched to the mode under test. For
        // mode 0 this leaves the rows in ascending order, as leaving a sorted mode moves nothing.
        // For mode 2 they stand as clark, brown, adams, which keeps "brown" at index 1.
        store.SetInsertMode(c.mode == 2 ? 2 : 1);
        for (const char* text : {"adams\t1", "brown\t2", "clark\t3"}) store.Add(text, 0);
        store.SetInsertMode(c.mode);
        // For "br" in mode 1, "adams" is smaller and "brown" is not, so the index is 1. "zz" is
        // past every row and falls back to the last one, 2.
        EXPECT_EQ(store.Find(c.text, c.exact), c.index);
    }
    // An empty store has no last row to fall back to, so even the inexact search gives npos.
    EXPECT_EQ(CListBoxRowStore().Find("a", false), CListBoxRowStore::npos);
    EXPECT_EQ(CListBoxRowStore().Find("a", true), CListBoxRowStore::npos);
}

TEST(CListBoxRowStoreTest, SwitchingToASortedModeSortsAndBackKeepsTheOrder)
{
    CListBoxRowStore store;
    for (const char* text : {"b", "c", "a"}) store.Add(text, 0);
    // Setting a sorted mode reorders the rows already stored, not just those added later.
    store.SetInsertMode(2);
    EXPECT_EQ(Rows(store), (std::vector<std::string>{"c", "b", "a"}));
    store.SetInsertMode(1);
    EXPECT_EQ(Rows(store), (std::vector<std::string>{"a", "b", "c"}));
    // Mode 0 keeps the current order and affects only later additions: "0" would sort first but
    // lands at the end.
    store.SetInsertMode(0);
    store.Add("0", 0);
    EXPECT_EQ(Rows(store), (std::vector<std::string>{"a", "b", "c", "0"}));
    // A refused mode leaves the previous one in force, here 0, which is Append.
    EXPECT_THROW(store.SetInsertMode(3), std::invalid_argument);
    EXPECT_EQ(store.GetInsertMode(), CListBoxRowStore::Append);
}

TEST(CListBoxRowStoreTest, ChangingARowKeepsItsDataWord)
{
    CListBoxRowStore store;
    store.SetInsertMode(1);
    store.Add("a", 10);
    store.Add("b", 20);
    store.Add("c", 30);
    // SetText returns the row's new index. In mode 1 the changed row moves from 0 to 2, behind "b"
    // and "c", so callers must go on with the returned index and not the one they passed.
    EXPECT_EQ(store.SetText(0, "d\tx"), 2u);
    EXPECT_EQ(Rows(store), (std::vector<std::string>{"b", "c", "d|x"}));
    EXPECT_EQ(store.GetData(2), 10u);

    store.SetInsertMode(0);
    // In mode 0 the changed row stays where it is, although "a" would sort before "b" and "c".
    EXPECT_EQ(store.SetText(2, "a"), 2u);
    EXPECT_EQ(store.GetData(2), 10u);
    // The new text has one cell where the old one had two. Asking for a column the row lacks gives
    // an empty text instead of throwing, unlike a row index outside the store.
    EXPECT_EQ(store.Cell(2, 1), "");
}

TEST(CListBoxRowStoreTest, ARowOutsideTheStoreIsRefusedAndNothingChanges)
{
    CListBoxRowStore store;
    store.Add("a", 1);
    // Index 1 equals the size, the first index past the end, so this checks the boundary itself.
    EXPECT_THROW(store.SetText(1, "b"), std::out_of_range);
    EXPECT_THROW(store.Remove(1), std::out_of_range);
    EXPECT_THROW(store.GetData(5), std::out_of_range);
    EXPECT_EQ(Rows(store), std::vector<std::string>{"a"});
    EXPECT_EQ(store.GetData(0), 1u);
}

TEST(CListBoxRowStoreTest, RemovingByText)
{
    CListBoxRowStore store;
    for (const char* text : {"a\t1", "b\t2", "a\t1"}) store.Add(text, 0);
    // The match ignores case and only the first equal row goes; the second "a|1" stays behind
    // "b|2".
    EXPECT_TRUE(store.RemoveByText("A\t1"));
    EXPECT_EQ(Rows(store), (std::vector<std::string>{"b|2", "a|1"}));
    // The whole row has to match: "a" has one cell and the remaining row has two, so nothing is
    // removed.
    EXPECT_FALSE(store.RemoveByText("a"));
    EXPECT_EQ(store.size(), 2u);
}

} // namespace
