// The diary measurement grid over a diary record set of a real database:
// where SetRecordset puts the selection and the top row, shading and cell
// texts from the bound record, and the refusals.
#include "common/grids/CDailyDiaryMeasGridWnd.h"

#include "app/shell/tests/SchemeRgb.h"
#include "VelUtilities/COrvScheme.h"
#include "data/common/DatabaseSchema.h"
#include "platform/com/ComError.h"
#include "platform/com/ComPtr.h"
#include "platform/db/DbInterfaces.h"
#include "platform/db/Recordset.h"
#include "testing/TempDir.h"
#include "app/shell/tests/ControlsRegisteredFirst.h"
#include "app/shell/tests/WidgetApplicationFirst.h"

#include <gtest/gtest.h>

namespace {

using platform::com::ComPtr;

class DiaryGrid : public CDailyDiaryMeasGridWnd {
public:
    using CDailyDiaryMeasGridWnd::CDailyDiaryMeasGridWnd;
    // Asks for the style of one cell without painting, so a test can read the text the grid would
    // show there from style.value.
    platform::grid::CellStyle Style(long row, int col)
    {
        platform::grid::CellStyle style;
        GetStyleRowCol(row, col, style);
        return style;
    }

protected:
    std::string GetCellText(long row, int col) override
    {
        return col == 1 ? std::to_string(static_cast<int>(Record().BgValue)) : std::to_string(Record().DayOfWeek);
    }
};

// The bases are constructed before the members, which matters for `grid`: it is a widget, and Qt
// needs an application object before any widget is made.
class CDailyDiaryMeasGridWndTest : public ::testing::Test, protected WidgetApplicationFirst, protected ControlsRegisteredFirst {
protected:
    void SetUp() override
    {
        const std::string path = dir.File("Beacon.db");
        DatabaseSchema::createDatabase(path);
        connection = platform::db::Connection::create();
        connection->open(path);
        grid.SetupGrid();
        grid.SetColCount(2);
        grid.SetRowHeight(20);
        grid.setGeometry(0, 0, 200, 20 + 110); // 5 whole rows and part of a sixth
        grid.show();
    }

    // The diary rows of a patient: BG values 100, 101, ...
    ComPtr<platform::db::IDbRecordset> Diary(int rows)
    {
        // Record i gets BG value 100 + i and day i % 7, so a cell text tells which record it came
        // from: record 3 shows "103" and "3". The rows are added to those already in the table, so
        // a second call within one test would give the patient more than `rows` records.
        for (int i = 0; i < rows; ++i)
            connection->execute("INSERT INTO DIARY_DATA (InternalPatientID, DateTime, DayOfWeek, BgValue) VALUES (1, ?, ?, ?)",
                                {platform::db::Value(40000.0 + i), platform::db::Value(std::int16_t(i % 7)),
                                 platform::db::Value(100.0 + i)});
        auto set = platform::db::Recordset::create();
        set->open("SELECT * FROM DIARY_DATA WHERE InternalPatientID = ? ORDER BY DateTime", connection,
                  platform::db::CursorType::Static, platform::db::LockType::ReadOnly,
                  platform::db::CommandType::Text, {platform::db::Value(std::int32_t(1))});
        ComPtr<platform::db::IDbRecordset> object;
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // that return void.
        EXPECT_EQ(platform::db::createRecordsetObject(set, object.ReleaseAndGetAddressOf()), S_OK);
        return object;
    }

    // Members are destroyed in reverse order: the grid first, then the connection, then the
    // directory with the database file.
    beacon::testing::TempDir dir;
    std::shared_ptr<platform::db::Connection> connection;
    DiaryGrid grid;
};

TEST_F(CDailyDiaryMeasGridWndTest, SetRecordsetPlacesTheSelectionAndTheTopRow)
{
    // `select`, `top` and `selectedRecord` count records from 0, while `topRow` counts grid rows
    // from 1 below the header: top 10 becomes row 11. With 30 rows and 5 whole rows to a page, the
    // lowest top row that still fills the page is 30 - 5 + 1 = 26.
    struct Case {
        long select, top;
        long selectedRecord, topRow;
    } cases[] = {
        {0, 0, 0, 1},
        {12, 10, 12, 11},  // the selected row is visible below the given top
        {20, 3, 20, 21},   // not visible from the given top: it becomes the top
        {99, 0, 29, 26},   // beyond the last: the last, with the page filled
        {28, 28, 28, 26},  // a top too low to fill the page moves up
        {-1, 5, 0, 1},     // no selection given: row 1
    };
    auto diary = Diary(30);
    // The same set is bound again for each case, so a case also shows that nothing of the previous
    // selection or scroll position survives.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "select " << c.select << ", top " << c.top);
        ASSERT_EQ(grid.SetRecordset(diary.Get(), c.select, c.top), S_OK);
        std::vector<long> records;
        grid.GetSelectedRecords(records);
        EXPECT_EQ(records, std::vector<long>{c.selectedRecord});
        EXPECT_EQ(grid.GetTopRow(), c.topRow);
        EXPECT_EQ(grid.GetRowCount(), 30);
    }
    // The last case left row 1 on top, with rows 1 to 5 wholly visible. Record 5 is row 6, of
    // which only a part shows; that does not count as visible, so row 6 becomes the top.
    grid.SelectRecord(5);
    std::vector<long> records;
    grid.GetSelectedRecords(records);
    EXPECT_EQ(records, std::vector<long>{5});
    EXPECT_EQ(grid.GetTopRow(), 6);
    grid.SelectRecord(30); // beyond the last: nothing changes
    grid.GetSelectedRecords(records);
    EXPECT_EQ(records, std::vector<long>{5});
}

TEST_F(CDailyDiaryMeasGridWndTest, CellsShowTheBoundRecordAndEvenRowsAreShaded)
{
    auto diary = Diary(10);
    ASSERT_EQ(grid.SetRecordset(diary.Get(), 2, 0), S_OK);
    // The selection is on record 2 (row 3), yet row 4 shows record 3: the record follows the row
    // asked for, not the selection. Asking for row 1 afterwards checks that the grid can also go
    // back.
    EXPECT_EQ(grid.Style(4, 1).value, "103");
    EXPECT_EQ(grid.Style(4, 2).value, "3");
    EXPECT_EQ(grid.Style(1, 1).value, "100");
    const QImage image = grid.grab().toImage();
    // Samples one pixel inside the cell's left edge at half height, to meet the cell's background
    // rather than its border or text.
    auto interior = [&](long row) {
        const QRect cell = grid.CellRect(row, 1);
        return image.pixel(cell.left() + 1, cell.center().y());
    };
    EXPECT_EQ(interior(2), SchemeRgb(COrvScheme::CLR_GRID_CELL_BACK));
    EXPECT_EQ(interior(1), qRgb(255, 255, 255));
    // Row 3 holds the selected record 2. The test gives the grid no focus, hence the inactive
    // selection colour.
    EXPECT_EQ(interior(3), SchemeRgb(COrvScheme::CLR_GRID_SELECT_INACTIVE));
}

TEST_F(CDailyDiaryMeasGridWndTest, AnEmptySetShowsNoRowsAndSelectsNothing)
{
    auto diary = Diary(0);
    ASSERT_EQ(grid.SetRecordset(diary.Get(), 0, 0), S_OK);
    EXPECT_EQ(grid.GetRowCount(), 0);
    // Starts with an entry so that the check fails if GetSelectedRecords leaves the vector as it
    // was instead of emptying it.
    std::vector<long> records{7};
    grid.GetSelectedRecords(records);
    EXPECT_TRUE(records.empty());
}

TEST_F(CDailyDiaryMeasGridWndTest, WhatIsNoRecordSetIsRefused)
{
    // The two refusals differ: a null pointer throws, while an object that is no record set is
    // answered with E_NOINTERFACE. After both the grid still has no rows.
    EXPECT_THROW(grid.SetRecordset(nullptr, 0, 0), platform::com::ComError);
    ComPtr<platform::db::IDbConnection> notASet;
    ASSERT_EQ(platform::db::createConnectionObject(connection, notASet.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(grid.SetRecordset(notASet.Get(), 0, 0), E_NOINTERFACE);
    EXPECT_EQ(grid.GetRowCount(), 0);
}

} // namespace
