// The program's legend window over a hosted trend report of the fixture
// patient: it shows the report's legend page, sized to the legend and its
// margins, and follows the legend when the report's range changes.
#include "GraphFixture.h"

#include "app/shell/frame/AppContext.h"
#include "app/shell/sheets/CDlgLegend.h"
#include "platform/ui/CView.h"

#include <QApplication>

#include <memory>

using namespace graph_testing;
using namespace VELGRAPHREPORTSLib;
using namespace VELGRIDREPORTSLib;

namespace {

class TestView : public platform::ui::CView {
public:
    void OnDraw(platform::gdi::CDC*) override {}
};

class LegendWindow : public GraphFixture {
protected:
    void SetUp() override
    {
        GraphFixture::SetUp();
        bundle = platform::locale::SatelliteBundle::Load(BinDir() + "/VelBeaconENU.rcc");
        ASSERT_NE(bundle, nullptr);
        context.lcid = 1033;
        context.hResources = bundle.get();
    }

    // The legend elements control of the page the window shows.
    platform::ui::ControlSite* Elements(QWidget& window) const
    {
        return window.findChild<platform::ui::ControlSite*>("206");
    }
    QSize LegendSize(QWidget& window) const
    {
        ComPtr<ILegendElements> elements;
        platform::ui::ControlSite* site = Elements(window);
        if (site && site->Control())
            site->Control()->QueryInterface(ILegendElements::Iid, elements.ReleaseAndGetVoidAddress());
        int width = 0, height = 0;
        if (elements) elements->CalculateSize(&width, &height);
        return {width, height};
    }

    std::unique_ptr<platform::locale::SatelliteBundle> bundle;
    S_APP_CONTEXT context;
    QWidget frame;
    TestView view;
};

TEST_F(LegendWindow, ShowsTheTrendReportsLegendAndFollowsItsRange)
{
    platform::ui::ControlSite& trend = Shown(CLSID_CoTrendReport, DATERANGE_PAST_30_DAYS);
    CDlgLegend window(&context, &frame);
    ASSERT_TRUE(window.Create());
    window.AddView(&view, {trend.Control()});
    window.ShowView(&view);
    window.SetVisible(CDlgPropertySheet::SW_SHOW);
    QApplication::processEvents();

    EXPECT_EQ(window.CurrentState(), CDlgPropertySheet::PS_ACTIVE);
    ASSERT_TRUE(window.isVisible());
    const QSize legend = LegendSize(window);
    ASSERT_GT(legend.height(), 0);
    EXPECT_EQ(window.size(), legend + QSize(56, 56));
    ASSERT_NE(Elements(window), nullptr);
    EXPECT_TRUE(Elements(window)->isVisible());

    // The report rebuilt for another range: the window has its legend's size again.
    ASSERT_EQ(As<IOrvReportSettings>(trend)->PutDateRange(DATERANGE_PAST_24_HR, 0, 0), S_OK);
    ASSERT_EQ(As<IOrvReportOnScreen>(trend)->Update(nullptr), S_OK);
    QApplication::processEvents();
    EXPECT_EQ(window.size(), LegendSize(window) + QSize(56, 56));

    window.RemoveView(&view);
}

} // namespace
