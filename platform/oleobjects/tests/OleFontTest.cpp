/*
 * Tests the font object through its public interfaces: property values by IFont and by DISPID,
 * cloning, change notices, the drawing font's height and face name, and a round trip through a
 * property bag. MakeFont builds the fonts, and CoNotices records the notices they send.
 */
#include "platform/com/DispatchDriver.h"
#include "platform/com/EventSinkMap.h"
#include "platform/com/PropExchange.h"
#include "platform/gdi/DeviceCaps.h"
#include "platform/oleobjects/OleFont.h"

#include <gtest/gtest.h>

using namespace platform::com;
namespace gdi = platform::gdi;

namespace {

// The size is in ten-thousandths of a point, so 105000 asks for 10.5 pt. Charset is 0, and
// underline and strikethrough are off.
ComPtr<IFont> MakeFont(const char16_t* name, LONGLONG size, SHORT weight = FW_NORMAL, BOOL italic = FALSE)
{
    FONTDESC desc{sizeof(FONTDESC), name, CY{size}, weight, 0, italic, FALSE, FALSE};
    ComPtr<IFont> font;
    CheckHr(OleCreateFontIndirect(&desc, IFont::Iid, font.ReleaseAndGetVoidAddress()));
    return font;
}

// Counts the property changes a font reports.
class CoNotices : public ComObjectRoot, public IPropertyNotifySink {
public:
    static const InterfaceEntry* InterfaceMap() { return InterfaceMapOf<CoNotices, IPropertyNotifySink>(); }
    HRESULT OnChanged(DISPID id) override
    {
        changed.push_back(id);
        return S_OK;
    }
    HRESULT OnRequestEdit(DISPID) override { return S_OK; }
    // Ids in order of arrival, so a test can check the sequence as well as the number of notices.
    std::vector<DISPID> changed;
};

TEST(OleFont, PropertiesReadBackByInterfaceAndByDispid)
{
    ComPtr<IFont> font = MakeFont(u"Arial", 105000, FW_BOLD, TRUE);
    CY size{};
    ASSERT_EQ(font->get_Size(&size), S_OK);
    EXPECT_EQ(size.int64, 105000); // 10.5 pt
    DispatchDriver disp(font.Get());
    struct Case {
        const char* name;
        DISPID id;
        // The value converted to text. Automation's true is -1, hence "-1" for Bold and Italic,
        // and the CY 105000 reads as "10.5".
        const char* text;
    } cases[] = {
        {"Name", DISPID_FONT_NAME, "Arial"}, {"Size", DISPID_FONT_SIZE, "10.5"}, {"Bold", DISPID_FONT_BOLD, "-1"},
        {"Italic", DISPID_FONT_ITALIC, "-1"}, {"Underline", DISPID_FONT_UNDER, "0"},
        {"Weight", DISPID_FONT_WEIGHT, "700"}, {"Charset", DISPID_FONT_CHARSET, "0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(disp.IdOf(c.name), c.id);
        std::string text;
        disp.Get(c.id).ToUtf8(text);
        EXPECT_EQ(text, c.text) << c.name;
    }
    // Finds the property despite the lower-case name and converts the text "12" to the CY 120000.
    disp.Put("size", Variant("12"));
    ASSERT_EQ(font->get_Size(&size), S_OK);
    EXPECT_EQ(size.int64, 120000);
    // Clearing Bold puts the weight back to FW_NORMAL, since the two share one stored value.
    disp.Put(DISPID_FONT_BOLD, Variant(false));
    SHORT weight = 0;
    font->get_Weight(&weight);
    EXPECT_EQ(weight, FW_NORMAL);
    // The setter's exception has to arrive here as a result code.
    EXPECT_EQ(font->put_Weight(1200), CTL_E_INVALIDPROPERTYVALUE);
    EXPECT_EQ(font->put_Size(CY{-1}), CTL_E_INVALIDPROPERTYVALUE);
}

TEST(OleFont, AChangedCloneLeavesTheOriginal)
{
    ComPtr<IFont> font = MakeFont(u"Arial", 105000);
    ComPtr<IFont> copy;
    ASSERT_EQ(font->Clone(copy.ReleaseAndGetAddressOf()), S_OK);
    // Equal before the edits, so the S_FALSE at the end comes from the changes to the copy.
    EXPECT_EQ(font->IsEqual(copy.Get()), S_OK);
    ASSERT_EQ(copy->put_Size(CY{200000}), S_OK);
    ASSERT_EQ(copy->put_Name(Bstr("Courier New").Get()), S_OK);
    CY size{};
    font->get_Size(&size);
    EXPECT_EQ(size.int64, 105000);
    Bstr name;
    font->get_Name(name.GetAddress());
    EXPECT_EQ(name.ToUtf8(), "Arial");
    EXPECT_EQ(font->IsEqual(copy.Get()), S_FALSE);
}

TEST(OleFont, ChangesAreReportedOncePerRealChange)
{
    ComPtr<IFont> font = MakeFont(u"Arial", 80000);
    ComObject<CoNotices>* notices = nullptr;
    ASSERT_EQ(ComObject<CoNotices>::Create(&notices), S_OK);
    ComPtr<IPropertyNotifySink> sink(notices);
    // The ComPtr holds its own reference, so the creating one is given back. The plain pointer
    // stays usable as long as sink lives.
    notices->Release();
    DWORD cookie = 0;
    ASSERT_EQ(AdviseSink(font.Get(), sink.Get(), IPropertyNotifySink::Iid, &cookie), S_OK);
    font->put_Size(CY{100000});
    font->put_Size(CY{100000}); // no change, no notice
    // Moves the weight from 400 to 700 and is therefore expected as DISPID_FONT_WEIGHT.
    font->put_Bold(TRUE);
    font->put_Italic(TRUE);
    // The font already has this name, so no fourth notice is expected.
    font->put_Name(Bstr("Arial").Get());
    EXPECT_EQ(notices->changed, (std::vector<DISPID>{DISPID_FONT_SIZE, DISPID_FONT_WEIGHT, DISPID_FONT_ITALIC}));
    UnadviseSink(font.Get(), IPropertyNotifySink::Iid, cookie);
}

TEST(OleFont, TheDrawingFontFollowsSizeAndRatio)
{
    gdi::DeviceCaps screen;
    screen.logPixelsY = 96;
    // Fixes the resolution so that the expected heights do not depend on the machine. The setting
    // is global and is reset at the end of the test.
    gdi::SetScreenDeviceCaps(screen);
    ComPtr<IFont> font = MakeFont(u"Arial", 120000, FW_BOLD, TRUE);
    // The order counts: the row without a ratio must come first, because SetRatio refuses zeros
    // and so cannot restore the screen's resolution. In the last row a point is 1440 / 72 = 20
    // units, so 12 pt gives 240.
    struct Case {
        LONG logical, himetric;
        std::int32_t height;
    } cases[] = {
        {0, 0, -16},       // 12 pt at 96 dpi
        {96, 2540, -16},   // the same ratio given
        {1440, 2540, -240}, // twips
    };
    for (const Case& c : cases) {
        if (c.himetric) {
            ASSERT_EQ(font->SetRatio(c.logical, c.himetric), S_OK);
        }
        gdi::HFONT handle = nullptr;
        // Asked for again in each round, because SetRatio discards the font behind the earlier
        // handle.
        ASSERT_EQ(font->get_hFont(&handle), S_OK);
        gdi::LOGFONT lf;
        ASSERT_TRUE(gdi::GetObject(handle, lf));
        EXPECT_EQ(lf.lfHeight, c.height) << c.logical;
        EXPECT_EQ(lf.lfWeight, FW_BOLD);
        EXPECT_EQ(lf.lfItalic, 1);
        EXPECT_STREQ(lf.lfFaceName, "Arial");
    }
    EXPECT_EQ(font->SetRatio(0, 2540), E_INVALIDARG);

    // A long name is cut to the 31 bytes the drawing font keeps, between characters.
    ASSERT_EQ(font->put_Name(Bstr("Schriftart für Überschriftenäöü").Get()), S_OK);
    gdi::HFONT handle = nullptr;
    ASSERT_EQ(font->get_hFont(&handle), S_OK);
    gdi::LOGFONT lf;
    ASSERT_TRUE(gdi::GetObject(handle, lf));
    EXPECT_STREQ(lf.lfFaceName, "Schriftart für Überschriften"); // 30 bytes: "ä" would make 32
    gdi::SetScreenDeviceCaps(std::nullopt);
}

TEST(OleFont, KeepsItselfInABag)
{
    ComPtr<IFont> font = MakeFont(u"Tahoma", 105000, FW_BOLD, TRUE);
    PropertyBag bag;
    ASSERT_TRUE(PropExchange::Saving(bag).ExchangeObject("Font", font.Get()));
    PropertyBag reloaded;
    // Goes through the saved form, so the test covers writing and reading it and not just the bag
    // in memory.
    ASSERT_EQ(reloaded.Load(bag.Save()), S_OK);
    // Starts with another name, size, weight and slant, so equality at the end can only come from
    // loading.
    ComPtr<IFont> copy = MakeFont(u"Arial", 80000);
    ASSERT_TRUE(PropExchange::Loading(reloaded).ExchangeObject("Font", copy.Get()));
    EXPECT_EQ(font->IsEqual(copy.Get()), S_OK);
}

} // namespace
