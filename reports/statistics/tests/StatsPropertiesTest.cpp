// The stock properties: palette-relative white on black in "MS Sans Serif"
// 9 pt normal until told otherwise; the container's colours and font
// followed as they change; the Font property reached by its DISPID.
#include "StatsFixture.h"

#include "VelStatistics/VelStatistics.h"
#include "platform/com/Bstr.h"
#include "platform/com/DispatchDriver.h"

using namespace stats_testing;
namespace com = platform::com;
namespace ui = platform::ui;

namespace {

// Compared as a whole, so a mismatch in name, size or weight fails one expectation.
struct FontFacts {
    std::string name;
    // The scale of CY: a 9 pt font reads as 90000.
    LONGLONG size; // points x 10,000
    SHORT weight;
    bool operator==(const FontFacts&) const = default;
};

// Reads the font through IFont, whatever interface pointer the variant carries. With a null
// pointer or an object without IFont it returns empty facts (no name, size 0, weight 0), so the
// caller's comparison fails and the test goes on.
FontFacts FactsOf(const com::Variant& value)
{
    com::ComPtr<IFont> font;
    if (!value.punkVal || FAILED(value.punkVal->QueryInterface(IFont::Iid, font.ReleaseAndGetVoidAddress()))) return {};
    com::Bstr name;
    CY size{};
    SHORT weight = 0;
    font->get_Name(name.GetAddress());
    font->get_Size(&size);
    font->get_Weight(&weight);
    return {name.ToUtf8(), size.int64, weight};
}

// The cast to LONG lets the scheme's colour be compared directly with a variant's lVal.
LONG SchemeColour(int index)
{
    return static_cast<LONG>(COrvScheme::GetPalRGBColor(static_cast<COrvScheme::E_COLOR>(index)));
}

TEST(StatsProperties, ANewControlIsBlackOnWhiteIn9PointSansSerif)
{
    for (bool column : {false, true}) {
        SCOPED_TRACE(column ? "column" : "standard");
        Hosted<CoStatsStandard> standard{QSize(400, 80), false};
        Hosted<CoStatsColumn> strip{QSize(400, 40), false};
        const com::DispatchDriver stock(column ? strip.site->Control() : standard.site->Control());
        // The high byte 02 marks a palette-relative colour and the low three bytes are the colour
        // itself, so plain 0x00FFFFFF would not pass.
        EXPECT_EQ(static_cast<ULONG>(stock.Get(VELSTATISTICSLib::StkPropDisp::BackColor).lVal), 0x02FFFFFFu);
        EXPECT_EQ(static_cast<ULONG>(stock.Get(VELSTATISTICSLib::StkPropDisp::ForeColor).lVal), 0x02000000u);
        EXPECT_EQ(FactsOf(stock.Get(VELSTATISTICSLib::StkPropDisp::Font)), (FontFacts{"MS Sans Serif", 90000, 400}));
    }
}

TEST(StatsProperties, TheContainersColoursAndFontAreFollowedAsTheyChange)
{
    Hosted<CoStatsStandard> host;
    const com::DispatchDriver stock(host.site->Control());
    EXPECT_EQ(stock.Get(VELSTATISTICSLib::StkPropDisp::ForeColor).lVal, SchemeColour(kForeSchemeColour));
    EXPECT_EQ(stock.Get(VELSTATISTICSLib::StkPropDisp::BackColor).lVal, SchemeColour(kBackSchemeColour));
    CReportCommon model;
    // The expected font is read from the report model, so the test holds no copy of its name or
    // size. The temporary pointer lives until the full expression ends, which covers the reading
    // in FactsOf.
    const FontFacts statistics = FactsOf(com::Variant(static_cast<IDispatch*>(model.GetStatsFont().Get())));
    EXPECT_EQ(FactsOf(stock.Get(VELSTATISTICSLib::StkPropDisp::Font)), statistics);

    host.site->SetSiteAmbient(ui::DISPID_AMBIENT_BACKCOLOR, com::Variant(LONG(0x00123456)));
    EXPECT_EQ(stock.Get(VELSTATISTICSLib::StkPropDisp::BackColor).lVal, 0x00123456);
    // The mask drops the alpha byte. In 0x00123456 red is the lowest byte, 0x56, while the image
    // keeps red highest, hence 0x563412.
    EXPECT_EQ(host.Grab().pixel(1, 1) & 0xFFFFFF, 0x563412u); // COLORREF 0x00BBGGRR
    host.site->SetSiteAmbient(ui::DISPID_AMBIENT_FORECOLOR, com::Variant(LONG(0x00654321)));
    EXPECT_EQ(stock.Get(VELSTATISTICSLib::StkPropDisp::ForeColor).lVal, 0x00654321);

    // A new container font replaces the control's.
    com::ComPtr<IFontDisp> bold = model.GetStatsFont();
    com::ComPtr<IFont> boldFont;
    ASSERT_EQ(bold->QueryInterface(IFont::Iid, boldFont.ReleaseAndGetVoidAddress()), S_OK);
    // Set before the font is handed over, so the weight arrives with the ambient change itself.
    boldFont->put_Weight(700);
    host.site->SetSiteAmbient(ui::DISPID_AMBIENT_FONT, com::Variant(static_cast<IDispatch*>(bold.Get())));
    EXPECT_EQ(FactsOf(stock.Get(VELSTATISTICSLib::StkPropDisp::Font)).weight, 700);

    // A font put through the property is copied: a later change of the
    // caller's font leaves the control's alone.
    com::ComPtr<IFontDisp> mine = model.GetStatsFont();
    // The control's font is bold at this point, so the 400 expected at the end shows that this put
    // took effect as well as that the later change did not reach the control.
    stock.Put(VELSTATISTICSLib::StkPropDisp::Font, com::Variant(static_cast<IDispatch*>(mine.Get())));
    com::ComPtr<IFont> changed;
    ASSERT_EQ(mine->QueryInterface(IFont::Iid, changed.ReleaseAndGetVoidAddress()), S_OK);
    changed->put_Weight(700);
    EXPECT_EQ(FactsOf(stock.Get(VELSTATISTICSLib::StkPropDisp::Font)).weight, 400);
}

} // namespace
