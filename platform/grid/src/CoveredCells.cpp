/*
 * Records rectangles of covered cells; a new one removes those it overlaps, so Find can stop at
 * its first hit.
 */
#include "platform/grid/CoveredCells.h"

#include <algorithm>

namespace platform::grid {

void CoveredCells::Cover(long firstRow, int firstCol, long lastRow, int lastCol)
{
    // Tested before the removal, so a reversed range or a single cell leaves older coverings
    // alone.
    if (lastCol < firstCol || lastRow < firstRow || (lastCol == firstCol && lastRow == firstRow)) return;
    coverings_.erase(std::remove_if(coverings_.begin(), coverings_.end(),
                                    [&](const CellCovering& c) {
                                        return c.row <= lastRow && firstRow <= c.lastRow && c.firstCol <= lastCol &&
                                               firstCol <= c.lastCol;
                                    }),
                     coverings_.end());
    coverings_.push_back({firstRow, firstCol, lastCol, lastRow});
}

const CellCovering* CoveredCells::Find(long row, int col) const
{
    // The returned pointer goes into the vector: a later Cover can invalidate it.
    for (const CellCovering& c : coverings_)
        if (c.row <= row && row <= c.lastRow && c.firstCol <= col && col <= c.lastCol) return &c;
    return nullptr;
}

} // namespace platform::grid
