/*
 * Turns tab-separated texts into rows of cells and keeps them in one vector, in order of arrival
 * or sorted by the insert mode. Adding, replacing, sorting and exact searching share Compare, so
 * they agree on which rows are equal. SortedPlace halves a vector that must already be in the
 * mode's order, so the locale has to be settled before rows are placed in a sorted mode.
 */
#include "app/shell/grids/CListBoxRowStore.h"

#include "platform/locale/Locale.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Cell returns a reference, so a missing cell needs a text that outlives the call.
const std::string kNoCell;

} // namespace

CListBoxRowStore::CListBoxRowStore() : lcid_(platform::locale::UserDefaultLocale()) {}

std::vector<std::string> CListBoxRowStore::SplitRow(std::string_view text)
{
    // A tab byte never occurs inside a multibyte UTF-8 character, so a byte
    // search finds exactly the tab characters.
    std::vector<std::string> cells;
    // "a\t\tb" gives "a", "" and "b"; an empty text gives one empty cell. There is thus at least
    // one cell, which Find needs for cells.front().
    for (;;) {
        const std::size_t tab = text.find('\t');
        cells.emplace_back(text.substr(0, tab));
        if (tab == std::string_view::npos) return cells;
        text.remove_prefix(tab + 1);
    }
}

void CListBoxRowStore::SetInsertMode(int mode)
{
    if (mode < Append || mode > Descending)
        throw std::invalid_argument("list-box insert mode " + std::to_string(mode) + " is not 0, 1 or 2");
    if (mode == mode_) return;
    mode_ = static_cast<InsertMode>(mode);
    if (mode_ != Append) Sort();
}

const std::string& CListBoxRowStore::Cell(std::size_t index, std::size_t column) const
{
    // A bad row index raises std::out_of_range, but a column past the row's end is normal, since
    // rows may differ in length.
    const Row& row = rows_.at(index);
    return column < row.cells.size() ? row.cells[column] : kNoCell;
}

int CListBoxRowStore::CompareCells(std::string_view a, std::string_view b) const
{
    return platform::locale::CompareText(lcid_, a, b,
                                         platform::locale::CompareIgnoreCase | platform::locale::CompareIgnoreWidth);
}

int CListBoxRowStore::Compare(const std::vector<std::string>& a, const std::vector<std::string>& b) const
{
    const std::size_t common = std::min(a.size(), b.size());
    // The first differing cell decides. For "a" against "a\tb" the one common cell is equal, so
    // the lengths 1 and 2 give -1.
    for (std::size_t i = 0; i < common; ++i)
        if (const int order = CompareCells(a[i], b[i])) return order;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

std::size_t CListBoxRowStore::SortedPlace(const std::vector<std::string>& cells) const
{
    // The rows are in the mode's order: the first row not before the new one
    // is found by halving, so that filling a list of n rows takes n log n
    // comparisons, not n squared.
    const auto place = std::partition_point(rows_.begin(), rows_.end(), [&](const Row& row) {
        const int order = Compare(row.cells, cells);
        // An equal row does not count as before the new one: adding B to A, B, B, C in ascending
        // mode gives place 1.
        return mode_ == Ascending ? order < 0 : order > 0;
    });
    return static_cast<std::size_t>(place - rows_.begin());
}

void CListBoxRowStore::Sort()
{
    std::stable_sort(rows_.begin(), rows_.end(), [this](const Row& a, const Row& b) {
        const int order = Compare(a.cells, b.cells);
        return mode_ == Ascending ? order < 0 : order > 0;
    });
}

std::size_t CListBoxRowStore::Add(std::string_view text, std::uint32_t data)
{
    Row row{SplitRow(text), data};
    const std::size_t place = mode_ == Append ? rows_.size() : SortedPlace(row.cells);
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(place), std::move(row));
    return place;
}

std::size_t CListBoxRowStore::Find(std::string_view text, bool exact) const
{
    if (rows_.empty()) return npos;
    const std::vector<std::string> cells = SplitRow(text);
    if (exact) {
        for (std::size_t i = 0; i < rows_.size(); ++i)
            if (Compare(rows_[i].cells, cells) == 0) return i;
        return npos;
    }
    if (mode_ == Descending) return npos;
    // Only first cells are compared here. With A, C, E the text "D" finds index 2, and "Z", past
    // them all, falls back to the last row.
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (CompareCells(Cell(i, 0), cells.front()) >= 0) return i;
    return rows_.size() - 1;
}

bool CListBoxRowStore::RemoveByText(std::string_view text)
{
    const std::size_t index = Find(text, true);
    if (index == npos) return false;
    Remove(index);
    return true;
}

void CListBoxRowStore::Remove(std::size_t index)
{
    if (index >= rows_.size()) throw std::out_of_range("list-box row " + std::to_string(index) + " does not exist");
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(index));
}

std::size_t CListBoxRowStore::SetText(std::size_t index, std::string_view text)
{
    if (index >= rows_.size()) throw std::out_of_range("list-box row " + std::to_string(index) + " does not exist");
    std::vector<std::string> cells = SplitRow(text);
    if (mode_ == Append) {
        rows_[index].cells = std::move(cells);
        return index;
    }
    // The old row leaves before the search, so the place counts only the others: setting row 0 of
    // A, B, C to "D" in ascending mode leaves B, C and gives place 2.
    const std::uint32_t data = rows_[index].data;
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(index));
    const std::size_t place = SortedPlace(cells);
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(place), Row{std::move(cells), data});
    return place;
}
