#pragma once
// The rows of a list-box grid: each row holds its cells (one text per
// column) and a 32-bit data word. Rows are kept appended or sorted ascending
// or descending; they compare cell by cell in the store's locale without
// regard to case or character width, and a row whose cells are a proper
// prefix of another's sorts first. Indexes are 0-based. No user interface.
#include "platform/locale/LocaleData.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CListBoxRowStore {
public:
    enum InsertMode : int { Append = 0, Ascending = 1, Descending = 2 };
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    struct Row {
        std::vector<std::string> cells;
        std::uint32_t data = 0;
    };

    CListBoxRowStore();

    // A row's cells from its text: split at every tab; the piece after the
    // last tab (possibly empty) is a cell too.
    static std::vector<std::string> SplitRow(std::string_view text);

    // The locale whose sort order the rows follow; the user's by default.
    // Setting it does not sort the rows again.
    void SetLocale(platform::locale::LCID lcid) { lcid_ = lcid; }
    platform::locale::LCID GetLocale() const { return lcid_; }

    InsertMode GetInsertMode() const { return mode_; }
    // Stores the mode and sorts the rows for modes 1 and 2 (stable: equal
    // rows keep their order); back to 0 keeps the current order. A mode
    // outside 0..2 raises std::invalid_argument and changes nothing.
    void SetInsertMode(int mode);

    std::size_t size() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }
    const Row& at(std::size_t index) const { return rows_.at(index); }
    // The cell's text; empty for a column the row has no cell for.
    const std::string& Cell(std::size_t index, std::size_t column) const;

    // Adds a row where the insert mode puts it (in a sorted mode before the
    // rows equal to it); returns its index.
    std::size_t Add(std::string_view text, std::uint32_t data);
    // Exact: the first row equal to the text's row. Otherwise, in modes 0
    // and 1, the first row whose first cell is not smaller than the text's
    // first cell, else the last row; in mode 2 none. npos when none.
    std::size_t Find(std::string_view text, bool exact) const;
    // Removes the first row equal to the text's row; whether there was one.
    bool RemoveByText(std::string_view text);
    // The calls taking an index raise std::out_of_range for a row outside
    // the store and then change nothing.
    void Remove(std::size_t index);
    // Replaces the row's cells, keeping its data word: in place in mode 0,
    // else the row moves to its sorted place. Returns its new index.
    std::size_t SetText(std::size_t index, std::string_view text);
    std::uint32_t GetData(std::size_t index) const { return rows_.at(index).data; }
    void SetData(std::size_t index, std::uint32_t data) { rows_.at(index).data = data; }
    void Clear() { rows_.clear(); }

    // Negative, zero or positive as row `a` sorts before, with or after `b`.
    int Compare(const std::vector<std::string>& a, const std::vector<std::string>& b) const;

private:
    int CompareCells(std::string_view a, std::string_view b) const;
    std::size_t SortedPlace(const std::vector<std::string>& cells) const;
    void Sort();

    std::vector<Row> rows_;
    platform::locale::LCID lcid_;
    InsertMode mode_ = Append;
};
