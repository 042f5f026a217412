// Printed reports as another PDF reader sees them: each band's texts inside
// the band on every page, the patient header's label column, the footer's
// page line, date and name.
#include "PrintedReportFixture.h"

#include "VelReport/CConversions.h"
#include "platform/print/PrintJob.h"
#include "platform/sys/Clock.h"

#include "testing/PdfReader.h"
#include "testing/TempDir.h"
#include "testing/WidgetApplication.h"

#include <QPageSize>
#include <QPrinter>

#include <algorithm>
#include <optional>

using namespace printedtest;
using beacon::testing::PdfWord;

namespace {

::testing::Environment* const usEnglish = ::testing::AddGlobalTestEnvironment(new UsEnglish);

constexpr int kDpi = 300;
// PDF positions are in points of 1/72 inch. At 300 dpi one point is about 4.17 device units, so a
// word at x = 72 points lies at 300.
constexpr double kUnitsPerPoint = kDpi / 72.0;

// A word's box in device units.
struct Box {
    double left, top, right, bottom;
};
Box InDeviceUnits(const PdfWord& w)
{
    return {w.xMin * kUnitsPerPoint, w.yMin * kUnitsPerPoint, w.xMax * kUnitsPerPoint, w.yMax * kUnitsPerPoint};
}

// Within the rectangle, allowing one device unit for the reader's rounding.
bool Inside(const PdfWord& w, const CRect& r)
{
    const Box b = InDeviceUnits(w);
    return b.left >= r.left - 1 && b.right <= r.right + 1 && b.top >= r.top - 1 && b.bottom <= r.bottom + 1;
}

// Prints a report to a temporary PDF and reads the words back with their positions. A test sets up
// the patient and the report first, then calls Print, and compares the words with the bands the
// report has computed.
class PrintedPdf : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The patient goes into the model and the model into the report, so the header can reach
        // the patient's data through that chain while printing.
        ASSERT_EQ(platform::com::CreateComInstance<FakePatient>(nullptr, VELMETAPATIENTLib::IPatient::Iid,
                                                                patient.ReleaseAndGetVoidAddress()),
                  S_OK);
        model.PutMetaPatient(platform::com::ComPtr<IUnknown>(patient.Get()));
        report.Initialize(&model);
    }
    // The cast holds because SetUp creates this object as a FakePatient. Changes made through it
    // have to come before Print.
    FakePatient& Patient() { return *static_cast<FakePatient*>(patient.Get()); }

    // Prints the report to the PDF file and reads its words back.
    std::vector<PdfWord> Print()
    {
        // The clock is held at the fixed date during the job, so the printed date in the footer is
        // the same on whatever day the test runs.
        platform::sys::ScopedClock clock(today);
        ReportView view(report);
        platform::print::CPrintInfo info;
        // The job has to use the same resolution as InDeviceUnits, or the words and the report's
        // rectangles would be in different units.
        info.PrintToPdf(pdf.c_str(), kDpi);
        info.Printer().setPageSize(QPageSize(QPageSize::Letter));
        const platform::print::PrintResult result = platform::print::RunPrintJob(view, info);
        // A non-fatal check, because the fatal kind cannot be used in a function that returns a
        // value. After a failed job the words are still read, and the caller's own checks report
        // what is missing.
        EXPECT_EQ(result.outcome, platform::print::PrintOutcome::Printed) << result.message;
        return beacon::testing::PdfWords(pdf);
    }
    // The words of `page` inside `rect`.
    static std::vector<PdfWord> WordsIn(const std::vector<PdfWord>& words, int page, const CRect& rect)
    {
        // A word counts as in the band when its whole box fits, so text that crosses a band's edge
        // drops out and the text comparison fails.
        std::vector<PdfWord> in;
        std::copy_if(words.begin(), words.end(), std::back_inserter(in),
                     [&](const PdfWord& w) { return w.page == page && Inside(w, rect); });
        return in;
    }
    static std::string Text(const std::vector<PdfWord>& words)
    {
        // Joins the words with single spaces in the order the reader gave them, so line breaks and
        // wide gaps on the page look alike in the result.
        std::string text;
        for (const PdfWord& w : words) text += (text.empty() ? "" : " ") + w.text;
        return text;
    }
    static std::optional<PdfWord> Find(const std::vector<PdfWord>& words, const std::string& text)
    {
        // Matches a whole word and takes the first hit, so a search for "3" passes over
        // "3/5/2026".
        const auto it = std::find_if(words.begin(), words.end(), [&](const PdfWord& w) { return w.text == text; });
        return it == words.end() ? std::nullopt : std::optional<PdfWord>(*it);
    }

    // The comma expression runs the application setup while the members are being initialised.
    // Members are built in declaration order, so this one has to stay above those that use fonts
    // or a printer.
    const bool application = (beacon_testing::EnsureWidgetApplication(), true);
    DATE today = platform::sys::MakeDate(2026, 3, 5, 14, 30);
    beacon::testing::TempDir dir;
    // Built from the directory declared just above, so the two must keep this order.
    std::string pdf = dir.File("report.pdf");
    platform::com::ComPtr<VELMETAPATIENTLib::IPatient> patient;
    CReportCommon model;
    TestReport report;
};

TEST_F(PrintedPdf, EveryPageShowsTitleHeaderAndFooterInsideTheirBands)
{
    report.pages = 2;
    const std::vector<PdfWord> words = Print();
    ASSERT_FALSE(words.empty()) << "pdftotext (poppler-utils) read nothing from " << pdf;
    for (int page = 1; page <= 2; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        // The title and header bands overlap, so each of them can hold the other's words. These
        // checks therefore look for parts of the text, while the body below is compared exactly.
        const std::string title = Text(WordsIn(words, page, report.Title()));
        EXPECT_NE(title.find("Beacon Diabetes Management Report"), std::string::npos) << title;
        EXPECT_NE(title.find("Daily Summary"), std::string::npos) << title;
        const std::string header = Text(WordsIn(words, page, report.Header()));
        EXPECT_NE(header.find("Anna Berg"), std::string::npos) << header;
        EXPECT_NE(header.find("Date of Birth:"), std::string::npos) << header;
        EXPECT_NE(header.find("Patient ID: B-1024"), std::string::npos) << header;
        const std::string footer = Text(WordsIn(words, page, report.Footer()));
        EXPECT_NE(footer.find("Page " + std::to_string(page) + " of 2"), std::string::npos) << footer;
        const std::string body = Text(WordsIn(words, page, report.Content()));
        EXPECT_EQ(body, "Body " + std::to_string(page)) << "nothing of the bands reaches the body";
    }
}

struct HeaderCase {
    const char* what;
    const char* middle;
    const char* id;
    const char* nameLine;
};

class PatientHeader : public PrintedPdf, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(PatientHeader, LabelsShareAColumnAndTheBlockEndsAtTheRightEdge)
{
    const HeaderCase& c = GetParam();
    // The fake patient is changed before the job runs, since the header text is taken from it
    // during printing.
    Patient().middle = c.middle;
    Patient().id = c.id;
    const std::vector<PdfWord> words = WordsIn(Print(), 1, report.Header());
    const std::string text = Text(words);
    EXPECT_NE(text.find(c.nameLine), std::string::npos) << text;
    // "Date" is the first word of the label "Date of Birth:" and "Birth:" its last, so the left
    // edge of one and the right edge of the other give the label's width.
    const auto date = Find(words, "Date"), birth = Find(words, "Birth:"), born = Find(words, "4/23/1961");
    ASSERT_TRUE(date && birth && born) << text;
    // The label column: string 162's width and 1/16 inch.
    const double column = InDeviceUnits(*born).left - InDeviceUnits(*date).left;
    // Integer division gives 18 device units at 300 dpi; the tolerance of 2 below covers the lost
    // fraction and the reader's rounding.
    const int sixteenth = kDpi / 16;
    EXPECT_NEAR(column, InDeviceUnits(*birth).right - InDeviceUnits(*date).left + sixteenth, 2.0);
    const auto patientLabel = Find(words, "Patient");
    EXPECT_EQ(patientLabel.has_value(), *c.id != '\0') << "a patient without an id prints two lines";
    // With an id, both lines must use the same two columns: labels start under "Date" and values
    // under the birth date.
    if (patientLabel) {
        const auto id = Find(words, c.id);
        ASSERT_TRUE(id) << text;
        EXPECT_NEAR(InDeviceUnits(*patientLabel).left, InDeviceUnits(*date).left, 1.0);
        EXPECT_NEAR(InDeviceUnits(*id).left, InDeviceUnits(*born).left, 1.0);
    }
    // The block is placed by its widest line, whichever that is for the case, so the largest right
    // edge of the words is compared with the band.
    double right = 0;
    for (const PdfWord& w : words) right = std::max(right, InDeviceUnits(w).right);
    EXPECT_NEAR(right, report.Header().right, 2.0) << "the widest line ends at the band's right edge";
}

INSTANTIATE_TEST_SUITE_P(Cases, PatientHeader,
                         ::testing::Values(HeaderCase{"with id", "", "B-1024", "Anna Berg"},
                                           HeaderCase{"without id", "", "", "Anna Berg"},
                                           HeaderCase{"with a middle initial", "K", "B-1024", "Anna K. Berg"}),
                         [](const auto& info) { return beacon::testing::TestNameFrom(info.param.what); });

TEST_F(PrintedPdf, TheFooterOfPage2Of3CentresThePageLineBetweenDateAndName)
{
    report.pages = 3;
    const std::vector<PdfWord> all = Print();
    const std::vector<PdfWord> words = WordsIn(all, 2, report.Footer());
    const std::string text = Text(words);
    // Exact equality also shows that nothing else, such as body text, falls in the footer band.
    EXPECT_EQ(text, "Printed: 3/5/2026 Page 2 of 3 Beacon");
    const auto printed = Find(words, "Printed:"), page = Find(words, "Page"), three = Find(words, "3"),
               name = Find(words, "Beacon");
    ASSERT_TRUE(printed && page && three && name) << text;
    const CRect& band = report.Footer();
    EXPECT_NEAR(InDeviceUnits(*printed).left, band.left, 1.0);
    EXPECT_NEAR(InDeviceUnits(*name).right, band.right, 1.0);
    // The page line runs from the left of "Page" to the right of the total "3". Its middle must
    // match the middle of the band, whatever the widths of the date and the name beside it.
    const double centre = (InDeviceUnits(*page).left + InDeviceUnits(*three).right) / 2;
    EXPECT_NEAR(centre, (band.left + band.right) / 2.0, 2.0);
}

TEST_F(PrintedPdf, ARangeTitleShowsTheReportsFirstAndLastDateUnderTheName)
{
    report.rangeTitle = true;
    // The range starts on another day than the clock's date, so the two ends of the printed range
    // can be told apart.
    report.SetRange(platform::sys::MakeDate(2026, 2, 20), platform::sys::MakeDate(2026, 3, 5));
    // The title band spans the page; the patient header shares its right part.
    const std::string title = Text(WordsIn(Print(), 1, report.Title()));
    EXPECT_NE(title.find("Beacon Diabetes Management Report Daily Summary 2/20/2026 - 3/5/2026"), std::string::npos)
        << title;
}

} // namespace
