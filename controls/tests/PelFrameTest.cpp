/*
 * Exercises the frame control from registration to painted pixels. The fixture hosts one control
 * in a dialog that answers ambient queries; tests set properties through a late-bound driver, by
 * name or by DISPID, and judge the result by reading them back, by saving to a property bag or by
 * looking at the grabbed image. The registration tests call the module's exported entry points
 * instead and look into the registry. Tests that raise a modal dialog queue its answer first,
 * since the call does not return until the dialog closes.
 */
#include "PelControlsFixture.h"

#include "PelControls/PelControlsIds.h"
#include "PelControls/PelControlsLib.h"
#include "platform/com/ComError.h"
#include "platform/com/Guid.h"
#include "platform/com/PropertyBag.h"
#include "platform/oleobjects/OleFont.h"
#include "platform/oleobjects/OlePicture.h"
#include "platform/registry/RegKey.h"
#include "platform/ui/AmbientSource.h"
#include "platform/ui/ControlSite.h"
#include "platform/ui/ModalAnswers.h"
#include "platform/ui/WindowedControl.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <fstream>
#include <vector>

using namespace platform;
using namespace PelControlsLib;

namespace {

// A dialog answering the palette and user mode its controls ask for.
class Dialog : public QWidget, public ui::AmbientSource {
public:
    // Zero means the dialog has no palette to offer: the query is then left unanswered.
    LONG palette = 0;
    bool userMode = true;
    bool AmbientProperty(DISPID id, VARIANT* value) override
    {
        // The caller's VARIANT is filled through com::Variant's own assignment, which sets type
        // and value together; the value is written only when true is returned.
        if (id == ui::DISPID_AMBIENT_PALETTE && palette) {
            static_cast<com::Variant&>(*value) = com::Variant(palette);
            return true;
        }
        if (id == ui::DISPID_AMBIENT_USERMODE) {
            static_cast<com::Variant&>(*value) = com::Variant(userMode);
            return true;
        }
        return false;
    }
};

class PelFrameTest : public PelControlsFixture {
protected:
    void SetUp() override
    {
        PelControlsFixture::SetUp();
        dialog.resize(120, 80);
        site = new ui::ControlSite(&dialog, 1001);
        // The tests' coordinates rely on this size; the corner test enlarges it for itself.
        site->setGeometry(0, 0, 40, 30);
        ASSERT_EQ(site->Create("PelControls.PelFrameCtrl.1"), S_OK);
        // The same control as site->Driver(), kept under a shorter name.
        frame = site->Driver();
    }
    // The fixed format makes two grabs comparable and lets pixel() be compared with qRgb values,
    // whose alpha is always 255.
    QImage Pixels() const { return site->ControlWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    Dialog dialog;
    ui::ControlSite* site = nullptr;
    com::DispatchDriver frame;
};

TEST_F(PelFrameTest, RegistrationWritesTheLibraryTheControlAndItsPage)
{
    // The test registers nothing itself: the entries must be there when its body starts.
    std::string value;
    // The registry writes type library versions in hexadecimal, so version 1.12 has the key 1.c.
    const std::string lib = "TypeLib\\" + com::GuidToString(LIBID_PelControlsLib) + "\\1.c";
    ASSERT_EQ(registry::RegGetString(HKEY_CLASSES_ROOT, lib, "", value), ERROR_SUCCESS);
    EXPECT_EQ(value, "PelControls ActiveX Control module");
    const std::string control = "CLSID\\" + com::GuidToString(CLSID_PelFrame);
    EXPECT_EQ(registry::RegGetString(HKEY_CLASSES_ROOT, control + "\\MiscStatus\\1", "", value), ERROR_SUCCESS);
    EXPECT_EQ(value, "131473");
    EXPECT_EQ(registry::RegGetString(HKEY_CLASSES_ROOT, control + "\\InprocServer32", "ThreadingModel", value),
              ERROR_SUCCESS);
    EXPECT_EQ(value, "Apartment");
    EXPECT_EQ(registry::RegGetString(HKEY_CLASSES_ROOT, control + "\\TypeLib", "", value), ERROR_SUCCESS);
    EXPECT_EQ(value, com::GuidToString(LIBID_PelControlsLib));
    const std::string page = "CLSID\\" + com::GuidToString(CLSID_PelFramePropPage);
    EXPECT_EQ(registry::RegGetString(HKEY_CLASSES_ROOT, page, "", value), ERROR_SUCCESS);
    EXPECT_EQ(value, "PelFrame Property Page");

    auto unreg = reinterpret_cast<DllUnregisterServerFn>(EntryPoint("DllUnregisterServer"));
    // Unregistering must undo every part: the library, the control, its page and the ProgID.
    // Nothing can be created from the module by ProgID after this, so it comes last.
    ASSERT_EQ(unreg(), S_OK);
    EXPECT_FALSE(registry::RegKeyExists(HKEY_CLASSES_ROOT, lib));
    EXPECT_FALSE(registry::RegKeyExists(HKEY_CLASSES_ROOT, control));
    EXPECT_FALSE(registry::RegKeyExists(HKEY_CLASSES_ROOT, page));
    EXPECT_FALSE(registry::RegKeyExists(HKEY_CLASSES_ROOT, "PelControls.PelFrameCtrl.1"));
}

TEST_F(PelFrameTest, AFailingTypeLibraryStepGivesItsOwnCode)
{
    // A damaged machine hive refuses every write, so the first step fails.
    {
        // The inner block closes the stream before the entry points run, so the text is in the
        // file by then. Here registry names an object; before :: it still means the namespace,
        // because that lookup passes over objects.
        std::ofstream hive(registry.MachineHive(), std::ios::trunc);
        hive << "not a hive\n";
    }
    auto reg = reinterpret_cast<DllRegisterServerFn>(EntryPoint("DllRegisterServer"));
    // Both directions must give the type library's own code rather than a general failure.
    EXPECT_EQ(reg(), SELFREG_E_TYPELIB);
    auto unreg = reinterpret_cast<DllUnregisterServerFn>(EntryPoint("DllUnregisterServer"));
    EXPECT_EQ(unreg(), SELFREG_E_TYPELIB);
}

TEST_F(PelFrameTest, AboutBoxShowsTheModulesDialogWithItsCompiledInTextsAndIcon)
{
    ui::ScopedModalAnswers answers;
    QString title, text;
    QImage icon;
    // The answer runs while AboutBox is still waiting, so what it sees is copied out and compared
    // after the call.
    answers->Push([&](QDialog& about) {
        title = about.windowTitle();
        EXPECT_EQ(about.objectName(), "222");
        // A missing label leaves the text empty, which fails the comparison below instead of
        // crashing here.
        if (auto* label = about.findChild<QLabel*>("text")) text = label->text();
        if (auto* label = about.findChild<QLabel*>("icon")) icon = label->pixmap().toImage();
        about.findChild<QPushButton*>("1")->click();
    });
    frame.Call(PelStockDisp::AboutBox);
    EXPECT_EQ(answers->Unanswered(), 0u);
    EXPECT_EQ(title, "About PelControls");
    EXPECT_EQ(text, "PelControls ActiveX Control module, Version 1.12");
    ASSERT_EQ(icon.size(), QSize(32, 32));
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0); // magenta is transparent

    // The toolbox picture the registration names is one the module carries.
    std::string toolbox;
    ASSERT_EQ(registry::RegGetString(HKEY_CLASSES_ROOT, "CLSID\\" + com::GuidToString(CLSID_PelFrame) + "\\ToolboxBitmap32",
                                     "", toolbox),
              ERROR_SUCCESS);
    // The value ends in a comma, a blank and the bitmap's id. The search runs from the back so
    // that a comma in the path does no harm: "a, b.ocx, 7" gives "7".
    const std::string id = toolbox.substr(toolbox.rfind(", ") + 2);
    // A picture that cannot be loaded is a null image of size 0 by 0, so the size check also
    // proves that the resource exists.
    EXPECT_EQ(QImage(QString(":/PelControls/bitmaps/%1.png").arg(id.c_str())).size(), QSize(16, 15));
}

// One value put and the value read back. name and id must mean the same property, because the test
// puts by one and gets by the other.
struct Clamp {
    const char* name;
    DISPID id;
    SHORT put;
    SHORT expected;
};

TEST_F(PelFrameTest, ValuesAreClampedByDispidAndByName)
{
    // A value out of range is replaced, not moved to the nearest limit: OuterBorder 7 reads 0
    // although 5 is accepted, and InnerBorder reads 2 for both 7 and -1.
    const Clamp cases[] = {
        {"OuterBorder", PelFrameDisp::OuterBorder, 7, 0},   {"InnerBorder", PelFrameDisp::InnerBorder, 7, 2},
        {"InnerBorder", PelFrameDisp::InnerBorder, -1, 2},  {"OuterBorder", PelFrameDisp::OuterBorder, 5, 5},
        {"DistanceApart", PelFrameDisp::DistanceApart, 0, 1}, {"DistanceApart", PelFrameDisp::DistanceApart, 4, 4},
        {"PicXOffset", PelFrameDisp::PicXOffset, -3, 0},    {"PicYOffset", PelFrameDisp::PicYOffset, 0, 0},
        {"PicYOffset", PelFrameDisp::PicYOffset, 3, 3},
    };
    for (const Clamp& c : cases) {
        // A known start for each case. InnerBorder 7 must then read 2, which is neither the 1 put
        // here nor the 7 put next.
        frame.Put(c.id, com::Variant(SHORT(1)));
        frame.Put(c.id, com::Variant(c.put));
        EXPECT_EQ(frame.Get(c.name).iVal, c.expected) << c.name << " " << c.put << " by DISPID";
        frame.Put(c.name, com::Variant(SHORT(1)));
        // The same number as a LONG, so the conversion to the property's SHORT is covered too.
        frame.Put(c.name, com::Variant(LONG(c.put)));
        EXPECT_EQ(frame.Get(c.id).iVal, c.expected) << c.name << " " << c.put << " by name";
    }
    // _OuterBorder is the value member and stands for OuterBorder.
    frame.Put(PelFrameDisp::_OuterBorder, com::Variant(SHORT(3)));
    EXPECT_EQ(frame.Get(PelFrameDisp::OuterBorder).iVal, 3);
}

TEST_F(PelFrameTest, BadValuesAndUnknownMembersAreRefused)
{
    frame.Put("InnerBorder", com::Variant(SHORT(3)));
    // The driver reports a failed call by throwing, so the line after the put is reached only if
    // the text was accepted.
    try {
        frame.Put("InnerBorder", com::Variant("thick"));
        ADD_FAILURE() << "a text was taken as a border";
    } catch (const com::ComError& e) {
        EXPECT_EQ(e.Code(), DISP_E_TYPEMISMATCH);
    }
    // The refused put must leave the earlier 3 in place.
    EXPECT_EQ(frame.Get("InnerBorder").iVal, 3);
    try {
        // The cast makes the number a member id for the driver, so no name lookup comes first.
        frame.Get(DISPID(77));
        ADD_FAILURE() << "an unknown member answered";
    } catch (const com::ComError& e) {
        EXPECT_EQ(e.Code(), DISP_E_MEMBERNOTFOUND);
    }
}

TEST_F(PelFrameTest, AClickReachesTheSinkAsStockEvents)
{
    std::vector<std::vector<LONG>> seen;
    // Builds a handler for one event. The id is captured by value because the parameter is gone
    // when the event fires; seen outlives the handlers' use and is captured by reference.
    auto mouse = [&](DISPID id) {
        return [&seen, id](SHORT button, SHORT shift, LONG x, LONG y) { seen.push_back({id, button, shift, x, y}); };
    };
    site->Events()
        .On(PelStockDisp::MouseDown, mouse(PelStockDisp::MouseDown))
        .On(PelStockDisp::MouseUp, mouse(PelStockDisp::MouseUp))
        .On(PelStockDisp::Click, [&] { seen.push_back({PelStockDisp::Click}); });
    QTest::mouseClick(site->ControlWidget(), Qt::LeftButton, Qt::ShiftModifier, QPoint(7, 9));
    // Stock events number the left button 1 and Shift 1, so the click at 7, 9 arrives as id, 1, 1,
    // 7, 9. Click comes last and carries no arguments.
    const std::vector<std::vector<LONG>> expected{
        {PelStockDisp::MouseDown, 1, 1, 7, 9}, {PelStockDisp::MouseUp, 1, 1, 7, 9}, {PelStockDisp::Click}};
    EXPECT_EQ(seen, expected);
}

TEST_F(PelFrameTest, BagKeepsEveryPropertyAndAnEmptyBagGivesTheDefaults)
{
    com::ComPtr<com::IPersistBag> persist;
    ASSERT_EQ(site->Control()->QueryInterface(com::IPersistBag::Iid, persist.ReleaseAndGetVoidAddress()), S_OK);
    // Taken before any put, as the yardstick for the empty bag at the end.
    com::PropertyBag defaults;
    ASSERT_EQ(persist->SaveToBag(defaults), S_OK);

    gdi::CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateBitmap(32, 16, 1, 32, nullptr));
    // Detach gives up the bitmap's handle, and TRUE in the call below makes the picture its owner,
    // so it is freed once.
    PICTDESC desc{sizeof(PICTDESC), UINT(ole::PICTYPE_BITMAP), static_cast<gdi::HBITMAP>(bitmap.Detach()), nullptr};
    com::ComPtr<IDispatch> picture;
    ASSERT_EQ(OleCreatePictureIndirect(&desc, IPictureDisp::Iid, TRUE, picture.ReleaseAndGetVoidAddress()), S_OK);

    // Each value converts to a LONG, which the comparison after loading needs; the picture does
    // not, so it is put and checked separately.
    const std::vector<std::pair<const char*, com::Variant>> values{
        {"BackColor", com::Variant(LONG(0x112233))},  {"BorderColor", com::Variant(LONG(0x445566))},
        {"TransparentColor", com::Variant(LONG(0x00FF00))}, {"InnerBorder", com::Variant(SHORT(3))},
        {"OuterBorder", com::Variant(SHORT(5))},      {"ShowTop", com::Variant(false)},
        {"ShowBottom", com::Variant(false)},         {"ShowLeft", com::Variant(false)},
        {"ShowRight", com::Variant(false)},          {"DistanceApart", com::Variant(SHORT(6))},
        {"PicturePos", com::Variant(SHORT(8))},      {"PicXOffset", com::Variant(SHORT(4))},
        {"PicYOffset", com::Variant(SHORT(5))},      {"Enabled", com::Variant(false)},
    };
    for (const auto& [name, value] : values) frame.Put(name, value);
    frame.Put("Picture", com::Variant(static_cast<IUnknown*>(picture.Get())));
    com::PropertyBag saved;
    ASSERT_EQ(persist->SaveToBag(saved), S_OK);
    // The alias would only store OuterBorder a second time.
    EXPECT_EQ(saved.Find("_OuterBorder"), nullptr);

    // Into a fresh frame through the stream form.
    ui::ControlSite other(&dialog, 1002);
    ASSERT_EQ(other.Create("PelControls.PelFrameCtrl.1"), S_OK);
    com::ComPtr<com::IPersistBag> otherPersist;
    ASSERT_EQ(other.Control()->QueryInterface(com::IPersistBag::Iid, otherPersist.ReleaseAndGetVoidAddress()), S_OK);
    // Going through bytes tests the bag's writer and reader together with the control's own
    // loading.
    com::PropertyBag streamed;
    ASSERT_EQ(streamed.Load(saved.Save()), S_OK);
    ASSERT_EQ(otherPersist->LoadFromBag(streamed), S_OK);
    for (const auto& [name, value] : values) {
        com::Variant got, want;
        // Booleans, shorts and longs lie in different fields of a variant. Converted to VT_I4 they
        // can all be compared by lVal: SHORT 3 gives 3 and false gives 0.
        ASSERT_EQ(com::CoerceTo(VT_I4, other.Driver().Get(name), got), S_OK) << name;
        ASSERT_EQ(com::CoerceTo(VT_I4, value, want), S_OK) << name;
        EXPECT_EQ(got.lVal, want.lVal) << name;
    }
    com::Variant pic = other.Driver().Get("Picture");
    ASSERT_EQ(pic.vt, VT_DISPATCH);
    ASSERT_NE(pic.pdispVal, nullptr);
    com::ComPtr<IPicture> loaded;
    ASSERT_EQ(pic.pdispVal->QueryInterface(IPicture::Iid, loaded.ReleaseAndGetVoidAddress()), S_OK);
    OLE_XSIZE_HIMETRIC width = 0;
    loaded->get_Width(&width);
    // Widths are in hundredths of a millimetre: 32 pixels at 96 per inch are 32 * 2540 / 96 =
    // 846.67, rounded to 847.
    EXPECT_EQ(width, 847);

    // An empty bag gives the defaults again; a 1.10 bag shows its version.
    com::PropertyBag empty;
    empty.SetVersion({1, 10});
    ASSERT_EQ(otherPersist->LoadFromBag(empty), S_OK);
    com::PropertyBag again;
    ASSERT_EQ(otherPersist->SaveToBag(again), S_OK);
    // Comparing the saved bytes covers all stored properties at once, without naming them.
    EXPECT_EQ(again.Save(), defaults.Save());
    // A bag without a picture must also drop the one loaded before.
    EXPECT_EQ(other.Driver().Get("Picture").pdispVal, nullptr);
}

TEST_F(PelFrameTest, AForeignOrTruncatedStreamChangesNothing)
{
    com::ComPtr<com::IPersistBag> persist;
    ASSERT_EQ(site->Control()->QueryInterface(com::IPersistBag::Iid, persist.ReleaseAndGetVoidAddress()), S_OK);
    frame.Put("OuterBorder", com::Variant(SHORT(4)));
    com::PropertyBag saved;
    ASSERT_EQ(persist->SaveToBag(saved), S_OK);
    std::vector<std::uint8_t> stream = saved.Save();
    // The stream holds 4 and the control now holds 1, so the 2 expected at the end can come from
    // neither.
    frame.Put("OuterBorder", com::Variant(SHORT(1)));

    const std::vector<std::uint8_t> foreign{'R', 'I', 'F', 'F', 0, 0};
    // Half of a good stream still starts with the right header, so it fails later than the foreign
    // one and with a different code.
    const std::vector<std::uint8_t> truncated(stream.begin(), stream.begin() + stream.size() / 2);
    for (const auto& [bytes, code] : {std::pair{foreign, STG_E_INVALIDHEADER}, std::pair{truncated, STG_E_READFAULT}}) {
        com::PropertyBag bag;
        EXPECT_EQ(bag.Load(bytes), code);
        EXPECT_EQ(persist->LoadFromBag(bag), S_OK); // an empty bag: defaults
    }
    // The default, not the 1 set before: a failed Load leaves the bag empty, and loading an empty
    // bag resets the control.
    EXPECT_EQ(frame.Get("OuterBorder").iVal, 2);
}

TEST_F(PelFrameTest, PaletteChangesAreReadAgainAndUserAndDesignModePaintAlike)
{
    const QImage before = Pixels();
    // Setting the field tells the control nothing; the notice on the next line is what makes it
    // ask again. The value is not zero, so the dialog does answer.
    dialog.palette = 0x55;
    ui::ControlSite::NotifyAmbientChange(&dialog, ui::DISPID_AMBIENT_PALETTE);
    EXPECT_EQ(Pixels(), before);
    dialog.userMode = false;
    EXPECT_EQ(Pixels(), before);
}

// Which sides are shown, the inner width, and whether any pixel should then differ from the back
// colour.
struct SidesCase {
    bool top, bottom, left, right;
    SHORT inner;
    bool border;
};

TEST_F(PelFrameTest, SidesDecideWhetherAnyBorderIsDrawn)
{
    // Colours are stored with red in the lowest byte. Grey reads the same in either order, and the
    // border's 0x0000FF is pure red, so the two cannot be confused.
    frame.Put("BackColor", com::Variant(LONG(0x00A0A0A0)));
    frame.Put("OuterBorder", com::Variant(SHORT(1)));
    frame.Put("BorderColor", com::Variant(LONG(0x0000FF)));
    // The second case shows that an inner width draws nothing without a side; the third, that a
    // single side is enough even with no inner width.
    const SidesCase cases[] = {
        {false, false, false, false, 0, false}, {false, false, false, false, 3, false},
        {true, false, false, false, 0, true},   {true, true, true, true, 3, true},
    };
    for (const SidesCase& c : cases) {
        // All sides are put on each pass, because the same control carries over from case to case.
        frame.Put("ShowTop", com::Variant(c.top));
        frame.Put("ShowBottom", com::Variant(c.bottom));
        frame.Put("ShowLeft", com::Variant(c.left));
        frame.Put("ShowRight", com::Variant(c.right));
        frame.Put("InnerBorder", com::Variant(c.inner));
        const QImage image = Pixels();
        bool onlyBack = true;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) onlyBack = onlyBack && image.pixel(x, y) == qRgb(0xA0, 0xA0, 0xA0);
        EXPECT_EQ(!onlyBack, c.border) << c.top << c.bottom << c.left << c.right << " inner " << c.inner;
    }
}

struct CornerCase {
    SHORT kind;
    // All bits set stands for no colour key: with it the bitmap's magenta corner must stay
    // magenta.
    LONG transparentColor;
    QRgb corner;
};

TEST_F(PelFrameTest, MagentaCornersOfABitmapOrAnIconShowTheBackColour)
{
    const QRgb back = qRgb(0xA0, 0xA0, 0xA0);
    // A bitmap keys out the transparent colour; an icon's magenta is always transparent.
    const CornerCase cases[] = {{ole::PICTYPE_BITMAP, 0xFF00FF, back},
                                {ole::PICTYPE_BITMAP, LONG(0xFFFFFFFF), qRgb(255, 0, 255)},
                                {ole::PICTYPE_ICON, LONG(0xFFFFFFFF), back}};
    for (const auto [kind, transparentColor, corner] : cases) {
        // An icon is drawn at the system's icon size, so it is that large here.
        const int size = kind == ole::PICTYPE_ICON ? 32 : 8;
        QImage image(size, size, QImage::Format_RGB32);
        image.fill(qRgb(0, 0, 255));
        for (QPoint p : {QPoint(0, 0), QPoint(size - 1, 0), QPoint(0, size - 1), QPoint(size - 1, size - 1)})
            image.setPixel(p, qRgb(255, 0, 255));
        // The picture created below takes over this handle, as TRUE asks.
        gdi::HBITMAP handle = gdi::CreateBitmapFromImage(image);
        PICTDESC desc{sizeof(PICTDESC), UINT(kind), handle, nullptr};
        com::ComPtr<IDispatch> picture;
        ASSERT_EQ(OleCreatePictureIndirect(&desc, IPictureDisp::Iid, TRUE, picture.ReleaseAndGetVoidAddress()), S_OK);
        frame.Put("BackColor", com::Variant(LONG(0x00A0A0A0)));
        // With no sides, the top left position and no offsets, the picture's pixel 0, 0 lands on
        // the control's pixel 0, 0.
        frame.Put("ShowTop", com::Variant(false));
        frame.Put("ShowBottom", com::Variant(false));
        frame.Put("ShowLeft", com::Variant(false));
        frame.Put("ShowRight", com::Variant(false));
        frame.Put("PicturePos", com::Variant(SHORT(posTopLeft)));
        frame.Put("PicXOffset", com::Variant(SHORT(0)));
        frame.Put("PicYOffset", com::Variant(SHORT(0)));
        frame.Put("TransparentColor", com::Variant(transparentColor));
        frame.Put("Picture", com::Variant(static_cast<IUnknown*>(picture.Get())));
        // The fixture's height of 30 would cut off the icon, whose last corner lies at 31, 31.
        site->setGeometry(0, 0, 40, 40);
        const QImage pixels = Pixels();
        EXPECT_EQ(pixels.pixel(0, 0), corner) << "kind " << kind << " key " << transparentColor;
        EXPECT_EQ(pixels.pixel(size - 1, size - 1), corner) << "kind " << kind << " key " << transparentColor;
        // A blue pixel inside must survive, so only the magenta was keyed out.
        EXPECT_EQ(pixels.pixel(3, 3), qRgb(0, 0, 255)) << "kind " << kind;
    }
}

} // namespace
