// The legend elements control hosted as the legend page hosts it: which
// rows a request gives and in what order, the size the rows need on screens
// of two resolutions, and where a row's picture and caption are painted.
#include "GraphFixture.h"

#include "reports/graph/src/CoLegendElements.h"

#include "VelReport/CSeriesAll.h"
#include "VelReport/CSeriesTrend.h"

#include "platform/com/Bstr.h"
#include "platform/gdi/DeviceCaps.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/oleobjects/OlePicture.h"
#include "testing/ImageInk.h"

#include <QImage>
#include <QRect>

#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <vector>

using namespace graph_testing;
using namespace VELGRAPHREPORTSLib;
using namespace VELGRIDREPORTSLib;
namespace com = platform::com;
namespace gdi = platform::gdi;

namespace {

// A picture of a fixed size in HIMETRIC that draws nothing.
class FixedPicture : public com::ComObjectRoot, public IPicture {
public:
    static const com::InterfaceEntry* InterfaceMap() { return com::InterfaceMapOf<FixedPicture, IPicture>(); }
    HRESULT get_Handle(gdi::HBITMAP* bitmap) override { return *bitmap = nullptr, S_OK; }
    HRESULT get_hPal(gdi::HPALETTE* palette) override { return *palette = nullptr, S_OK; }
    HRESULT get_Type(SHORT* type) override { return *type = platform::ole::PICTYPE_BITMAP, S_OK; }
    HRESULT get_Width(OLE_XSIZE_HIMETRIC* width) override { return *width = himetricWidth, S_OK; }
    HRESULT get_Height(OLE_YSIZE_HIMETRIC* height) override { return *height = himetricHeight, S_OK; }
    HRESULT Render(gdi::HDC, LONG, LONG, LONG, LONG, OLE_XSIZE_HIMETRIC, OLE_YSIZE_HIMETRIC, OLE_XSIZE_HIMETRIC,
                   OLE_YSIZE_HIMETRIC, const gdi::RECT*) override
    {
        return S_OK;
    }
    HRESULT set_hPal(gdi::HPALETTE) override { return S_OK; }

    LONG himetricWidth = 0;
    LONG himetricHeight = 0;
};

ComPtr<IPicture> Fixed(LONG width, LONG height)
{
    com::ComObject<FixedPicture>* raw = nullptr;
    EXPECT_EQ(com::ComObject<FixedPicture>::Create(&raw), S_OK);
    raw->himetricWidth = width;
    raw->himetricHeight = height;
    ComPtr<IPicture> picture;
    picture.Attach(raw);
    return picture;
}

// A bitmap picture of `size` pixels in one colour.
ComPtr<IPicture> Solid(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    PICTDESC desc{sizeof(PICTDESC), UINT(platform::ole::PICTYPE_BITMAP),
                                 gdi::CreateBitmapFromImage(image), nullptr};
    ComPtr<IPicture> picture;
    EXPECT_EQ(OleCreatePictureIndirect(&desc, IPicture::Iid, TRUE, picture.ReleaseAndGetVoidAddress()), S_OK);
    return picture;
}

// The records of a request; the custom ones hold their picture and caption.
class Request {
public:
    Request& Bit(long bit)
    {
        records_.push_back({static_cast<_E_LEGEND_OBJECT>(bit), nullptr, nullptr});
        return *this;
    }
    // The control reads only the picture's IUnknown (to ask it for IPicture).
    Request& Custom(ComPtr<IPicture> picture, const char* caption)
    {
        pictures_.push_back(picture);
        captions_.push_back(caption ? std::make_unique<com::Bstr>(caption) : nullptr);
        records_.push_back(
            {LO_CUSTOM, captions_.back() ? captions_.back()->Get() : nullptr, reinterpret_cast<IDispatch*>(picture.Get())});
        return *this;
    }
    _S_LEGEND_OBJECT* Records() { return records_.data(); }
    long Count() const { return static_cast<long>(records_.size()); }

private:
    std::vector<_S_LEGEND_OBJECT> records_;
    std::vector<std::unique_ptr<com::Bstr>> captions_;
    std::vector<ComPtr<IPicture>> pictures_;
};

class LegendElements : public GraphFixture {
protected:
    void SetUp() override
    {
        GraphFixture::SetUp();
        site = &Host(CLSID_CoLegendElements);
        site->resize(300, 200);
        elements = As<ILegendElements>(*site);
        ASSERT_TRUE(elements);
    }
    void TearDown() override { gdi::SetScreenDeviceCaps(std::nullopt); }

    const CoLegendElements& Control() const { return *static_cast<const CoLegendElements*>(elements.Get()); }
    std::vector<long> Bits() const
    {
        std::vector<long> bits;
        for (const CLegendEntry& entry : Control().Entries()) bits.push_back(entry.Bit());
        return bits;
    }

    platform::ui::ControlSite* site = nullptr;
    ComPtr<ILegendElements> elements;
};

TEST_F(LegendElements, RowsComeInAscendingBitOrderWhateverTheRequestsOrder)
{
    Request request;
    request.Bit(LO_MIDNIGHT_MARKER).Bit(LO_BG_MEAS_PLOT).Bit(LO_TARGET_BG_RANGE);
    ASSERT_EQ(elements->SetEntryArray(request.Records(), request.Count()), S_OK);
    EXPECT_EQ(Bits(), (std::vector<long>{LO_TARGET_BG_RANGE, LO_BG_MEAS_PLOT, LO_MIDNIGHT_MARKER}));
    EXPECT_EQ(Control().Entries()[0].Caption(), "Target range");
    EXPECT_EQ(Control().Entries()[2].Caption(), "Midnight");
}

TEST_F(LegendElements, TheThreeKindsOfReadingPlotShareTheirCaptionButNotTheirPicture)
{
    Request request;
    request.Bit(LO_BG_MEAS_PLOT).Bit(LO_BG_MEAS_PLOT_NO_LINE).Bit(LO_BG_MEAS_PLOT_LINE);
    ASSERT_EQ(elements->SetEntryArray(request.Records(), request.Count()), S_OK);
    ASSERT_EQ(Bits(), (std::vector<long>{LO_BG_MEAS_PLOT, LO_BG_MEAS_PLOT_NO_LINE, LO_BG_MEAS_PLOT_LINE}));
    std::vector<QImage> pictures;
    for (const CLegendEntry& entry : Control().Entries()) {
        EXPECT_EQ(entry.Caption(), "Blood glucose readings");
        gdi::HBITMAP bitmap = nullptr;
        ASSERT_EQ(entry.Picture()->get_Handle(&bitmap), S_OK);
        pictures.push_back(gdi::ImageFromBitmap(bitmap));
        EXPECT_FALSE(pictures.back().isNull());
    }
    EXPECT_NE(pictures[0], pictures[1]);
    EXPECT_NE(pictures[0], pictures[2]);
    EXPECT_NE(pictures[1], pictures[2]);
}

// Each readings picture is drawn in the colours of the series that sets its
// bit: the inks on the legend's background are that series' colour and its
// border colour (a white line outlined in black, white markers framed in
// black), nothing else.
TEST_F(LegendElements, TheReadingsPicturesShowTheirSeriesColours)
{
    const std::vector<CSeries::S_SERIES_DATA_POINT> points(1);
    const CSeriesTrend withMarkers(points, 1, true, LO_BG_MEAS_PLOT);
    const CSeriesTrend lineOnly(points, 1, false, LO_BG_MEAS_PLOT_LINE);
    const CSeriesAll markersOnly(points, 1);
    for (const CSeries* series : std::initializer_list<const CSeries*>{&withMarkers, &lineOnly, &markersOnly}) {
        const long bit = series->GetSeriesType();
        SCOPED_TRACE(bit);
        Request request;
        request.Bit(bit);
        ASSERT_EQ(elements->SetEntryArray(request.Records(), request.Count()), S_OK);
        ASSERT_EQ(Bits(), std::vector<long>{bit});
        gdi::HBITMAP bitmap = nullptr;
        ASSERT_EQ(Control().Entries()[0].Picture()->get_Handle(&bitmap), S_OK);
        const QImage picture = gdi::ImageFromBitmap(bitmap).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(picture.isNull());
        const QRgb back = picture.pixel(0, 0);
        std::set<COLORREF> inks;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (const QRgb p = picture.pixel(x, y); (p & 0xFFFFFF) != (back & 0xFFFFFF))
                    inks.insert(gdi::RGB(qRed(p), qGreen(p), qBlue(p)));
        const auto plain = [](COLORREF c) { return gdi::RGB(gdi::GetRValue(c), gdi::GetGValue(c), gdi::GetBValue(c)); };
        EXPECT_EQ(inks, (std::set<COLORREF>{plain(series->GetColor()), plain(series->GetBorderColor())}));
    }
}

// The constant lines' pictures are drawn as the charts draw the lines: the
// hypo limit solid (its line through the picture's middle unbroken), the
// midnights dotted (their line broken by gaps).
TEST_F(LegendElements, TheLinePicturesShowTheLinesStyle)
{
    struct Case {
        long bit;
        bool horizontal;
        bool dotted;
    } const cases[] = {{LO_HYPO_LIMIT, true, false}, {LO_MIDNIGHT_MARKER, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bit);
        Request request;
        request.Bit(c.bit);
        ASSERT_EQ(elements->SetEntryArray(request.Records(), request.Count()), S_OK);
        ASSERT_EQ(Bits(), std::vector<long>{c.bit});
        gdi::HBITMAP bitmap = nullptr;
        ASSERT_EQ(Control().Entries()[0].Picture()->get_Handle(&bitmap), S_OK);
        const QImage picture = gdi::ImageFromBitmap(bitmap).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(picture.isNull());
        const QRgb back = picture.pixel(0, 0);
        const int length = c.horizontal ? picture.width() : picture.height();
        bool inked = false, gap = false;
        for (int i = 0; i < length; ++i) {
            const QRgb p = c.horizontal ? picture.pixel(i, picture.height() / 2) : picture.pixel(picture.width() / 2, i);
            ((p & 0xFFFFFF) != (back & 0xFFFFFF) ? inked : gap) = true;
        }
        EXPECT_TRUE(inked);
        EXPECT_EQ(gap, c.dotted);
    }
}

// The range bars are drawn as filled bars: their picture's ink is one solid
// rectangle.
TEST_F(LegendElements, TheRangeBarPictureIsAFilledBar)
{
    Request request;
    request.Bit(LO_RANGE_BAR);
    ASSERT_EQ(elements->SetEntryArray(request.Records(), request.Count()), S_OK);
    ASSERT_EQ(Bits(), std::vector<long>{LO_RANGE_BAR});
    gdi::HBITMAP bitmap = nullptr;
    ASSERT_EQ(Control().Entries()[0].Picture()->get_Handle(&bitmap), S_OK);
    const QImage picture = gdi::ImageFromBitmap(bitmap).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(picture.isNull());
    const QRgb back = picture.pixel(0, 0);
    const auto inked = [&](int x, int y) { return (picture.pixel(x, y) & 0xFFFFFF) != (back & 0xFFFFFF); };
    QRect ink;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (inked(x, y)) ink |= QRect(x, y, 1, 1);
    ASSERT_FALSE(ink.isEmpty());
    for (int y = ink.top(); y <= ink.bottom(); ++y)
        for (int x = ink.left(); x <= ink.right(); ++x) EXPECT_TRUE(inked(x, y)) << x << ", " << y;
}

TEST_F(LegendElements, ARequestOfUnknownBitsOnlyGivesAnEmptyLegendOfNoSize)
{
    Request first;
    first.Bit(LO_HYPO_LIMIT);
    ASSERT_EQ(elements->SetEntryArray(first.Records(), first.Count()), S_OK);
    ASSERT_EQ(Bits().size(), 1u);

    // None, two bits at once, the end marker, beyond it; a custom one without a picture.
    Request unknown;
    unknown.Bit(LO_NONE).Bit(LO_TARGET_BG_RANGE | LO_HYPO_LIMIT).Bit(LO_LAST_ELEMENT).Bit(4096).Custom(nullptr, "x");
    ASSERT_EQ(elements->SetEntryArray(unknown.Records(), unknown.Count()), S_OK);
    EXPECT_TRUE(Bits().empty());
    int width = -1, height = -1;
    ASSERT_EQ(elements->CalculateSize(&width, &height), S_OK);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
}

TEST_F(LegendElements, ACustomElementShowsThePictureAndCaptionItCameWith)
{
    ComPtr<IPicture> picture = Fixed(1270, 635);
    Request request;
    request.Custom(picture, "Ketones").Bit(LO_HYPO_LIMIT).Custom(picture, nullptr);
    ASSERT_EQ(elements->SetEntryArray(request.Records(), request.Count()), S_OK);
    ASSERT_EQ(Bits(), (std::vector<long>{LO_HYPO_LIMIT, LO_CUSTOM, LO_CUSTOM}));
    const CLegendEntry& custom = Control().Entries()[1];
    EXPECT_EQ(custom.Picture(), picture.Get());
    EXPECT_EQ(custom.Caption(), "Ketones");
    EXPECT_FALSE(Control().Entries()[2].HasCaption());
}

struct SizeCase {
    int dpi;
    int pictureWidth, pictureHeight; // 1270 x 635 HIMETRIC (half an inch by a quarter) in pixels
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.dpi << " dpi"; }

class LegendSize : public LegendElements, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(LegendSize, PicturesAreMeasuredInTheScreensPixelsWithGapsOfTenAndFive)
{
    const SizeCase& c = GetParam();
    gdi::DeviceCaps caps;
    caps.logPixelsX = caps.logPixelsY = c.dpi;
    gdi::SetScreenDeviceCaps(caps);
    ComPtr<IPicture> picture = Fixed(1270, 635);
    int width = 0, height = 0;

    Request one;
    one.Custom(picture, nullptr);
    ASSERT_EQ(elements->SetEntryArray(one.Records(), one.Count()), S_OK);
    ASSERT_EQ(elements->CalculateSize(&width, &height), S_OK);
    EXPECT_EQ(width, c.pictureWidth + 10);
    EXPECT_EQ(height, c.pictureHeight);

    Request two;
    two.Custom(picture, nullptr).Custom(picture, nullptr);
    ASSERT_EQ(elements->SetEntryArray(two.Records(), two.Count()), S_OK);
    ASSERT_EQ(elements->CalculateSize(&width, &height), S_OK);
    EXPECT_EQ(width, c.pictureWidth + 10);
    EXPECT_EQ(height, 2 * c.pictureHeight + 5);

    // The widest caption counts, in the container's font, beside the widest picture.
    Request captioned;
    captioned.Custom(picture, "Wide caption of the legend").Custom(Fixed(2540, 635), "i");
    ASSERT_EQ(elements->SetEntryArray(captioned.Records(), captioned.Count()), S_OK);
    ASSERT_EQ(elements->CalculateSize(&width, &height), S_OK);
    EXPECT_GT(width, 2 * c.pictureWidth + 10 + 60);
}

INSTANTIATE_TEST_SUITE_P(Screens, LegendSize, ::testing::Values(SizeCase{96, 48, 24}, SizeCase{120, 60, 30}));

TEST_F(LegendElements, ARowIsItsPictureAtTheLeftWithTheCaptionCentredBesideIt)
{
    Request request;
    request.Custom(Solid({20, 30}, Qt::red), "Ketones").Custom(Solid({16, 10}, Qt::blue), "Insulin");
    ASSERT_EQ(elements->SetEntryArray(request.Records(), request.Count()), S_OK);
    QApplication::processEvents();
    const QImage image = site->ControlWidget()->grab().toImage();
    const QRgb back = image.pixel(299, 199);

    // The first row: the red picture from the top left corner, its caption
    // 10 pixels to its right, centred on the picture's height.
    EXPECT_EQ(beacon_testing::InkBox(image, QRect(0, 0, 20, 30), qRgb(255, 0, 0)), QRect());
    EXPECT_NE(image.pixel(20, 15), qRgb(255, 0, 0));
    EXPECT_EQ(beacon_testing::InkBox(image, QRect(20, 0, 10, 30), back), QRect());
    const QRect caption = beacon_testing::InkBox(image, QRect(30, 0, 270, 30), back);
    ASSERT_FALSE(caption.isEmpty());
    EXPECT_LE(caption.left(), 32);
    EXPECT_NEAR(caption.center().y(), 15, 2);

    // Five pixels lower, the second row.
    EXPECT_EQ(beacon_testing::InkBox(image, QRect(0, 30, 300, 5), back), QRect());
    EXPECT_EQ(beacon_testing::InkBox(image, QRect(0, 35, 16, 10), qRgb(0, 0, 255)), QRect());
    const QRect second = beacon_testing::InkBox(image, QRect(26, 35, 274, 10), back);
    ASSERT_FALSE(second.isEmpty());
    EXPECT_NEAR(second.center().y(), 40, 2);
    EXPECT_EQ(beacon_testing::InkBox(image, QRect(0, 45, 300, 155), back), QRect());
}

} // namespace
