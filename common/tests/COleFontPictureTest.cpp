/*
 * Checks COleFont and CPicture against font and picture objects created through the OLE functions
 * and reached through IDispatch. Two helpers build the objects; the tests then read and set
 * properties through the wrappers, and expect a ComError where there is no object, where it is of
 * another kind or where it refuses a value. Handles travel through the picture's properties as
 * plain numbers, which HandleNumber supplies for comparison.
 */
#include "VelUtilities/COleFont.h"
#include "VelUtilities/CPicture.h"
#include "VelUtilities/COrvScheme.h"

#include "platform/com/ComError.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/oleobjects/OleFont.h"
#include "platform/oleobjects/OlePicture.h"
#include "platform/ui/GdiHandleNumbers.h"

#include <gtest/gtest.h>

namespace {

// CY counts ten-thousandths, so 100000 is a size of 10 points. The caller gets the reference that
// creation returns.
IDispatch* NewFont()
{
    const platform::com::Bstr name("Arial");
    FONTDESC desc{sizeof(FONTDESC), name.Get(), CY{100000}, FW_NORMAL, 0, FALSE, FALSE, FALSE};
    void* font = nullptr;
    EXPECT_EQ(OleCreateFontIndirect(&desc, IidOf<IFontDisp>(), &font), S_OK);
    // The void pointer holds an IFontDisp, so it must become that type again before it converts to
    // IDispatch.
    return static_cast<IFontDisp*>(font);
}

// A null bitmap makes a picture of type PICTYPE_NONE. TRUE lets the picture own the bitmap, so
// callers must not delete it.
IDispatch* NewPicture(platform::gdi::HBITMAP bitmap)
{
    PICTDESC desc{sizeof(PICTDESC), static_cast<UINT>(bitmap ? platform::ole::PICTYPE_BITMAP : platform::ole::PICTYPE_NONE),
                  bitmap, nullptr};
    void* picture = nullptr;
    EXPECT_EQ(OleCreatePictureIndirect(&desc, IidOf<IPictureDisp>(), TRUE, &picture), S_OK);
    return static_cast<IPictureDisp*>(picture);
}

TEST(COleFont, EveryPropertyGoesThroughItsDispatchId)
{
    const COleFont font(NewFont());
    EXPECT_EQ(font.GetName(), "Arial");
    EXPECT_EQ(font.GetSize().int64, 100000);
    EXPECT_EQ(font.GetWeight(), 400);
    font.SetName("Courier New");
    font.SetSize(CY{125000});
    font.SetBold(true);
    font.SetItalic(true);
    font.SetUnderline(true);
    font.SetStrikethrough(true);
    font.SetCharset(2);
    EXPECT_EQ(font.GetName(), "Courier New");
    EXPECT_EQ(font.GetSize().int64, 125000);
    EXPECT_TRUE(font.GetBold());
    // Bold and weight are two views of one setting: bold raises the weight to 700, and a weight of
    // 400 below clears bold.
    EXPECT_EQ(font.GetWeight(), 700);
    EXPECT_TRUE(font.GetItalic());
    EXPECT_TRUE(font.GetUnderline());
    EXPECT_TRUE(font.GetStrikethrough());
    EXPECT_EQ(font.GetCharset(), 2);
    font.SetWeight(400);
    EXPECT_FALSE(font.GetBold());
}

TEST(COleFont, CopiesShareTheObjectAndFailuresThrow)
{
    COleFont font(NewFont());
    const COleFont copy = font;
    // A const wrapper can still set properties, because they live in the shared object and not in
    // the wrapper.
    copy.SetItalic(true);
    EXPECT_TRUE(font.GetItalic());
    EXPECT_EQ(copy.Object(), font.Object());

    const COleFont none;
    EXPECT_THROW(none.GetName(), platform::com::ComError);
    const COleFont notAFont(NewPicture(nullptr));
    try {
        // A picture also arrives as an IDispatch, so the wrong kind shows only when the property
        // is asked for.
        notAFont.GetWeight();
        FAIL() << "no throw";
    } catch (const platform::com::ComError& e) {
        EXPECT_EQ(e.Code(), DISP_E_MEMBERNOTFOUND);
    }
}

TEST(CPicture, TypeAndSizeOfABitmapAndOfNothing)
{
    const CPicture bitmap(NewPicture(platform::gdi::CreateBitmap(96, 48, 1, 32, nullptr)));
    EXPECT_EQ(bitmap.GetType(), platform::ole::PICTYPE_BITMAP);
    EXPECT_GT(bitmap.GetWidth(), 0);
    // The sizes are not in pixels, so the test compares their ratio, 96 to 48.
    EXPECT_EQ(bitmap.GetWidth(), 2 * bitmap.GetHeight());

    const CPicture nothing(NewPicture(nullptr));
    EXPECT_EQ(nothing.GetType(), platform::ole::PICTYPE_NONE);
    EXPECT_THROW(CPicture().GetType(), platform::com::ComError);
}

TEST(CPicture, HandleAndPaletteAsTheDrawingObjectsNumbers)
{
    const platform::gdi::HBITMAP bitmap = platform::gdi::CreateBitmap(16, 16, 1, 32, nullptr);
    const CPicture picture(NewPicture(bitmap));
    EXPECT_EQ(static_cast<std::uint32_t>(picture.GetHandle()), platform::ui::HandleNumber(bitmap));
    EXPECT_EQ(picture.GetHPal(), 0);

    const platform::gdi::HPALETTE palette = COrvScheme::GetPalette();
    const auto number = static_cast<LONG>(platform::ui::HandleNumber(palette));
    picture.SetHPal(number);
    EXPECT_EQ(picture.GetHPal(), number);
    picture.SetHPal(0);
    EXPECT_EQ(picture.GetHPal(), 0);
    // A number that names no palette is refused and the picture keeps its own.
    picture.SetHPal(number);
    try {
        // The number belongs to a real object, but one of the wrong kind.
        picture.SetHPal(static_cast<LONG>(platform::ui::HandleNumber(bitmap)));
        FAIL() << "a bitmap was taken as a palette";
    } catch (const platform::com::ComError& e) {
        EXPECT_EQ(e.Code(), CTL_E_INVALIDPROPERTYVALUE);
    }
    EXPECT_EQ(picture.GetHPal(), number);
    EXPECT_EQ(CPicture(NewPicture(nullptr)).GetHandle(), 0);
}

} // namespace
