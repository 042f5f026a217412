#pragma once
// Cells shown as one: a covering runs from its first to its last column (and
// from its first to its last row), shows the first cell's style and text
// across the whole width and height, and each cell paints only its part of it.
#include <vector>

namespace platform::grid {

struct CellCovering {
    long row;
    int firstCol;
    int lastCol;
    long lastRow; // row for a covering inside one row
};

class CoveredCells {
public:
    // Covers the row's columns first..last (first < last); it replaces any
    // covering it overlaps.
    void Cover(long row, int firstCol, int lastCol) { Cover(row, firstCol, row, lastCol); }
    // Covers rows firstRow..lastRow of columns firstCol..lastCol (at least two cells).
    void Cover(long firstRow, int firstCol, long lastRow, int lastCol);
    void Clear() { coverings_.clear(); }
    // The covering the cell lies in; null when it lies in none.
    const CellCovering* Find(long row, int col) const;

private:
    std::vector<CellCovering> coverings_;
};

} // namespace platform::grid
