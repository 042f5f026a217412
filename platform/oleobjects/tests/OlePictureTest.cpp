/*
 * Tests the picture object: HIMETRIC sizes, drawing whole or in part, palettes, bitmap ownership,
 * icons with magenta as transparent, handles as automation numbers, and storage in a property bag.
 * Most tests use a bitmap that is red on the left and blue on the right, so a single pixel shows
 * which part was drawn. Those that depend on sizes fix the screen at 96 pixels per inch for their
 * duration.
 */
#include "platform/com/ComError.h"
#include "platform/com/DispatchDriver.h"
#include "platform/com/PropExchange.h"
#include "platform/gdi/DeviceCaps.h"
#include "platform/oleobjects/OlePicture.h"
#include "platform/ui/GdiHandleNumbers.h"
#include "testing/PixelCanvas.h"

#include <gtest/gtest.h>

using namespace platform::com;
namespace gdi = platform::gdi;
using platform::ole::PICTYPE_BITMAP;
using platform::ole::PICTYPE_ICON;
using platform::ole::PICTYPE_NONE;

namespace {

constexpr COLORREF kRed = gdi::RGB(255, 0, 0);
constexpr COLORREF kBlue = gdi::RGB(0, 0, 255);

// A bitmap of the size, left half red and right half blue.
gdi::HBITMAP TwoColourBitmap(int w, int h)
{
    // Created at 32 bits per pixel without initial data; the two fills below cover it completely.
    // For an odd width the extra column is blue, so a bitmap 1 pixel wide is all blue.
    gdi::HBITMAP bitmap = gdi::CreateBitmap(w, h, 1, 32, nullptr);
    gdi::CDC dc;
    dc.CreateCompatibleDC(nullptr);
    gdi::HBITMAP held = dc.SelectObject(bitmap);
    dc.FillSolidRect(gdi::CRect(0, 0, w / 2, h), kRed);
    dc.FillSolidRect(gdi::CRect(w / 2, 0, w, h), kBlue);
    // Takes the bitmap out of the DC before the DC is destroyed, so the caller can use it
    // elsewhere.
    dc.SelectObject(held);
    return bitmap;
}

// A null bitmap makes an empty picture of type PICTYPE_NONE. By default the picture takes over the
// bitmap, so callers need not delete it.
ComPtr<IPicture> MakePicture(gdi::HBITMAP bitmap, BOOL own = TRUE)
{
    PICTDESC desc{sizeof(PICTDESC), static_cast<UINT>(bitmap ? PICTYPE_BITMAP : PICTYPE_NONE), bitmap, nullptr};
    ComPtr<IPicture> picture;
    CheckHr(OleCreatePictureIndirect(&desc, IPicture::Iid, own, picture.ReleaseAndGetVoidAddress()));
    return picture;
}

// Sets the global screen resolution for one scope. The destructor resets it even when an ASSERT
// leaves the test early, so later tests are not affected.
struct Screen96 {
    Screen96()
    {
        gdi::DeviceCaps caps;
        caps.logPixelsX = caps.logPixelsY = 96;
        gdi::SetScreenDeviceCaps(caps);
    }
    ~Screen96() { gdi::SetScreenDeviceCaps(std::nullopt); }
};

TEST(OlePicture, SizesAreInHimetric)
{
    Screen96 screen;
    struct Case {
        int w, h;
        // Pixels times 2540 / 96, rounded: 32 gives 846.67 and so 847, 16 gives 423.33 and so 423,
        // and 96 pixels are exactly one inch.
        LONG width, height;
    } cases[] = {{32, 16, 847, 423}, {96, 96, 2540, 2540}, {1, 1, 26, 26}};
    for (const Case& c : cases) {
        ComPtr<IPicture> picture = MakePicture(TwoColourBitmap(c.w, c.h));
        LONG width = 0, height = 0;
        picture->get_Width(&width);
        picture->get_Height(&height);
        EXPECT_EQ(width, c.width) << c.w;
        EXPECT_EQ(height, c.height) << c.h;
        DispatchDriver disp(picture.Get());
        EXPECT_EQ(disp.Get("Width").lVal, c.width);
        EXPECT_EQ(disp.Get(DISPID_PICT_HEIGHT).lVal, c.height);
        EXPECT_EQ(disp.Get("type").iVal, PICTYPE_BITMAP);
    }
    ComPtr<IPicture> none = MakePicture(nullptr);
    // Start values that no correct answer matches, so the checks below prove that the calls wrote
    // their results.
    SHORT type = -5;
    LONG width = -5;
    none->get_Type(&type);
    none->get_Width(&width);
    EXPECT_EQ(type, PICTYPE_NONE);
    EXPECT_EQ(width, 0);
}

TEST(OlePicture, RendersTheWholeOrAPartStretched)
{
    Screen96 screen;
    ComPtr<IPicture> picture = MakePicture(TwoColourBitmap(32, 16));
    LONG w = 0, h = 0;
    picture->get_Width(&w);
    picture->get_Height(&h);
    {
        Canvas canvas(64, 32);
        // The source starts at the top edge, y = h, and runs down with height -h, which covers the
        // whole picture. Drawn at twice its size, its red half ends at x = 32.
        ASSERT_EQ(picture->Render(&canvas.dc, 0, 0, 64, 32, 0, h, w, -h, nullptr), S_OK);
        EXPECT_EQ(canvas.At(5, 5), kRed);
        EXPECT_EQ(canvas.At(60, 30), kBlue);
    }
    {
        // The right half only, into a 10 x 10 square.
        Canvas canvas(20, 20);
        // w / 2 is 423, which converts to pixel 16, where the blue half starts. Both corners of
        // the target must be blue; a start too far left would show red at the first one.
        ASSERT_EQ(picture->Render(&canvas.dc, 5, 5, 10, 10, w / 2, h, w / 2, -h, nullptr), S_OK);
        EXPECT_EQ(canvas.At(6, 6), kBlue);
        EXPECT_EQ(canvas.At(14, 14), kBlue);
        // Outside the target square, so the canvas must still have its white ground.
        EXPECT_EQ(canvas.At(2, 2), gdi::RGB(255, 255, 255));
    }
    // A missing device context is an error, unlike an empty picture, which draws nothing and
    // succeeds.
    EXPECT_EQ(picture->Render(nullptr, 0, 0, 1, 1, 0, h, w, -h, nullptr), E_INVALIDARG);
}

TEST(OlePicture, PaletteAndOwnership)
{
    ComPtr<IPicture> picture = MakePicture(TwoColourBitmap(4, 4));
    gdi::LOGPALETTE lp;
    lp.palPalEntry.resize(2);
    gdi::CPalette palette;
    palette.CreatePalette(lp);
    EXPECT_EQ(picture->set_hPal(palette), S_OK);
    gdi::HPALETTE held = nullptr;
    picture->get_hPal(&held);
    EXPECT_EQ(held, static_cast<gdi::HPALETTE>(palette));

    // A bitmap lent to a picture outlives it.
    gdi::CBitmap lent;
    lent.Attach(TwoColourBitmap(4, 4));
    // Assigning null to the temporary releases its only reference, so the picture is destroyed
    // here, before the lent bitmap is checked.
    MakePicture(lent, FALSE) = nullptr;
    gdi::BITMAP info;
    EXPECT_TRUE(lent.GetBitmap(&info));

    // Type 1 is a bitmap, but no handle is given, so creation has to fail.
    PICTDESC bad{sizeof(PICTDESC), 1, nullptr, nullptr};
    ComPtr<IPicture> none;
    EXPECT_EQ(OleCreatePictureIndirect(&bad, IPicture::Iid, TRUE, none.ReleaseAndGetVoidAddress()), E_INVALIDARG);
}

TEST(OlePicture, AnIconIsSizedDrawnWithoutItsMagentaAndKeptInABag)
{
    Screen96 screen;
    // The source has no alpha channel: a single magenta pixel in a blue field stands for the
    // transparent part.
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(qRgb(0, 0, 255));
    image.setPixel(0, 0, qRgb(255, 0, 255));
    PICTDESC desc{sizeof(PICTDESC), UINT(PICTYPE_ICON), gdi::CreateBitmapFromImage(image), nullptr};
    ComPtr<IPicture> icon;
    ASSERT_EQ(OleCreatePictureIndirect(&desc, IPicture::Iid, TRUE, icon.ReleaseAndGetVoidAddress()), S_OK);
    DispatchDriver disp(icon.Get());
    EXPECT_EQ(disp.Get(DISPID_PICT_TYPE).iVal, PICTYPE_ICON);
    EXPECT_EQ(disp.Get("Width").lVal, 847);

    Canvas canvas(40, 40);
    // Drawn at its own size, so canvas and icon pixels match one to one. The magenta corner must
    // let the white ground through, while the middle is blue.
    ASSERT_EQ(icon->Render(&canvas.dc, 0, 0, 32, 32, 0, 847, 847, -847, nullptr), S_OK);
    EXPECT_EQ(canvas.At(0, 0), gdi::RGB(255, 255, 255));
    EXPECT_EQ(canvas.At(16, 16), kBlue);

    ComPtr<IPersistBag> persist;
    ASSERT_EQ(icon->QueryInterface(IPersistBag::Iid, persist.ReleaseAndGetVoidAddress()), S_OK);
    PropertyBag bag;
    ASSERT_EQ(persist->SaveToBag(bag), S_OK);
    // Starts as an empty picture, so the icon type found at the end must come from the bag.
    ComPtr<IPicture> loaded = MakePicture(nullptr);
    ComPtr<IPersistBag> loadedPersist;
    ASSERT_EQ(loaded->QueryInterface(IPersistBag::Iid, loadedPersist.ReleaseAndGetVoidAddress()), S_OK);
    ASSERT_EQ(loadedPersist->LoadFromBag(bag), S_OK);
    SHORT type = 0;
    loaded->get_Type(&type);
    EXPECT_EQ(type, PICTYPE_ICON);
}

TEST(OlePicture, HandleAndPaletteByDispidAsNumbers)
{
    gdi::HBITMAP bitmap = TwoColourBitmap(4, 4);
    ComPtr<IPicture> picture = MakePicture(bitmap);
    ComPtr<IDispatch> disp;
    ASSERT_EQ(picture->QueryInterface(IPictureDisp::Iid, disp.ReleaseAndGetVoidAddress()), S_OK);
    DispatchDriver driver(disp);
    // The number read through automation must lead back to the very same bitmap handle.
    EXPECT_EQ(platform::ui::BitmapFromNumber(std::uint32_t(driver.Get(DISPID_PICT_HANDLE).lVal)), bitmap);
    // Zero stands for no palette.
    EXPECT_EQ(driver.Get("hPal").lVal, 0);

    gdi::LOGPALETTE lp;
    lp.palPalEntry.resize(2);
    gdi::CPalette palette;
    palette.CreatePalette(lp);
    const LONG number = LONG(platform::ui::HandleNumber(static_cast<gdi::HPALETTE>(palette)));
    driver.Put(DISPID_PICT_HPAL, Variant(number));
    gdi::HPALETTE held = nullptr;
    picture->get_hPal(&held);
    EXPECT_EQ(held, static_cast<gdi::HPALETTE>(palette));
    EXPECT_EQ(driver.Get("hPal").lVal, number);

    // A number naming no palette (here the bitmap's) is refused and changes nothing.
    try {
        driver.Put(DISPID_PICT_HPAL, Variant(driver.Get(DISPID_PICT_HANDLE).lVal));
        ADD_FAILURE() << "a bitmap was taken as a palette";
    } catch (const ComError& e) {
        EXPECT_EQ(e.Code(), CTL_E_INVALIDPROPERTYVALUE);
    }
    // The refused number must leave the earlier palette in place.
    EXPECT_EQ(driver.Get("hPal").lVal, number);
    // Zero is accepted and removes the palette, though it names none.
    driver.Put("hPal", Variant(LONG(0)));
    picture->get_hPal(&held);
    EXPECT_EQ(held, nullptr);

    ComPtr<IDispatch> empty;
    // The temporary picture lasts until the end of this statement; after that the queried
    // interface alone keeps the object alive.
    ASSERT_EQ(MakePicture(nullptr)->QueryInterface(IPictureDisp::Iid, empty.ReleaseAndGetVoidAddress()), S_OK);
    EXPECT_EQ(DispatchDriver(empty).Get(DISPID_PICT_HANDLE).lVal, 0);
}

TEST(OlePicture, KeepsItselfInABag)
{
    Screen96 screen;
    ComPtr<IPicture> picture = MakePicture(TwoColourBitmap(32, 16));
    PropertyBag bag;
    ASSERT_TRUE(PropExchange::Saving(bag).ExchangeObject("Picture", picture.Get()));
    PropertyBag reloaded;
    // Reads the saved form back into a second bag, so the image has to survive as stored data.
    ASSERT_EQ(reloaded.Load(bag.Save()), S_OK);
    ComPtr<IPicture> copy = MakePicture(nullptr);
    ASSERT_TRUE(PropExchange::Loading(reloaded).ExchangeObject("Picture", copy.Get()));
    LONG width = 0;
    copy->get_Width(&width);
    // The copy began empty with a width of 0, so 847 shows that the 32 pixel wide bitmap was
    // restored.
    EXPECT_EQ(width, 847);
    Canvas canvas(32, 16);
    LONG h = 0;
    copy->get_Height(&h);
    // Uses the copy's own size for the source rectangle, drawn one to one, so the colours on both
    // sides show that the pixels kept their places.
    ASSERT_EQ(copy->Render(&canvas.dc, 0, 0, 32, 16, 0, h, width, -h, nullptr), S_OK);
    EXPECT_EQ(canvas.At(3, 3), kRed);
    EXPECT_EQ(canvas.At(30, 3), kBlue);
}

} // namespace
