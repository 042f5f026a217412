// The printed report engine: where the printable area, the bands and the body
// go on a printer's page, what one print job makes and leaves behind.
#include "PrintedReportFixture.h"

#include "VelReport/CConversions.h"
#include "platform/com/ComError.h"
#include "testing/TempDir.h"
#include "testing/WidgetApplication.h"

#include <algorithm>

using namespace printedtest;
using platform::gdi::DeviceCaps;

namespace {

::testing::Environment* const usEnglish = ::testing::AddGlobalTestEnvironment(new UsEnglish);

// A letter-size printer (8.5 x 11 inches) of the given resolution with its
// unprintable border.
DeviceCaps Printer(int dpi, int offsetX, int offsetY, int horzRes = 0, int vertRes = 0)
{
    // At 600 dpi the paper is 5100 x 6600 units. With offsets of 100 and no explicit resolution,
    // the printable size becomes 4900 x 6400, the paper less the border on both sides. An explicit
    // resolution of 0 means this default.
    DeviceCaps caps;
    caps.technology = platform::gdi::DT_RASPRINTER;
    caps.logPixelsX = caps.logPixelsY = dpi;
    caps.physicalWidth = dpi * 17 / 2;
    caps.physicalHeight = dpi * 11;
    caps.physicalOffsetX = offsetX;
    caps.physicalOffsetY = offsetY;
    caps.horzRes = horzRes ? horzRes : caps.physicalWidth - 2 * offsetX;
    caps.vertRes = vertRes ? vertRes : caps.physicalHeight - 2 * offsetY;
    return caps;
}

struct PrintableCase {
    const char* what;
    DeviceCaps caps;
    CRect expected;
};

class PrintableRect : public ::testing::TestWithParam<PrintableCase> {};

TEST_P(PrintableRect, IsTheMarginsAreaTheDeviceCanReach)
{
    const PrintableCase& c = GetParam();
    CDC dc;
    ASSERT_TRUE(dc.CreateIC(c.caps));
    TestReport report;
    CRect rect;
    // The result is in the device's coordinates, whose origin is the corner of the reachable area
    // and not of the paper; that is why the offsets are taken off the margins.
    report.CalcPrintableRect(&dc, rect);
    EXPECT_EQ(rect, c.expected) << c.what << ": " << rect.left << "," << rect.top << "," << rect.right << ","
                                << rect.bottom;
}

// In the first case the right edge is 5100 - 300 - 100 = 4700 and the bottom 6600 - 150 - 100 =
// 6350. In the third the margins alone would allow 4800 x 6450, so the device's 4700 x 6300
// decides. At 300 dpi the margins halve to 150 x 75.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrintableRect,
    ::testing::Values(
        // Margins 300 x 150 at 600 dpi, less the offsets of 100.
        PrintableCase{"offsets within the margins", Printer(600, 100, 100), {200, 50, 4700, 6350}},
        // Left and top 0; right and bottom the paper less both margins.
        PrintableCase{"offsets beyond the margins", Printer(600, 400, 200, 4600, 6400), {0, 0, 4500, 6300}},
        PrintableCase{"a narrower printable width bounds the right", Printer(600, 0, 0, 4700, 6300),
                      {300, 150, 4700, 6300}},
        PrintableCase{"a PDF page without border", Printer(300, 0, 0), {150, 75, 2400, 3225}}),
    [](const auto& info) { return beacon::testing::TestNameFrom(info.param.what); });

// One report set up for a job on a 600 dpi printer.
class PrintJob : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Same printer as the first printable case above, so the tests in this fixture can count
        // on a printable area of (200, 50, 4700, 6350).
        ASSERT_TRUE(dc.CreateIC(Printer(600, 100, 100)));
        ASSERT_EQ(platform::com::CreateComInstance<FakePatient>(nullptr, VELMETAPATIENTLib::IPatient::Iid,
                                                                patient.ReleaseAndGetVoidAddress()),
                  S_OK);
        model.PutMetaPatient(platform::com::ComPtr<IUnknown>(patient.Get()));
        report.Initialize(&model);
    }

    // Fonts and printers need the application first.
    const bool application = (beacon_testing::EnsureWidgetApplication(), true);
    CDC dc;
    platform::com::ComPtr<VELMETAPATIENTLib::IPatient> patient;
    CReportCommon model;
    TestReport report;
    CPrintInfo info;
};

// The title and header bands both start at the printable top and span its full width, so only the
// taller of them pushes the body down. The footer is measured up from the printable bottom, and a
// gap of 1/16 inch separates the body from the bands on both sides.
TEST_F(PrintJob, BandsShareTheTopTheFooterTakesTheBottomAndTheBodyLiesBetween)
{
    report.BeginPrinting(&dc, &info);
    const CConversions units(&dc);
    const CRect& page = report.Printable();
    ASSERT_EQ(page, CRect(200, 50, 4700, 6350));
    // Heights are asked for while the job is running, since the blocks exist only between
    // BeginPrinting and EndPrinting.
    const int titleHeight = report.TitleBlock()->Height(&dc);
    const int headerHeight = report.HeaderBlock()->Height(&dc);
    const int footerHeight = report.FooterBlock()->Height(&dc);
    EXPECT_EQ(report.Title(), CRect(200, 50, 4700, 50 + titleHeight));
    EXPECT_EQ(report.Header(), CRect(200, 50, 4700, 50 + headerHeight));
    EXPECT_EQ(report.Footer(), CRect(200, 6350 - footerHeight, 4700, 6350));
    const int tallerTop = std::max(report.Title().bottom, report.Header().bottom);
    EXPECT_EQ(report.Body(), CRect(200, tallerTop + units.Log16thY(), 4700, report.Footer().top - units.Log16thY()));
    EXPECT_EQ(report.Content(), report.Body());
    report.EndPrinting(&dc, &info);
}

TEST_F(PrintJob, BlockHeightsCountTheirLinesAndGaps)
{
    report.BeginPrinting(&dc, &info);
    const CConversions units(&dc);
    platform::gdi::TEXTMETRIC title, header, footer;
    // Measures a line independently of the blocks, by making the same font on the same device. The
    // previous font is selected back before the made one goes out of scope, because a font must
    // not be deleted while a device context still uses it.
    auto lineOf = [&](COrvScheme::E_FONT font, int weight, platform::gdi::TEXTMETRIC& metrics) {
        platform::gdi::CFont made;
        made.Attach(COrvScheme::CreateFont(dc.GetSafeHdc(), font, 0, weight, false, false, false, 0, 0, 0));
        const HFONT old = dc.SelectObject(static_cast<HFONT>(made));
        dc.GetTextMetrics(metrics);
        dc.SelectObject(old);
        return metrics.tmHeight;
    };
    EXPECT_EQ(report.TitleBlock()->Height(&dc), 2 * lineOf(COrvScheme::FNT_PRINT_TITLE, 700, title));
    // The name, the date of birth, the patient id and the two gaps drawn after the name and at the end.
    EXPECT_EQ(report.HeaderBlock()->Height(&dc),
              3 * lineOf(COrvScheme::FNT_PRINT_BODY, 400, header) + 2 * units.Log32ndY());
    EXPECT_EQ(report.FooterBlock()->Height(&dc), lineOf(COrvScheme::FNT_PRINT_TEXT, 400, footer) + units.Log32ndY());
    report.EndPrinting(&dc, &info);
}

// Fixed heights replace the measured ones, so the expected body tops don't depend on the fonts
// installed.
struct TallerBandCase {
    const char* what;
    int title, header; // band heights; 0: no such band
    int bodyTop;       // printable top 50 + the taller band + 1/16 inch (37)
};

class TallerBand : public PrintJob, public ::testing::WithParamInterface<TallerBandCase> {};

TEST_P(TallerBand, TheBodyStartsBelowTheTallerOfTitleAndHeader)
{
    const TallerBandCase& c = GetParam();
    report.fixedTitle = c.title;
    report.fixedHeader = c.header;
    report.BeginPrinting(&dc, &info);
    EXPECT_EQ(report.Body().top, c.bodyTop) << c.what;
    report.EndPrinting(&dc, &info);
}

// A header of 150 beats a title of 100 and gives 50 + 150 + 37 = 237. With neither band the 1/16
// inch gap still applies, so the body starts at 50 + 37 = 87.
INSTANTIATE_TEST_SUITE_P(Cases, TallerBand,
                         ::testing::Values(TallerBandCase{"header taller", 100, 150, 237},
                                           TallerBandCase{"title taller", 200, 150, 287},
                                           TallerBandCase{"header only", 0, 150, 237},
                                           TallerBandCase{"title only", 100, 0, 187},
                                           TallerBandCase{"neither", 0, 0, 87}),
                         [](const auto& info) { return beacon::testing::TestNameFrom(info.param.what); });

// The page count is computed on first request and kept until the job ends. Asking before
// BeginPrinting is allowed, and the job then reuses that count.
TEST_F(PrintJob, PaginatesOncePerJobAndSetsTheLastPage)
{
    report.pages = 3;
    EXPECT_EQ(report.GetNumPages(&dc), 3);
    EXPECT_EQ(report.GetNumPages(&dc), 3);
    EXPECT_EQ(report.paginations, 1);

    report.BeginPrinting(&dc, &info);
    EXPECT_EQ(info.GetMaxPage(), 3u);
    for (UINT page = 1; page <= 3; ++page) {
        info.m_nCurPage = page;
        report.PrintPage(&dc, &info);
    }
    EXPECT_EQ(report.paginations, 1) << "the count was known when the job began";
    report.EndPrinting(&dc, &info);
    // -1 marks an unknown count. EndPrinting puts it back, which is what makes the next
    // BeginPrinting count afresh instead of reusing a stale number.
    EXPECT_EQ(report.NumPages(), -1);
    report.BeginPrinting(&dc, &info);
    EXPECT_EQ(report.paginations, 2) << "the next job paginates again";
    report.EndPrinting(&dc, &info);
}

TEST_F(PrintJob, TheBaseReportHasOnePage)
{
    // A plain base object without a model: counting its pages needs no patient and no prior
    // BeginPrinting.
    CReportPrinted base;
    EXPECT_EQ(base.GetNumPages(&dc), 1);
}

// Title, header and footer make their fonts when the job starts, draw the pages with them and
// release them when it ends. Making fonts per page would raise the number created above 3.
TEST_F(PrintJob, FontsAreMadeOncePerJobAndGoneWithItsBlocks)
{
    FontRecord fonts;
    report.fonts = &fonts;
    report.pages = 3;
    report.BeginPrinting(&dc, &info);
    for (UINT page = 1; page <= 3; ++page) {
        info.m_nCurPage = page;
        report.PrintPage(&dc, &info);
    }
    EXPECT_EQ(fonts.created, 3) << "one font making per block and job";
    EXPECT_EQ(fonts.used.size(), 3u) << "each page draws with the same three fonts";
    report.EndPrinting(&dc, &info);
    EXPECT_FALSE(report.HasBlocks());
    EXPECT_EQ(report.NumPages(), -1);
    // The record keeps the handle values after the job, so they can be looked up once their fonts
    // should be gone. The null check comes first because a null handle would also fail the lookup
    // and prove nothing.
    for (const HFONT font : fonts.used) {
        platform::gdi::LOGFONT described;
        EXPECT_NE(font, nullptr);
        EXPECT_FALSE(platform::gdi::GetObject(font, described)) << "a font of the job outlived it";
    }
}

TEST_F(PrintJob, OutsideAJobThereAreNoBlocks)
{
    EXPECT_FALSE(report.HasBlocks());
    EXPECT_EQ(report.NumPages(), -1);
    report.BeginPrinting(&dc, &info);
    EXPECT_TRUE(report.HasBlocks());
    report.EndPrinting(&dc, &info);
    EXPECT_FALSE(report.HasBlocks());
}

TEST_F(PrintJob, ThePatientRecordIsReadFromThePatientUntilOneIsSet)
{
    // Nothing has been set yet, so the record is filled from the fake patient through the model.
    _S_PATIENT_INFO* read = report.GetPatientInfo();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(platform::com::BstrToUtf8(read->pszFirstName), "Anna");
    EXPECT_EQ(platform::com::BstrToUtf8(read->pszPatientID), "B-1024");

    _S_PATIENT_INFO mine{};
    mine.pszFirstName = platform::com::AllocBstr("Carl");
    // From here on the record that was set takes precedence over the patient's own data.
    report.SetPatientInfo(&mine);
    EXPECT_EQ(platform::com::BstrToUtf8(report.GetPatientInfo()->pszFirstName), "Carl");
    // Different pointers with equal text show that the copy duplicates the strings, so neither
    // report depends on the other's. The const_cast is needed because GetPatientInfo is not a
    // const method.
    const TestReport copy = report;
    EXPECT_NE(const_cast<TestReport&>(copy).GetPatientInfo()->pszFirstName,
              report.GetPatientInfo()->pszFirstName)
        << "a copy has its own strings";
    EXPECT_EQ(platform::com::BstrToUtf8(const_cast<TestReport&>(copy).GetPatientInfo()->pszFirstName), "Carl");
}

TEST_F(PrintJob, APatientFailureReachesThePrintingMethod)
{
    // The patient starts failing before the job, yet BeginPrinting stands outside the try block:
    // it must get through, and the error must surface when the page is drawn.
    static_cast<FakePatient*>(patient.Get())->answer = E_ACCESSDENIED;
    report.BeginPrinting(&dc, &info);
    info.m_nCurPage = 1;
    try {
        report.PrintPage(&dc, &info);
        ADD_FAILURE() << "no error";
    } catch (const platform::com::ComError& error) {
        EXPECT_EQ(error.Code(), E_ACCESSDENIED);
    }
    // The job is ended after the failed page too, so its blocks and fonts are released as usual.
    report.EndPrinting(&dc, &info);

    // Without a model there is no patient to ask, and the report raises E_POINTER instead of
    // returning a null or empty record.
    TestReport withoutModel;
    try {
        withoutModel.GetPatientInfo();
        ADD_FAILURE() << "no error";
    } catch (const platform::com::ComError& error) {
        EXPECT_EQ(error.Code(), E_POINTER);
    }
}

TEST_F(PrintJob, ABlockWithoutItsReportDrawsNothingAndHasNoHeight)
{
    CBlockTitle title(nullptr);
    CBlockTitleWithRange range(nullptr);
    CBlockPageHeader header(nullptr);
    CBlockPageFooter footer(nullptr);
    // Each block goes through the full sequence of create, measure, draw and delete, so none of
    // the steps may touch the missing report. Draw returns the y where the next content starts;
    // with nothing drawn that is the rectangle's own top, 20.
    for (CBlock* block : std::initializer_list<CBlock*>{&title, &range, &header, &footer}) {
        block->CreateGDIObjects(&dc);
        EXPECT_EQ(block->Height(&dc), 0);
        EXPECT_EQ(block->Draw(&dc, &info, CRect(10, 20, 300, 400)), 20);
        block->DeleteGDIObjects();
    }
}

TEST_F(PrintJob, ARangeTitleAddsOneLineOfItsOwnFont)
{
    report.rangeTitle = true;
    report.BeginPrinting(&dc, &info);
    // A plain title for the same report serves as the yardstick: the range title must be higher by
    // exactly one line of the range font. This block is not part of the job, so the test has to
    // create and delete its fonts itself.
    CBlockTitle plain(&report);
    plain.CreateGDIObjects(&dc);
    platform::gdi::CFont range;
    range.Attach(COrvScheme::CreateFont(dc.GetSafeHdc(), COrvScheme::FNT_PRINT_RANGE, 0, 700, false, false, false, 0,
                                        0, 0));
    const HFONT old = dc.SelectObject(static_cast<HFONT>(range));
    platform::gdi::TEXTMETRIC metrics;
    dc.GetTextMetrics(metrics);
    // The old font goes back before the range font is destroyed and before the heights are
    // compared.
    dc.SelectObject(old);
    EXPECT_EQ(report.TitleBlock()->Height(&dc), plain.Height(&dc) + metrics.tmHeight);
    plain.DeleteGDIObjects();
    report.EndPrinting(&dc, &info);
}

} // namespace
