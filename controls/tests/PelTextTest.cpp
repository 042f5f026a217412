#include "PelControlsFixture.h"
#include "PelTestDialog.h"
#include "PelTestValues.h"

#include "PelControls/PelControlsIds.h"
#include "controls/painting/CPelPainter.h"
#include "platform/com/PropertyBag.h"
#include "platform/gdi/DeviceCaps.h"
#include "platform/ui/ControlSite.h"
#include "platform/ui/WindowedControl.h"

#include <QWidget>

#include <vector>

using namespace platform;
using namespace PelControlsLib;

namespace {

class PelTextTest : public PelControlsFixture {
protected:
    void SetUp() override
    {
        PelControlsFixture::SetUp();
        dialog.SetFont(10, true);
        dialog.resize(200, 60);
        site = new ui::ControlSite(&dialog, 1001);
        site->setGeometry(0, 0, 120, 40);
        ASSERT_EQ(site->Create("PelControls.PelTextCtrl.1"), S_OK);
        text = site->Driver();
        text.Put(PelStockDisp::Caption, com::Variant("Label"));
    }
    QImage Pixels() const { return site->ControlWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // What the label should look like: its background and the caption
    // centred in the font, in the colour.
    QImage Expected(const gdi::LOGFONT& font, COLORREF color) const
    {
        QImage image(120, 40, QImage::Format_RGB32);
        gdi::CDC dc;
        EXPECT_TRUE(dc.CreateForImage(image));
        dc.FillSolidRect(gdi::RECT{0, 0, 120, 40}, 0xA4A0A0);
        CFontHolder holder;
        holder.InitializeFont(font);
        CPelPainter painter;
        painter.DrawText(dc, gdi::CRect(0, 0, 120, 40), "Label", 4, true, color, &holder);
        return image;
    }
    // The ambient font as the label makes it: 10 points, the given weight and size.
    static gdi::LOGFONT Ambient(int weight, int points)
    {
        gdi::LOGFONT lf;
        lf.lfHeight = -(points * gdi::ScreenDeviceCaps().logPixelsY + 36) / 72;
        lf.lfWeight = weight;
        std::strncpy(lf.lfFaceName, "DejaVu Sans", sizeof lf.lfFaceName - 1);
        return lf;
    }

    PelTestDialog dialog;
    ui::ControlSite* site = nullptr;
    com::DispatchDriver text;
};

TEST_F(PelTextTest, TheAmbientFontIsDrawnWithTheLabelsOwnWeightAndSize)
{
    EXPECT_EQ(Pixels(), Expected(Ambient(gdi::FW_NORMAL, 10), 0));
    text.Put("BoldAmbient", com::Variant(true));
    EXPECT_EQ(Pixels(), Expected(Ambient(gdi::FW_BOLD, 10), 0));
    text.Put("BoldAmbient", com::Variant(false));
    text.Put("ResizeAmbient", com::Variant(true));
    text.Put("AmbientSize", com::Variant(SHORT(14)));
    EXPECT_EQ(Pixels(), Expected(Ambient(gdi::FW_NORMAL, 14), 0));
    EXPECT_NE(Pixels(), Expected(Ambient(gdi::FW_NORMAL, 10), 0));
}

TEST_F(PelTextTest, ADisabledCaptionIsGrey)
{
    text.Put("ForeColor", com::Variant(LONG(0x0000FF)));
    EXPECT_EQ(Pixels(), Expected(Ambient(gdi::FW_NORMAL, 10), 0x0000FF));
    text.Put("Enabled", com::Variant(false));
    EXPECT_EQ(Pixels(), Expected(Ambient(gdi::FW_NORMAL, 10), 0x808080));
}

TEST_F(PelTextTest, OutOfRangeKindsAndPositionsFallBack)
{
    const struct {
        const char* name;
        SHORT put, expected;
    } cases[] = {{"TextPosition", 9, 4}, {"TextPosition", -1, 4}, {"TextPosition", 8, 8}, {"PicPosition", 12, 4},
                 {"BorderType", 6, 0},   {"BorderType", 5, 5}};
    for (const auto& c : cases) {
        text.Put(c.name, com::Variant(c.put));
        EXPECT_EQ(text.Get(c.name).iVal, c.expected) << c.name << " " << c.put;
    }
    EXPECT_EQ(TextOf(text.Get(PelTextDisp::_Caption)), "Label");
}

TEST_F(PelTextTest, ANewLabelIsCalledAfterItsSiteAndTheBagKeepsEveryProperty)
{
    PelTestDialog named;
    named.displayName = u"lblName";
    ui::ControlSite other(&named, 7);
    ASSERT_EQ(other.Create("PelControls.PelTextCtrl.1"), S_OK);
    EXPECT_EQ(TextOf(other.Driver().Get(PelStockDisp::Caption)), "lblName");
    ui::ControlSite plain(&dialog, 8);
    ASSERT_EQ(plain.Create("PelControls.PelTextCtrl.1"), S_OK);
    EXPECT_EQ(TextOf(plain.Driver().Get(PelStockDisp::Caption)), "PelText");

    const std::vector<std::pair<const char*, com::Variant>> values{
        {"BorderType", com::Variant(SHORT(3))},     {"TextPosition", com::Variant(SHORT(2))},
        {"PicPosition", com::Variant(SHORT(7))},    {"SingleLine", com::Variant(false)},
        {"BorderColor", com::Variant(LONG(0x123456))}, {"TextYOffset", com::Variant(SHORT(3))},
        {"TextXOffset", com::Variant(SHORT(4))},    {"PicXOffset", com::Variant(SHORT(5))},
        {"PicYOffset", com::Variant(SHORT(6))},     {"TransparentColor", com::Variant(LONG(0x00FF00))},
        {"UseAmbientFont", com::Variant(false)},    {"BoldAmbient", com::Variant(true)},
        {"ResizeAmbient", com::Variant(true)},      {"AmbientSize", com::Variant(SHORT(12))},
        {"ItalicizeAmbient", com::Variant(true)},   {"UnderlineAmbient", com::Variant(true)},
        {"Caption", com::Variant("Saved")},         {"BackColor", com::Variant(LONG(0x111111))},
    };
    for (const auto& [name, value] : values) text.Put(name, value);
    com::ComPtr<com::IPersistBag> persist, otherPersist;
    ASSERT_EQ(site->Control()->QueryInterface(com::IPersistBag::Iid, persist.ReleaseAndGetVoidAddress()), S_OK);
    com::PropertyBag saved;
    ASSERT_EQ(persist->SaveToBag(saved), S_OK);
    ASSERT_EQ(plain.Control()->QueryInterface(com::IPersistBag::Iid, otherPersist.ReleaseAndGetVoidAddress()), S_OK);
    ASSERT_EQ(otherPersist->LoadFromBag(saved), S_OK);
    for (const auto& [name, value] : values) {
        EXPECT_EQ(TextOf(plain.Driver().Get(name)), TextOf(value)) << name;
    }
}

} // namespace
