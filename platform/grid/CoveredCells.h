#pragma once
// Cells of one row shown as one: a covering runs from its first to its last
// column, shows the first cell's style and text across the columns' whole
// width, and each column paints only its part of it.
#include <vector>

namespace platform::grid {

struct CellCovering {
    long row;
    int firstCol;
    int lastCol;
};

class CoveredCells {
public:
    // Covers the row's columns first..last (first < last); it replaces any
    // covering it overlaps.
    void Cover(long row, int firstCol, int lastCol);
    void Clear() { coverings_.clear(); }
    // The covering the cell lies in; null when it lies in none.
    const CellCovering* Find(long row, int col) const;

private:
    std::vector<CellCovering> coverings_;
};

} // namespace platform::grid
