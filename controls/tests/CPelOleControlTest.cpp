// The control base as a control of the library sees it: hosted in a site,
// following its container's palette and font, and keeping its own Font.
#include "controls/CPelOleControl.h"

#include "platform/com/ComError.h"
#include "platform/com/PropertyBag.h"
#include "platform/oleobjects/OleFont.h"
#include "platform/ui/AmbientSource.h"
#include "platform/ui/ControlSite.h"

#include "testing/WidgetApplication.h"

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>

using namespace platform;

namespace {

// The smallest control: records what it draws with.
class Probe : public CPelOleControl {
public:
    static const com::InterfaceEntry* InterfaceMap() { return ControlInterfaceMap<Probe>(); }
    Probe() : CPelOleControl(IID_NULL) {}

    int draws = 0;
    // Starts at a value that none of the palettes used below has, so a control that never drew
    // can't pass for one that drew with the right palette.
    LONG drawnPalette = -1;

    const com::DispatchTable& DispatchMap() const override
    {
        // Built on the first call and shared by all probes. FontMember adds the Font property that
        // the tests reach by name and by DISPID.
        static const com::DispatchTable table = [] {
            com::DispatchTableBuilder<Probe> b("Probe");
            FontMember(b);
            return b.Build();
        }();
        return table;
    }
    // The type is lost in the void pointer, so this has to be the Probe that the table above was
    // built for.
    void* DispatchSelf() override { return this; }

protected:
    std::string GetControlClassName() const override { return "ProbeCtrl"; }
    void Draw(gdi::CDC& dc, const gdi::CRect& bounds, const gdi::CRect&) override
    {
        ++draws;
        // Read while painting, so a test can tell a palette that merely changed in the control
        // from one that reached the screen.
        drawnPalette = GetControlPalette();
        dc.FillSolidRect(bounds, gdi::RGB(0xFF, 0xFF, 0xFF));
    }
    void DoPropExchange(com::PropExchange& px) override { ExchangeFont(px); }
};

// A dialog answering a palette and, when it has one, a font.
class Dialog : public QWidget, public ui::AmbientSource {
public:
    LONG palette = 0;
    com::ComPtr<IFontDisp> font;
    // Returning false means the container has no such property. A palette of 0 and an empty font
    // both count as absent, so a test withdraws a property by clearing the field.
    bool AmbientProperty(DISPID id, VARIANT* value) override
    {
        if (id == ui::DISPID_AMBIENT_PALETTE && palette) {
            static_cast<com::Variant&>(*value) = com::Variant(palette);
            return true;
        }
        if (id == ui::DISPID_AMBIENT_FONT && font) {
            static_cast<com::Variant&>(*value) = com::Variant(static_cast<IUnknown*>(font.Get()));
            return true;
        }
        return false;
    }
};

// CY counts in ten-thousandths, so 120000 is a 12 point font and 105000 one of 10.5 points.
com::ComPtr<IFontDisp> MakeFont(const char16_t* name, LONGLONG sizeTimes10000)
{
    FONTDESC desc{sizeof(FONTDESC), name, CY{sizeTimes10000}, FW_NORMAL, 0, FALSE, FALSE, FALSE};
    com::ComPtr<IFontDisp> font;
    com::CheckHr(OleCreateFontIndirect(&desc, IFontDisp::Iid, font.ReleaseAndGetVoidAddress()));
    return font;
}

// Answers an empty name when there is no font handle or it can't be read, so the comparison with a
// face name fails instead of reading an unfilled LOGFONT.
std::string FaceOf(const CFontHolder& holder)
{
    gdi::LOGFONT lf;
    if (!holder.GetFontHandle() || !gdi::GetObject(holder.GetFontHandle(), lf)) return {};
    return lf.lfFaceName;
}

// A base class is constructed before the members of the class derived from it. The fixture holds a
// QWidget by value, which needs the application to exist already; creating it in SetUp would be
// too late.
struct WidgetApplicationFirst {
    WidgetApplicationFirst() { beacon_testing::EnsureWidgetApplication(); }
};

class CPelOleControlTest : public ::testing::Test, private WidgetApplicationFirst {
protected:
    // Ambient values that a test wants in place from the start are set on the dialog before this
    // call; later changes need NotifyAmbientChange.
    void Host()
    {
        dialog.resize(60, 40);
        site = new ui::ControlSite(&dialog, 5);
        site->setGeometry(0, 0, 30, 20);
        com::ComObject<Probe>* made = nullptr;
        ASSERT_EQ(com::ComObject<Probe>::Create(&made), S_OK);
        probe.Attach(made);
        ASSERT_EQ(site->Attach(static_cast<IDispatch*>(made)), S_OK);
        dialog.show();
        // Delivers the pending show and paint events, so a draw count taken afterwards starts from
        // a control already on screen.
        QApplication::processEvents();
    }
    void TearDown() override
    {
        if (site) site->Destroy();
    }

    Dialog dialog;
    ui::ControlSite* site = nullptr;
    com::ComPtr<com::ComObject<Probe>> probe;
};

TEST_F(CPelOleControlTest, WithoutAmbientFontTheControlsOwnFontIsTaken)
{
    Host();
    // The addresses are compared: without an ambient font both calls must answer the very same
    // holder, not two equal ones.
    EXPECT_EQ(&probe->GetFont(true), &probe->GetFont(false));
    EXPECT_EQ(FaceOf(probe->GetFont(true)), "MS Sans Serif");
    // The temporary font pointer is released at the end of this statement, so the face read next
    // comes from what the control kept.
    site->Driver().Put("Font", com::Variant(static_cast<IUnknown*>(MakeFont(u"Arial", 120000).Get())));
    EXPECT_EQ(FaceOf(probe->GetFont(true)), "Arial");
}

TEST_F(CPelOleControlTest, AnAmbientFontIsTakenUntilTheContainerDropsIt)
{
    dialog.font = MakeFont(u"Courier New", 100000);
    Host();
    EXPECT_NE(&probe->GetFont(true), &probe->GetFont(false));
    EXPECT_EQ(FaceOf(probe->GetFont(true)), "Courier New");
    EXPECT_EQ(FaceOf(probe->GetFont(false)), "MS Sans Serif");
    dialog.font.Reset();
    // Clearing the field alone tells the control nothing; this notification makes it ask the
    // dialog again and fall back to its own font.
    ui::ControlSite::NotifyAmbientChange(&dialog, ui::DISPID_AMBIENT_FONT);
    EXPECT_EQ(&probe->GetFont(true), &probe->GetFont(false));
}

TEST_F(CPelOleControlTest, ANewPaletteIsReadAgainAndRepainted)
{
    dialog.palette = 0x55;
    Host();
    EXPECT_EQ(probe->GetControlPalette(), 0x55);
    const int before = probe->draws;
    dialog.palette = 0x77;
    ui::ControlSite::NotifyAmbientChange(&dialog, ui::DISPID_AMBIENT_PALETTE);
    EXPECT_EQ(probe->GetControlPalette(), 0x77);
    // The new palette can be read straight after the notification, but the repaint is only counted
    // once the events have run.
    QApplication::processEvents();
    EXPECT_GT(probe->draws, before);
    EXPECT_EQ(probe->drawnPalette, 0x77);
    dialog.palette = 0;
    ui::ControlSite::NotifyAmbientChange(&dialog, ui::DISPID_AMBIENT_PALETTE);
    EXPECT_EQ(probe->GetControlPalette(), 0);
}

TEST_F(CPelOleControlTest, FontIsAnObjectOfItsOwnKeptInTheBag)
{
    Host();
    com::DispatchDriver control = site->Driver();
    com::ComPtr<IFontDisp> given = MakeFont(u"Arial", 105000);
    control.Put("Font", com::Variant(static_cast<IUnknown*>(given.Get())));
    // The control took a copy: changing the given font leaves it alone.
    com::DispatchDriver(given.Get()).Put(DISPID_FONT_SIZE, com::Variant(CY{200000}));
    com::Variant font = control.Get(CPelOleControl::DISPID_FONT);
    ASSERT_EQ(font.vt, VT_DISPATCH);
    EXPECT_EQ(com::DispatchDriver(font.pdispVal).Get(DISPID_FONT_SIZE).cyVal.int64, 105000);
    // A change made through the control's own font object reaches its drawing font.
    probe->SetModifiedFlag(false);
    com::DispatchDriver(font.pdispVal).Put(DISPID_FONT_NAME, com::Variant("Courier New"));
    EXPECT_EQ(FaceOf(probe->GetFont(false)), "Courier New");
    EXPECT_TRUE(probe->IsModified());

    // ADD_FAILURE is reached only if the number is accepted without an exception. It doesn't end
    // the test, so the checks of the bag still run.
    try {
        control.Put("Font", com::Variant(LONG(3)));
        ADD_FAILURE() << "a number was taken as a font";
    } catch (const com::ComError& e) {
        EXPECT_EQ(e.Code(), DISP_E_TYPEMISMATCH);
    }

    com::ComPtr<com::IPersistBag> persist;
    ASSERT_EQ(probe->QueryInterface(com::IPersistBag::Iid, persist.ReleaseAndGetVoidAddress()), S_OK);
    com::PropertyBag bag;
    ASSERT_EQ(persist->SaveToBag(bag), S_OK);
    // Moves the font away from the saved one; otherwise a LoadFromBag that did nothing would still
    // find "Courier New".
    control.Put("Font", com::Variant(static_cast<IUnknown*>(MakeFont(u"Arial", 80000).Get())));
    ASSERT_EQ(persist->LoadFromBag(bag), S_OK);
    EXPECT_EQ(FaceOf(probe->GetFont(false)), "Courier New");
    // A bag without a font brings back the default font instead of keeping the present one.
    ASSERT_EQ(persist->LoadFromBag(com::PropertyBag()), S_OK);
    EXPECT_EQ(FaceOf(probe->GetFont(false)), "MS Sans Serif");
}

} // namespace
