// The meter data grid over a real patient's staging: rows in kind order with
// their texts, the invalid marks and list, positions, stepping through the
// invalid rows, the row a load selects, empty and half-bound loads, a cell
// whose text fails, and what the grid paints.
#include "app/meter/CMeterDataGridWnd.h"

#include "app/meter/tests/ReviewFixture.h"
#include "app/shell/tests/SchemeRgb.h"
#include "VelUtilities/COrvScheme.h"
#include "platform/com/ComError.h"

#include <QImage>

namespace {

using namespace review_testing;

// Stages meter records, loads them into the grid as three record sets and checks what the grid
// reports and paints. The sets become one run of rows, diary first, then pump, then parameters,
// and the tests move between a grid row and a record's kind and position. Records marked invalid
// form a list that drives both the row a load selects and the step to the next invalid one. Every
// load reads the staging afresh, so a test stages first and loads afterwards.
class CMeterDataGridWndTest : public ReviewFixture {
protected:
    void SetUp() override
    {
        ReviewFixture::SetUp();
        grid = std::make_unique<CMeterDataGridWnd>(&context);
        grid->SetFormatter(&formatter);
        grid->SetupGrid();
        // A fixed size, and a grid that is shown, give the painting test cell rectangles that it
        // can look up in the grabbed picture.
        grid->setGeometry(0, 0, 820, 300);
        grid->show();
    }
    // With `selectRow` 0 the choice is left to the grid: the first invalid row, or row 1 when none
    // is invalid. `sets` holds the three record sets until the load has returned.
    HRESULT Load(long selectRow = 0)
    {
        Sets sets = StagedSets();
        return grid->LoadRecordsets(sets.bg.Get(), sets.pump.Get(), sets.param.Get(), selectRow, 0);
    }
    std::vector<long> Selected() const { return grid->GetSelectedRows(); }

    std::unique_ptr<CMeterDataGridWnd> grid;
};

// Positions start again at 1 for each kind. With four diary and two pump records, row 7 is
// parameter record 1, since 7 - 4 - 2 = 1. Invalid rows show "!" and a single space in place of
// the date.
TEST_F(CMeterDataGridWndTest, RowsFollowTheKindsWithTheirTexts)
{
    StageFixture();
    ASSERT_EQ(Load(), S_OK);
    struct Row {
        long row;
        CMeterDataGridWnd::E_RECORD_TYPE type;
        long position;
        const char* status;
        const char* dateTime;
        const char* bg;
        const char* events;
    } rows[] = {
        {1, CMeterDataGridWnd::RST_DIARY, 1, "", "12/14/2026 8:15 AM", "120", ""},
        {2, CMeterDataGridWnd::RST_DIARY, 2, "!", " ", "95", ""},
        {3, CMeterDataGridWnd::RST_DIARY, 3, "!", " ", "210", ""},
        {4, CMeterDataGridWnd::RST_DIARY, 4, "", "12/14/2026 12:00 AM", "88", ""},
        {5, CMeterDataGridWnd::RST_PUMP, 1, "", "12/14/2026 12:00 PM", "", "Bolus 3.5 U, 10/90"},
        {6, CMeterDataGridWnd::RST_PUMP, 2, "", "12/14/2026 1:00 PM", "", "Basal 1.2 U/h, 10/90, for 1:30"},
        {7, CMeterDataGridWnd::RST_PARAM, 1, "!", " ", "", "Ketones: Small"},
        {8, CMeterDataGridWnd::RST_PARAM, 2, "", "12/14/2026 9:00 AM", "", "Temperature warning, HbA1c: 6.5"},
    };
    EXPECT_EQ(grid->GetRowCount(), 8);
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "row " << r.row);
        EXPECT_EQ(grid->GetRecordType(r.row), r.type);
        EXPECT_EQ(grid->RowToRecordPosition(r.row), r.position);
        EXPECT_EQ(grid->RecordPositionToRow(r.type, r.position), r.row);
        EXPECT_EQ(grid->CellStyleAt(r.row, 1).value, r.status);
        EXPECT_EQ(grid->CellStyleAt(r.row, 2).value, r.dateTime);
        EXPECT_EQ(grid->CellStyleAt(r.row, 4).value, r.bg);
        EXPECT_EQ(grid->CellStyleAt(r.row, 8).value, r.events);
    }
    EXPECT_EQ(grid->GetInvalidRows(), (std::vector<long>{2, 3, 7}));
    // Row 9 is one past the end. A row that does not exist gives RST_NONE and -1, while a record
    // that does not exist gives row 0.
    EXPECT_EQ(grid->GetRecordType(9), CMeterDataGridWnd::RST_NONE);
    EXPECT_EQ(grid->RowToRecordPosition(9), -1);
    EXPECT_EQ(grid->RecordPositionToRow(CMeterDataGridWnd::RST_NONE, 1), 0);
}

// With rows 2, 3 and 7 invalid, the search goes on from the selected row and starts over at the
// top: from 5 it finds 7, from 7 it returns to 2. In the last case row 3 is selected before row 1,
// and the answer 7 shows that the row selected first counts, not the topmost; from row 1 it would
// be 2.
TEST_F(CMeterDataGridWndTest, NextInvalidRowWrapsAfterTheFirstSelectedRow)
{
    StageFixture();
    ASSERT_EQ(Load(), S_OK);
    struct Case {
        std::vector<long> selected;
        long next;
    } cases[] = {
        {{}, 2}, {{1}, 2}, {{2}, 3}, {{3}, 7}, {{5}, 7}, {{7}, 2}, {{8}, 2}, {{3, 1}, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "first selected " << (c.selected.empty() ? 0 : c.selected[0]));
        grid->ClearSelection(false);
        // The qualified name calls the base grid's SelectRow directly. The second argument adds
        // the row to the selection, which the case with two rows needs.
        for (long row : c.selected) grid->GridWnd::SelectRow(row, true);
        EXPECT_EQ(grid->GetNextInvalidRow(), c.next);
    }
}

// Row 2 is the only invalid one, so the search comes back to it even when it is selected itself.
TEST_F(CMeterDataGridWndTest, OneInvalidRowIsAlwaysTheNextAndNoneGivesMinusOne)
{
    Stage({BgRecord(kDay, 100, 0), BgRecord(0, 101, 0x40)}, {}, {});
    ASSERT_EQ(Load(), S_OK);
    for (long selected : {0L, 1L, 2L}) {
        grid->ClearSelection(false);
        if (selected) grid->GridWnd::SelectRow(selected);
        EXPECT_EQ(grid->GetNextInvalidRow(), 2) << "selected " << selected;
    }
    // Starts the staging over, so that the next load holds the one valid record alone.
    ASSERT_EQ(meterData->InitMeterDownload(), S_OK);
    Stage({BgRecord(kDay, 100, 0)}, {}, {});
    ASSERT_EQ(Load(), S_OK);
    EXPECT_EQ(grid->GetInvalidCount(), 0);
    EXPECT_EQ(grid->GetNextInvalidRow(), -1);
}

// A row number past the end falls back to the last row, so 99 selects row 8. The current row moves
// together with the selection.
TEST_F(CMeterDataGridWndTest, ALoadSelectsTheChosenRowOrTheFirstInvalid)
{
    StageFixture();
    struct Case {
        long selectRow;
        long selected;
    } cases[] = {{0, 2}, {1, 1}, {6, 6}, {8, 8}, {99, 8}};
    for (const Case& c : cases) {
        ASSERT_EQ(Load(c.selectRow), S_OK);
        EXPECT_EQ(Selected(), std::vector<long>{c.selected}) << "select " << c.selectRow;
        EXPECT_EQ(grid->GetCurrentRow(), c.selected);
    }
    ASSERT_EQ(meterData->InitMeterDownload(), S_OK);
    Stage({BgRecord(kDay, 100, 0), BgRecord(kDay + kMinute, 101, 0)}, {}, {});
    ASSERT_EQ(Load(0), S_OK);
    EXPECT_EQ(Selected(), std::vector<long>{1}); // nothing invalid: the first row
}

TEST_F(CMeterDataGridWndTest, EmptySetsShowNoRows)
{
    ASSERT_EQ(Load(0), S_OK);
    EXPECT_EQ(grid->GetRowCount(), 0);
    EXPECT_EQ(grid->GetInvalidCount(), 0);
    EXPECT_EQ(grid->GetNextInvalidRow(), -1);
    EXPECT_TRUE(Selected().empty());
}

// The first load fills eight rows, so the failing one has something to clear. A set of the wrong
// kind comes back as an error code, whereas a null one throws.
TEST_F(CMeterDataGridWndTest, ALoadFailingPartWayLeavesNoRows)
{
    StageFixture();
    ASSERT_EQ(Load(), S_OK);
    Sets sets = StagedSets();
    // The staging object is no record set: the pump set cannot be bound.
    EXPECT_EQ(grid->LoadRecordsets(sets.bg.Get(), meterData.Get(), sets.param.Get(), 0, 0), E_NOINTERFACE);
    EXPECT_EQ(grid->GetRowCount(), 0);
    EXPECT_EQ(grid->GetInvalidCount(), 0);
    EXPECT_EQ(grid->GetRecordType(1), CMeterDataGridWnd::RST_NONE);
    EXPECT_EQ(grid->RowToRecordPosition(1), -1);
    EXPECT_THROW(grid->LoadRecordsets(sets.bg.Get(), nullptr, sets.param.Get(), 0, 0), platform::com::ComError);
}

// A formatter whose BG text fails.
class FailingFormatter : public CFormatOrvData {
public:
    std::string FormatBG(double, VELORVIADATALib::_E_METER_RANGE) override
    {
        platform::com::ThrowComError(E_UNEXPECTED, "BG text failed");
    }
};

// Painting and CellStyleAt turn the failure into an empty cell, but GetCellText passes it on to
// its caller. The log gets one line however often the cell is drawn, and a new load allows one
// more: one after two grabs, two after the second load.
TEST_F(CMeterDataGridWndTest, ACellWhoseTextFailsPaintsEmptyAndIsLoggedOncePerLoad)
{
    StageFixture();
    FailingFormatter failing;
    // Initialised like a working formatter, so that the date column still gets its text and only
    // the BG column fails.
    ASSERT_NO_THROW(failing.Initialize(meterData.Get()));
    grid->SetFormatter(&failing);
    ASSERT_EQ(Load(1), S_OK);
    EXPECT_EQ(grid->CellStyleAt(1, 4).value, "");
    EXPECT_EQ(grid->CellStyleAt(1, 2).value, "12/14/2026 8:15 AM");
    (void)grid->grab();
    (void)grid->grab();
    auto failures = [&] {
        int n = 0;
        // The comparison yields 0 or 1, so the sum is the number of log lines that name the
        // function.
        for (const std::string& line : env.Log()) n += line.find("CMeterDataGridWnd::GetCellText") != std::string::npos;
        return n;
    };
    EXPECT_EQ(failures(), 1);
    ASSERT_EQ(Load(1), S_OK);
    (void)grid->grab();
    EXPECT_EQ(failures(), 2);
    EXPECT_THROW(grid->GetCellText(1, 4), platform::com::ComError);
}

TEST_F(CMeterDataGridWndTest, APaintShowsHeadersStatusMarksOnInvalidRowsOnlyAndShadedEvenRows)
{
    StageFixture();
    ASSERT_EQ(Load(8), S_OK); // the last row selected, so rows 1-7 show their own colours
    EXPECT_EQ(grid->GetHeaderText(4), "BG (mg/dL)");
    EXPECT_EQ(grid->GetHeaderText(2), "Date/Time");
    const QImage image = grid->grab().toImage();
    const QRgb mark = qRgb(0xC6, 0x28, 0x28);
    // Looks for one pixel of exactly the given colour anywhere in the cell, so the mark's position
    // and shape do not matter.
    auto holds = [&](long row, int col, QRgb colour) {
        const QRect cell = grid->CellRect(row, col);
        for (int y = cell.top(); y < cell.bottom(); ++y)
            for (int x = cell.left(); x < cell.right(); ++x)
                if (image.pixel(x, y) == colour) return true;
        return false;
    };
    // One pixel in from the corner of column 3 is taken as the row's background.
    auto interior = [&](long row) {
        const QRect cell = grid->CellRect(row, 3);
        return image.pixel(cell.left() + 1, cell.top() + 1);
    };
    // Row 8 is left out because its selection colour hides its own. Of the others, rows 2, 4 and 6
    // must have the scheme's cell colour and the odd ones white, whether or not they are invalid.
    for (long row = 1; row <= 7; ++row) {
        const bool invalid = row == 2 || row == 3 || row == 7;
        EXPECT_EQ(holds(row, 1, mark), invalid) << "row " << row;
        EXPECT_EQ(interior(row), row % 2 == 0 ? SchemeRgb(COrvScheme::CLR_GRID_CELL_BACK) : qRgb(255, 255, 255))
            << "row " << row;
    }
    // The header row holds text: pixels darker than its background.
    const QRect header = grid->CellRect(0, 2);
    // Scans a single line at half the header's height and stops at the first dark pixel.
    bool text = false;
    for (int x = header.left(); x < header.right() && !text; ++x)
        text = qGray(image.pixel(x, header.center().y())) < 100;
    EXPECT_TRUE(text);
}

} // namespace
