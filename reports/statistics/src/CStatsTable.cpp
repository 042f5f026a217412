/*
 * Keeps the grid of cells and the measurement object for the derived tables, and supplies their
 * texts and basic drawing. CreateMeasurement must succeed before units, precision or number texts
 * can be asked for; until then those helpers throw. MakeCells sets up the grid, a derived table
 * fills and places the cells, and DrawCell records which texts were cut. CellAt reads those
 * rectangles afterwards, which is why a printer drawing has to save and restore them.
 */
#include "reports/statistics/src/CStatsTable.h"

#include "reports/common/COrvControlModuleExt.h"
#include "reports/statistics/src/StatisticsResources.h"

#include "VelUtilities/ILocale.h"
#include "platform/com/Activation.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComError.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/sys/Utf.h"

using namespace VELORVIADATALib;
namespace com = platform::com;
namespace gdi = platform::gdi;

namespace {

// Texts were read into buffers of 256 characters, terminator included.
constexpr std::size_t kTextCharacters = 255;

std::string Cut(std::string_view text) { return std::string(platform::sys::Utf8Prefix(text, kTextCharacters)); }

} // namespace

_S_MEAS_DISPLAY_PARAM CStatsTable::GetDisplayParameters()
{
    if (!presentation_) throw com::ComError(E_POINTER, "no measurement object");
    _S_MEAS_DISPLAY_PARAM parameters{};
    com::CheckHr(presentation_->GetMeasDisplayParameters(PARAM_BG, &parameters), "GetMeasDisplayParameters");
    return parameters;
}

_E_UNIT_OF_MEAS CStatsTable::GetDisplayUnit()
{
    if (!units_) throw com::ComError(E_POINTER, "no measurement object");
    _E_UNIT_OF_MEAS unit{};
    com::CheckHr(units_->GetDisplayUnit(PARAM_BG, &unit), "GetDisplayUnit");
    return unit;
}

std::string CStatsTable::GetUnitAbbreviation()
{
    // GetDisplayUnit throws when there is no measurement object, which is what protects the use of
    // units_ below. An override of it must keep that check.
    const _E_UNIT_OF_MEAS unit = GetDisplayUnit();
    com::Bstr abbreviation;
    com::CheckHr(units_->GetUnitAbbr(unit, abbreviation.GetAddress()), "GetUnitAbbr");
    return abbreviation.ToUtf8();
}

std::string CStatsTable::FormatNumber(double value, short precision)
{
    if (!presentation_) throw com::ComError(E_POINTER, "no measurement object");
    com::Bstr text;
    com::CheckHr(presentation_->GetNumberAsDisplayText(value, precision, text.GetAddress()), "GetNumberAsDisplayText");
    return text.ToUtf8();
}

void CStatsTable::CreateMeasurement()
{
    // Both pointers are dropped first and set again only once both interfaces are in hand. They
    // are therefore either both set or both empty, even after a failure.
    units_.Reset();
    presentation_.Reset();
    com::ComPtr<IUnits> units;
    com::CheckHr(units.CreateInstance(CLSID_CoMeasurement, nullptr, 0x17), "creating the measurement object");
    com::ComPtr<IPresentation> presentation;
    com::CheckHr(units->QueryInterface(IPresentation::Iid, presentation.ReleaseAndGetVoidAddress()),
                 "the measurement object's IPresentation");
    units_ = std::move(units);
    presentation_ = std::move(presentation);
}

void CStatsTable::SetLocale(unsigned long lcid)
{
    // Without a measurement object there is nothing to switch, and that is not an error.
    if (!units_) return;
    com::ComPtr<ILocale> locale;
    com::CheckHr(units_->QueryInterface(ILocale::Iid, locale.ReleaseAndGetVoidAddress()),
                 "the measurement object's ILocale");
    com::CheckHr(locale->SetLocale(static_cast<std::uint32_t>(lcid)), "the measurement object's locale");
}

CStatsTable::Geometry CStatsTable::SaveGeometry() const
{
    // Rectangles and cut marks are stored in cell order, so RestoreGeometry can match them by
    // index.
    Geometry geometry;
    geometry.laidOutWidth = laidOutWidth_;
    geometry.cells.reserve(cells_.size());
    for (const S_STATS_CELL& cell : cells_) geometry.cells.emplace_back(cell.rect, cell.bTruncated);
    return geometry;
}

void CStatsTable::RestoreGeometry(const Geometry& geometry)
{
    laidOutWidth_ = geometry.laidOutWidth;
    if (geometry.cells.size() != cells_.size()) return; // the cells were made anew meanwhile
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        cells_[i].rect = geometry.cells[i].first;
        cells_[i].bTruncated = geometry.cells[i].second;
    }
}

const S_STATS_CELL* CStatsTable::CellAt(int x, int y) const
{
    // Right and bottom edges lie outside a cell: with neighbours spanning 0 to 50 and 50 to 100, x
    // = 50 belongs to the second. If cells overlap, the first in row order wins. The pointer holds
    // only until MakeCells replaces the cells.
    for (const S_STATS_CELL& cell : cells_)
        if (x >= cell.rect.left && x < cell.rect.right && y >= cell.rect.top && y < cell.rect.bottom) return &cell;
    return nullptr;
}

std::optional<std::string> CStatsTable::ModuleString(std::uint32_t id)
{
    const platform::locale::SatelliteBundle* satellite = ThisControlModule().GetResourceInstance();
    if (!satellite) return std::nullopt;
    std::optional<std::string> text = satellite->FindString(id);
    if (!text) return std::nullopt;
    return Cut(*text);
}

std::string CStatsTable::FormatString(std::uint32_t id, const std::vector<CPrintfFormat::Arg>& args)
{
    // A missing pattern is formatted as an empty one. The result is cut again because the
    // arguments can lengthen a pattern that was already within the limit.
    return Cut(CPrintfFormat::Format(ModuleString(id).value_or(std::string()), args));
}

void CStatsTable::MakeCells(int rows, int columns)
{
    // Cells lie row after row: with 3 rows and 4 columns, row 2, column 1 is at 2 * 4 + 1 = 9.
    // Neither count may be negative, and references to old cells are invalid after this.
    cells_.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns), S_STATS_CELL{});
    rows_ = rows;
    columns_ = columns;
}

void CStatsTable::SetLabel(S_STATS_CELL& cell, std::uint32_t id)
{
    if (id == kEmptyLabel) {
        cell.SetText({});
        return;
    }
    // A label the satellite lacks is marked as having no text, which is kept apart from the
    // deliberately empty label above.
    if (std::optional<std::string> text = ModuleString(id))
        cell.SetText(std::move(*text));
    else
        cell.SetNoText();
}

void CStatsTable::ClearData()
{
    // Set first, so the notice is shown even if emptying the values throws. It stays set until
    // MarkAvailable is called.
    unavailable_ = true;
    ClearValues();
    // The notice covers the cells: none of them shows a tip.
    for (S_STATS_CELL& cell : cells_) cell.bTruncated = false;
}

// The caller must have selected the cell's font already, since both the drawing and the measuring
// use it. In a cell from 10 to 90, a text 80 wide is whole and one 81 wide is marked as cut.
void CStatsTable::DrawCell(gdi::CDC& dc, S_STATS_CELL& cell)
{
    gdi::RECT place = cell.rect;
    dc.DrawText(cell.text, place, cell.format | gdi::DT_END_ELLIPSIS);
    // Cut when the whole text is wider than its cell: a text exactly as wide
    // is drawn whole and needs no tip.
    cell.bTruncated = dc.GetTextExtent(cell.text).cx > cell.rect.right - cell.rect.left;
}

void CStatsTable::DrawFrame(gdi::CDC& dc, int left, int right, const std::vector<int>& rowTops, int bottom, int gap)
{
    // The first entry is taken as the top of the frame, so the row tops must start with the
    // topmost.
    if (rowTops.empty()) return;
    const int outerLeft = left - gap, outerRight = right + gap;
    dc.MoveTo(outerLeft, rowTops.front());
    dc.LineTo(outerLeft, bottom);
    dc.MoveTo(outerRight, rowTops.front());
    dc.LineTo(outerRight, bottom);
    for (int top : rowTops) {
        dc.MoveTo(outerLeft, top);
        dc.LineTo(outerRight, top);
    }
    // LineTo leaves out its end point, so the vertical lines stop at bottom - 1, and the closing
    // line is drawn there to meet them.
    dc.MoveTo(outerLeft, bottom - 1);
    dc.LineTo(outerRight, bottom - 1);
}
