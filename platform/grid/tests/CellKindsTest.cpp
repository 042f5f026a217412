// Check-box cells, static text rows and bold rows on a grid offscreen: what
// toggles them and what is painted.
#include "platform/grid/GridWnd.h"

#include "platform/grid/CheckBoxPainter.h"

#include "platform/grid/tests/GridClicks.h"
#include "testing/WidgetApplication.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace platform::grid;
using platform::grid::grid_testing::ClickCell;

namespace {

// Row 1 a bold static heading, rows 2-3 check boxes, row 4 an empty static row.
class KindsGrid : public GridWnd {
public:
    KindsGrid()
    {
        SetColCount(1);
        SetColWidth(1, 200);
        SetRowCount(4);
        Kinds().SetStaticRow(1, "Heading");
        Kinds().SetBoldRow(1, true);
        Kinds().SetCheckBox(2, 1, "First", true);
        Kinds().SetCheckBox(3, 1, "Second", false);
        Kinds().SetStaticRow(4, "");
        SetColumnPainter(1, std::make_shared<CheckBoxPainter>(Kinds()));
    }

protected:
    void GetStyleRowCol(long row, int col, CellStyle& style) override
    {
        GridWnd::GetStyleRowCol(row, col, style);
        Kinds().ApplyStyle(row, col, style, GetStandardFont());
    }
};

class CellKindsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        beacon_testing::EnsureWidgetApplication();
        owned = std::make_unique<KindsGrid>();
        owned->resize(260, 160);
        owned->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(owned.get()));
    }
    std::string Values() const { return owned->Kinds().GetValue(2, 1) + owned->Kinds().GetValue(3, 1); }
    QImage Cell(long row) { return owned->grab(owned->CellRect(row, 1)).toImage(); }

    std::unique_ptr<KindsGrid> owned;
};

TEST_F(CellKindsTest, DoubleClickAndSpaceToggleOnlyCheckBoxes)
{
    EXPECT_EQ(Values(), "10");
    ClickCell(*owned, 2, 1, Qt::LeftButton, {}, true);
    EXPECT_EQ(Values(), "00");
    ClickCell(*owned, 3, 1, Qt::LeftButton, {}, true);
    EXPECT_EQ(Values(), "01");
    // Headings and empty rows never toggle.
    ClickCell(*owned, 1, 1, Qt::LeftButton, {}, true);
    ClickCell(*owned, 4, 1, Qt::LeftButton, {}, true);
    EXPECT_EQ(Values(), "01");
    EXPECT_EQ(owned->Kinds().GetValue(1, 1), "");
    // Space acts on the selected row only.
    owned->SelectRow(2);
    QTest::keyClick(&owned->View(), Qt::Key_Space);
    EXPECT_EQ(Values(), "11");
    owned->SelectRow(1);
    QTest::keyClick(&owned->View(), Qt::Key_Space);
    EXPECT_EQ(Values(), "11");
}

TEST_F(CellKindsTest, ValuesAreOneOrZero)
{
    EXPECT_TRUE(owned->Kinds().SetValue(2, 1, "0"));
    EXPECT_FALSE(owned->Kinds().SetValue(3, 1, "yes"));
    EXPECT_FALSE(owned->Kinds().SetValue(1, 1, "1"));
    EXPECT_EQ(Values(), "00");
}

TEST_F(CellKindsTest, BoxesPaintTheirValueAndBoldRowsTheirWeight)
{
    const QImage checked = Cell(2);
    owned->Kinds().SetValue(2, 1, "0");
    owned->Redraw();
    const QImage unchecked = Cell(2);
    EXPECT_NE(checked, unchecked);
    // The box alone: the part of the cell before the label.
    const QRect box(0, 0, CellKinds::kBoxWidth, unchecked.height());
    EXPECT_EQ(unchecked.copy(box), Cell(3).copy(box));

    // The same heading painted at weight 400 covers fewer pixels.
    const QImage bold = Cell(1);
    owned->Kinds().SetBoldRow(1, false);
    owned->Redraw();
    const QImage plain = Cell(1);
    auto ink = [](const QImage& image) {
        int dark = 0;
        for (int y = 0; y < image.height() - 1; ++y)
            for (int x = 0; x < image.width() - 1; ++x) dark += qGray(image.pixel(x, y)) < 128;
        return dark;
    };
    EXPECT_GT(ink(bold), ink(plain));
}

} // namespace
