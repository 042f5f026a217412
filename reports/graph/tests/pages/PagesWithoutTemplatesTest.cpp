// A program with one satellite only, British English holding texts but no
// dialog templates: a page site speaking another language gets no page, and
// with the satellite loaded the pages cannot tell their size.
#include "PageDoubles.h"

#include "reports/graph/src/pages/GraphPageClasses.h"

#include "platform/com/ComObject.h"
#include "testing/FixturePatient.h"
#include "testing/WidgetApplication.h"

#include <gtest/gtest.h>

using namespace page_testing;
using platform::com::ComObject;
using platform::com::ComPtr;

namespace {

template <class P>
ComPtr<IPropertyPage> Make()
{
    ComObject<P>* made = nullptr;
    EXPECT_EQ(ComObject<P>::Create(&made), S_OK);
    ComPtr<IPropertyPage> page;
    page.Attach(static_cast<IPropertyPage*>(made));
    return page;
}

TEST(PagesWithoutTemplates, ASiteLanguageWithoutSatelliteAndAMissingTemplateAreRefused)
{
    beacon_testing::EnsureWidgetApplication();
    const beacon::testing::FixturePatient installation(beacon::testing::FixturePatient::Diary::None);
    ComPtr<ComObject<TestPageSite>> german, british;
    ASSERT_EQ(ComObject<TestPageSite>::Create(german.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(ComObject<TestPageSite>::Create(british.ReleaseAndGetAddressOf()), S_OK);
    german->locale = 1031;
    british->locale = 2057;

    const ComPtr<IPropertyPage> pages[] = {
        Make<CoReportTrendPropertyPage>(),        Make<CoReportAvgWeekPropertyPage>(),
        Make<CoReportAvgDayPropertyPage>(),       Make<CoReportTargetRangePropertyPage>(),
        Make<CoReportTimeRangeOnlyPropertyPage>(), Make<CoReportOnePageSummaryPropertyPage>()};
    // Neither a German nor a US English satellite lies beside the program.
    EXPECT_EQ(pages[0]->SetPageSite(german.Get()), E_UNEXPECTED);
    for (const ComPtr<IPropertyPage>& page : pages) {
        // The first language loaded serves the program from then on.
        EXPECT_EQ(page->SetPageSite(british.Get()), S_OK);
        PROPPAGEINFO info{};
        EXPECT_EQ(page->GetPageInfo(&info), E_UNEXPECTED);
        const platform::gdi::RECT bounds{0, 0, 100, 100};
        EXPECT_EQ(page->Activate(0, &bounds, TRUE), E_FAIL);
        EXPECT_EQ(page->SetPageSite(nullptr), S_OK);
    }
}

} // namespace
