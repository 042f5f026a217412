// The welcome and web-links screens hosted offscreen: their buttons, title,
// layout, palette, help and painting.
#include "ScreensFixture.h"

#include "PelControls/PelControlsIds.h"
#include "VelUtilities/COrvScheme.h"
#include "platform/com/Bstr.h"
#include "platform/help/HelpRecorder.h"
#include "platform/locale/SatelliteBundle.h"
#include "platform/ui/COleControl.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QTest>

#include <map>

using namespace screens_testing;
using namespace VELGRIDREPORTSLib;
namespace com = platform::com;
namespace ui = platform::ui;

namespace {

// One row per hosted screen. The tests loop over the rows and put the name in a SCOPED_TRACE, so a
// failure tells which screen it came from.
struct ScreenCase {
    const char* name;
    std::string clsid;
    std::vector<int> buttons;
    std::uint32_t helpContext;
    const char* background; // bitmap of the screen's bundle
};

const ScreenCase kScreens[] = {
    {"welcome", kWelcome, {205, 206, 207}, 136072, "bitmaps/213.png"},
    {"web links", kWeblinks, {208, 209}, 136073, "bitmaps/214.png"},
};

// Scheme colour 1, the screens' own colour.
QColor ScreenColour()
{
    // A COLORREF keeps red in its lowest byte, then green, then blue. 0x00204060, for example,
    // becomes red 0x60, green 0x40 and blue 0x20.
    const COLORREF colour = COrvScheme::GetPalRGBColor(COrvScheme::CLR_DLG_GRID_LINES);
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

// Whether the button's picture property holds a bitmap.
bool HasPicture(const ui::ControlSite& button, DISPID property)
{
    // The property may come back as either kind of interface pointer. Both share the variant's
    // storage, so punkVal reads either one once the type is checked. A null pointer counts as no
    // picture, and so does a picture object whose handle is 0.
    const com::Variant picture = button.Driver().Get(property);
    if ((picture.vt != VT_DISPATCH && picture.vt != VT_UNKNOWN) || !picture.punkVal) return false;
    return com::DispatchDriver(picture.punkVal).Get(DISPID(0)).lVal != 0; // the picture's handle
}

class ReportScreens : public ScreensFixture {
protected:
    static std::string Title(const ui::ControlSite& site)
    {
        // get_Title hands over a string the caller must free. The text is copied into a
        // std::string first, so it outlives SysFreeString.
        BSTR title = nullptr;
        EXPECT_EQ(As<IOrvReport>(site)->get_Title(&title), S_OK);
        std::string text = com::BstrToUtf8(title);
        SysFreeString(title);
        return text;
    }
    static void PutName(const ui::ControlSite& site, const char* name)
    {
        BSTR text = com::AllocBstr(name);
        EXPECT_EQ(As<IOrvReport>(site)->put_Name(text), S_OK);
        SysFreeString(text);
    }
    static void Click(ui::ControlSite* button)
    {
        // A failed ASSERT leaves only this helper, not the test that called it. The test goes on,
        // and its own check of the log then fails as well.
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button->ControlWidget(), Qt::LeftButton, {}, {10, 10});
        // Runs whatever the click has queued, so that the log is complete when the caller reads
        // it.
        QApplication::processEvents();
    }
    // Connects a new sink that writes to the caller's log. The sink keeps only a pointer to that
    // log, so the log must be declared before the sink and outlive it. The cookie is dropped, so a
    // test cannot disconnect the sink again.
    static com::ComPtr<com::ComObject<CommandSink>> Advise(const ui::ControlSite& site, const char* name,
                                                           std::vector<std::string>& log)
    {
        com::ComPtr<com::ComObject<CommandSink>> sink;
        EXPECT_EQ(com::ComObject<CommandSink>::Create(sink.ReleaseAndGetAddressOf()), S_OK);
        sink->name = name;
        sink->log = &log;
        DWORD cookie = 0;
        EXPECT_EQ(com::AdviseSink(site.Control(), static_cast<IOrvReportEvents*>(sink.Get()), IOrvReportEvents::Iid,
                                  &cookie),
                  S_OK);
        return sink;
    }
};

TEST_F(ReportScreens, TheWelcomeButtonsCallUserCommandOnEverySinkInConnectionOrder)
{
    ui::ControlSite& site = Host(kWelcome);
    std::vector<std::string> log;
    auto first = Advise(site, "first", log);
    auto second = Advise(site, "second", log);
    Click(Button(site, 206));
    // Each entry is the sink's name and the command number. Button 206 sends 1, and below 205
    // sends 0 and 207 sends 2, so the number is the button's id less 205. Both sinks hear one
    // click before the next click is heard.
    EXPECT_EQ(log, (std::vector<std::string>{"first:1", "second:1"}));
    log.clear();
    Click(Button(site, 205));
    Click(Button(site, 207));
    EXPECT_EQ(log, (std::vector<std::string>{"first:0", "second:0", "first:2", "second:2"}));
}

TEST_F(ReportScreens, TheWelcomeTitleIsItsTextOnceTheWindowExistsThenTheNamePut)
{
    // Built by hand instead of through Host, because the control has to exist before it gets its
    // window. The ids 99 and 98 stay clear of those Host deals out from 1 upwards.
    ui::ControlSite site(&container, 99);
    com::ComPtr<IUnknown> control;
    ASSERT_EQ(control.CreateInstance(VELOTHERREPORTSLib::CLSID_CoWelcomeScreen), S_OK);
    ASSERT_EQ(site.Attach(control.Get()), S_OK); // first a window ...
    EXPECT_EQ(Title(site), "Welcome");

    ui::ControlSite& named = Host(kWelcome);
    EXPECT_EQ(Title(named), "Welcome");
    PutName(named, "My start page"); // ... then a name
    EXPECT_EQ(Title(named), "My start page");

    com::ComPtr<IOrvReport> early; // a name before the window is replaced by the text
    ASSERT_EQ(early.CreateInstance(VELOTHERREPORTSLib::CLSID_CoWelcomeScreen), S_OK);
    BSTR text = com::AllocBstr("Before");
    // Succeeds even though there is no window yet. The name is lost only when Attach creates the
    // window, which is why the title is read after that step.
    ASSERT_EQ(early->put_Name(text), S_OK);
    SysFreeString(text);
    ui::ControlSite late(&container, 98);
    ASSERT_EQ(late.Attach(early.Get()), S_OK);
    EXPECT_EQ(Title(late), "Welcome");
}

TEST_F(ReportScreens, WideningMovesEveryButtonAlongItsTopStays)
{
    for (const ScreenCase& c : kScreens) {
        SCOPED_TRACE(c.name);
        ui::ControlSite& site = Host(c.clsid);
        // The positions are taken before the resize, in the order of c.buttons, so that index i
        // below means the same button in both lists.
        std::vector<QPoint> before;
        for (int id : c.buttons) {
            ASSERT_NE(Button(site, id), nullptr) << id;
            before.push_back(Button(site, id)->pos());
        }
        // Both sides grow, but only the width may matter. Host makes the site 600 by 400, so it
        // becomes 700 by 430, and a button at (450, 60) must then be at (550, 60).
        site.resize(site.width() + 100, site.height() + 30);
        for (std::size_t i = 0; i < c.buttons.size(); ++i)
            EXPECT_EQ(Button(site, c.buttons[i])->pos(), before[i] + QPoint(100, 0)) << c.buttons[i];
    }
}

// The buttons are pictures alone: a push button made without a caption takes
// its site's name (the control id) as its text, which must not show.
TEST_F(ReportScreens, ThePictureButtonsCarryNoText)
{
    for (const ScreenCase& c : kScreens) {
        SCOPED_TRACE(c.name);
        ui::ControlSite& site = Host(c.clsid);
        for (int id : c.buttons) {
            const com::Variant caption = Button(site, id)->Driver().Get(PelControlsLib::PelStockDisp::Caption);
            // The type is asserted before bstrVal is read, since that member means something only
            // in a VT_BSTR variant.
            ASSERT_EQ(caption.vt, VT_BSTR) << id;
            EXPECT_EQ(com::BstrView(caption.bstrVal).size(), 0u) << id;
        }
    }
}

// Each picture button has its words beside it, on its left and clear of it,
// and as its tooltip; the words follow the button when the screen widens.
TEST_F(ReportScreens, EachPictureButtonHasItsWordsBesideItAndAsItsTooltip)
{
    // Keyed by control id, which is unique across both screens. A button added to kScreens needs
    // its words here too, because words.at throws for an id it does not know.
    const std::map<int, std::string> words = {{205, "Download meter data"}, {206, "Diary"}, {207, "Reports"},
                                              {208, "Open web link 1"},     {209, "Open web link 2"}};
    for (const ScreenCase& c : kScreens) {
        SCOPED_TRACE(c.name);
        ui::ControlSite& site = Host(c.clsid);
        // The first pass checks the layout as created, the second the same rules after widening.
        // Starting at 600, the widths tested are 600 and 720.
        for (int grow : {0, 120}) {
            site.resize(site.width() + grow, site.height());
            for (int id : c.buttons) {
                ui::ControlSite* button = Button(site, id);
                ASSERT_NE(button, nullptr) << id;
                EXPECT_EQ(button->toolTip().toStdString(), words.at(id)) << id;
                // The label is found by its object name, which is "label" and the button's id,
                // such as "label205". Renaming the labels in the screen breaks this lookup.
                auto* label = site.ControlWidget()->findChild<QLabel*>(QStringLiteral("label%1").arg(id));
                ASSERT_NE(label, nullptr) << id;
                EXPECT_EQ(label->text().toStdString(), words.at(id)) << id;
                EXPECT_TRUE(label->isVisible()) << id;
                const QRect place = label->geometry();
                // QRect::right() is the last column inside the rectangle, left + width - 1. A
                // label at 10 that is 100 wide ends at 109, so a button at 110 touches it without
                // overlapping and passes.
                EXPECT_LT(place.right(), button->x()) << id;
                EXPECT_GE(place.left(), 0) << id;
                // The whole text fits, on more lines where it must.
                EXPECT_GE(place.height(), label->heightForWidth(place.width())) << id;
                // The height check cannot show a single word that is too long for its line, since
                // wrapping breaks between words. So each word is measured against the width by
                // itself.
                for (const QString& word : label->text().split(u' '))
                    EXPECT_GE(place.width(), label->fontMetrics().horizontalAdvance(word)) << id;
                // Two vertical spans overlap when each starts before the other ends. A label from
                // 100 to 129 beside a button from 120 to 179 passes, since 100 < 179 and 120 <
                // 129.
                EXPECT_TRUE(place.top() < button->geometry().bottom() && button->y() < place.bottom()) << id;
            }
        }
    }
}

TEST_F(ReportScreens, APaletteChangeReachesEveryButton)
{
    for (const ScreenCase& c : kScreens) {
        SCOPED_TRACE(c.name);
        ui::ControlSite& site = Host(c.clsid);
        for (int id : c.buttons)
            EXPECT_EQ(Button(site, id)->Driver().Get(PelControlsLib::PelPushDisp::Palette).lVal, kPalette) << id;
        // The first loop has shown the palette the screen was created with. The new value differs
        // from it, so finding 0x77 in a button proves that the notification was passed on.
        container.ambients[ui::DISPID_AMBIENT_PALETTE] = com::Variant(LONG(0x77));
        site.AmbientPropertyChanged(ui::DISPID_AMBIENT_PALETTE);
        for (int id : c.buttons)
            EXPECT_EQ(Button(site, id)->Driver().Get(PelControlsLib::PelPushDisp::Palette).lVal, 0x77) << id;
        // The container serves both screens, so the palette is put back before the next one is
        // hosted and checked for kPalette.
        container.ambients[ui::DISPID_AMBIENT_PALETTE] = com::Variant(kPalette);
    }
}

TEST_F(ReportScreens, HelpOpensTheScreensTopicAndNoOtherCommandIsCarriedOut)
{
    for (const ScreenCase& c : kScreens) {
        SCOPED_TRACE(c.name);
        ui::ControlSite& site = Host(c.clsid);
        com::ComPtr<IOrvReportOnScreen> screen = As<IOrvReportOnScreen>(site);
        ASSERT_TRUE(screen);
        // Made anew for each screen and before the first command. The single call expected below
        // therefore also proves that RC_ADD and the scroll command opened no help.
        platform::help::HelpRecorder help;
        EXPECT_EQ(screen->SendCommand(RC_ADD), E_NOTIMPL);
        EXPECT_EQ(screen->SendCommand(RC_SCROLL_PAGE_DOWN), E_NOTIMPL);
        EXPECT_EQ(screen->SendCommand(RC_HELP), S_OK);
        ASSERT_EQ(help.Calls().size(), 1u);
        EXPECT_EQ(help.Calls()[0].context, c.helpContext);
        // Starts at a value the call must overwrite, so the 0 expected below cannot be a leftover.
        // The page count of 5 further down serves the same purpose.
        std::int32_t flag = -1;
        EXPECT_EQ(screen->CommandSupported(RC_HELP, &flag), S_OK);
        EXPECT_EQ(flag, 0);
        _S_LEGEND_OBJECT* elements = nullptr;
        std::int16_t count = 0;
        EXPECT_EQ(screen->GetLegendElements(&elements, &count), E_NOTIMPL);
        tagCAUUID pages{5, nullptr};
        EXPECT_EQ(screen->GetReportSettingsPages(&pages), S_OK);
        EXPECT_EQ(pages.cElems, 0u);
        EXPECT_EQ(screen->Update(nullptr), S_OK);
    }
}

TEST_F(ReportScreens, WithoutAPaletteThereAreNoPicturesBackgroundOrEvents)
{
    // Removed before the screen is hosted, so the control finds no palette from the moment it is
    // created.
    container.ambients.erase(ui::DISPID_AMBIENT_PALETTE);
    ui::ControlSite& site = Host(kWelcome);
    std::vector<std::string> log;
    auto sink = Advise(site, "sink", log);
    for (int id : {205, 206, 207}) {
        ASSERT_NE(Button(site, id), nullptr);
        EXPECT_FALSE(HasPicture(*Button(site, id), PelControlsLib::PelPushDisp::Picture)) << id;
    }
    // With a palette this same click sends command 1, as the first test shows. Here it must reach
    // no sink.
    Click(Button(site, 206));
    EXPECT_TRUE(log.empty());
    // The screen's colour fills it all: no background picture at the lower left.
    const QImage shot = site.ControlWidget()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(2, shot.height() - 3), ScreenColour());
}

TEST_F(ReportScreens, TheScreenIsItsColourWithItsPictureAtTheLowerLeft)
{
    for (const ScreenCase& c : kScreens) {
        SCOPED_TRACE(c.name);
        ui::ControlSite& site = Host(c.clsid);
        for (int id : c.buttons) {
            EXPECT_TRUE(HasPicture(*Button(site, id), PelControlsLib::PelPushDisp::Picture)) << id;
            EXPECT_TRUE(HasPicture(*Button(site, id), PelControlsLib::PelPushDisp::MouseOverPicture)) << id;
        }
        const QImage shot = site.ControlWidget()->grab().toImage();
        EXPECT_EQ(shot.pixelColor(shot.width() / 2, 2), ScreenColour()); // above the picture, left of the buttons
        // The picture's own pixels, its bottom on the window's bottom.
        auto satellite = platform::locale::SatelliteBundle::Load(BinDir() + "/VelOtherReportsENU.rcc");
        ASSERT_TRUE(satellite);
        // The resource path leads into the loaded satellite, so `satellite` has to stay in scope
        // until the image has been read.
        const QImage expected(QString::fromStdString(satellite->ResourcePath(c.background)));
        ASSERT_FALSE(expected.isNull());
        // The points are in the picture's own coordinates: its lower left corner, its upper right
        // corner and one inside. The row is shifted by the difference in height, so in a window
        // 400 high a picture 300 high has its row 0 at 100 and its row 299 at 399.
        for (const QPoint& p : {QPoint(0, expected.height() - 1), QPoint(expected.width() - 1, 0), QPoint(40, 150)})
            EXPECT_EQ(shot.pixelColor(p.x(), shot.height() - expected.height() + p.y()), expected.pixelColor(p)) << p.x() << "," << p.y();
    }
}

} // namespace
