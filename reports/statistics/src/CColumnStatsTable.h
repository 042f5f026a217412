#pragma once
// The column statistics strip: two rows (tests, average blood glucose) of a
// label column and one value column per chart column. The host places the
// value columns (start and width) under its chart's columns, once for the
// screen and once for printing; a label wider than the start pushes that
// row's first value column to the label's end.
#include "reports/statistics/src/CStatsTable.h"

#include "VelStatistics/ColumnStatsData.h"

class CColumnStatsTable : public CStatsTable {
public:
    static constexpr int kRows = 2;
    // Value columns are numbered in 16 bits.
    static constexpr unsigned kMaxColumns = 65534;

    struct Placement {
        long start = 0; // where value column 1 begins
        long width = 0; // of every value column
    };

    void SetColumnWidth(long start, long width, bool printing);
    const Placement& GetPlacement(bool printing) const { return printing ? print_ : screen_; }

    // New labels and value texts for `count` columns; the cells stay when
    // the count does not change. More than kMaxColumns columns raise
    // E_INVALIDARG, a null array with columns to read E_POINTER. An average
    // that is no finite number shows as an empty cell.
    void SetData(const _S_COLUMN_STATS_DATA* const* data, unsigned count);
    // The labels of the satellite now loaded, no unit, and empty value cells.
    void SetLocale(unsigned long lcid) override;
    void Draw(platform::gdi::CDC& dc, const platform::gdi::CRect& area, const Fonts& fonts, bool printing) override;

    unsigned ValueColumns() const { return Columns() > 0 ? static_cast<unsigned>(Columns() - 1) : 0; }

protected:
    void ClearValues() override;

private:
    void FillLabels(const std::string& unit);
    void SetFormats();

    Placement screen_, print_;
};
