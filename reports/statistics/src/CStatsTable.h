#pragma once
// The engine both statistics tables stand on: the cells (row-major), the
// measurement object that answers the blood-glucose display unit, precision
// and number texts (rounding and decimal separator are its own), the
// module's texts, and the drawing of cells and frame lines. A derived table
// says what its cells hold, how it lays them out and what it draws.
//
// Every failing call raises platform::com::ComError with its HRESULT; a call
// that needs the measurement object while there is none raises E_POINTER.
#include "reports/statistics/src/S_STATS_CELL.h"

#include "VelOrviaData/VelOrviaData.h"
#include "VelUtilities/CPrintfFormat.h"
#include "platform/com/ComPtr.h"
#include "platform/gdi/CDC.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CStatsTable {
public:
    // The fonts one drawing selects for the cells of each font kind.
    struct Fonts {
        platform::gdi::HFONT normal = nullptr;
        platform::gdi::HFONT bold = nullptr;
    };
    // What a drawing leaves in the cells; a drawing for the printer puts it
    // back afterwards, so the window's tips keep going by the window.
    struct Geometry {
        std::vector<std::pair<platform::gdi::RECT, bool>> cells;
        int laidOutWidth = 0;
    };

    CStatsTable() = default;
    virtual ~CStatsTable() = default;
    CStatsTable(const CStatsTable&) = delete;
    CStatsTable& operator=(const CStatsTable&) = delete;

    // The measurement helpers.
    virtual VELORVIADATALib::_S_MEAS_DISPLAY_PARAM GetDisplayParameters();
    virtual VELORVIADATALib::_E_UNIT_OF_MEAS GetDisplayUnit();
    virtual std::string GetUnitAbbreviation();
    virtual std::string FormatNumber(double value, short precision);
    // Creates the measurement object, replacing the one held; on failure none is held.
    virtual void CreateMeasurement();
    // Hands `lcid` to the measurement object (when there is one); the derived
    // table then reloads its texts from the module's satellite.
    virtual void SetLocale(unsigned long lcid);

    // Lays the cells out in `area` (the drawing's bounds already inset) and
    // draws them, with the frame when printing.
    virtual void Draw(platform::gdi::CDC& dc, const platform::gdi::CRect& area, const Fonts& fonts, bool printing) = 0;
    virtual Geometry SaveGeometry() const;
    virtual void RestoreGeometry(const Geometry& geometry);

    // Empties the value cells and marks the table's numbers as not to be
    // shown (the control shows a notice in their place) until the next data.
    void ClearData();
    bool Unavailable() const { return unavailable_; }

    bool HasMeasurement() const { return units_ && presentation_; }
    int Rows() const { return rows_; }
    int Columns() const { return columns_; }
    const S_STATS_CELL& Cell(int row, int column) const { return cells_[Index(row, column)]; }
    S_STATS_CELL& Cell(int row, int column) { return cells_[Index(row, column)]; }
    // The cell whose rectangle (of the last drawing) holds the point; null when none.
    const S_STATS_CELL* CellAt(int x, int y) const;

    // Text `id` of the module's satellite, at most 255 characters; none
    // without a satellite or when the satellite lacks it.
    static std::optional<std::string> ModuleString(std::uint32_t id);
    // Pattern `id` of the satellite filled with `args`, at most 255 characters.
    static std::string FormatString(std::uint32_t id, const std::vector<CPrintfFormat::Arg>& args);

protected:
    // The value cells emptied (labels stay).
    virtual void ClearValues() = 0;
    // New data is being set: the numbers are shown again.
    void MarkAvailable() { unavailable_ = false; }
    // Makes rows x columns new cells (the old ones go).
    void MakeCells(int rows, int columns);
    // Sets a cell to label `id` of the satellite (kEmptyLabel: an empty text).
    void SetLabel(S_STATS_CELL& cell, std::uint32_t id);
    // Draws the cell's text (its format with an ellipsis at a cut end) and
    // notes whether the text was cut.
    static void DrawCell(platform::gdi::CDC& dc, S_STATS_CELL& cell);
    // The printed frame: vertical lines `gap` units outside `left` and
    // `right` from the first row's top to `bottom`, and a horizontal line at
    // every row top and at `bottom` - 1, each from `gap` units left of `left`
    // to `gap` units right of `right`.
    static void DrawFrame(platform::gdi::CDC& dc, int left, int right, const std::vector<int>& rowTops, int bottom,
                          int gap = 5);

    int laidOutWidth_ = 0; // the width of the last layout, where a table keeps one

private:
    std::size_t Index(int row, int column) const { return static_cast<std::size_t>(row * columns_ + column); }

    std::vector<S_STATS_CELL> cells_;
    bool unavailable_ = false;
    int rows_ = 0;
    int columns_ = 0;
    platform::com::ComPtr<VELORVIADATALib::IUnits> units_;
    platform::com::ComPtr<VELORVIADATALib::IPresentation> presentation_;
};
