// The dialog-based control base hosted offscreen: its window needs the
// module's satellite and template, its extent comes from the template, and
// the container's back colour becomes its background and every hosted
// control's ambient back colour.
#include "reports/common/COrvCompositeControl.h"
#include "reports/common/COrvControlModuleExt.h"

#include "FrameModuleCopy.h"

#include "VelUtilities/GenErrors.h"
#include "platform/com/Activation.h"
#include "platform/gdi/DeviceCaps.h"
#include "platform/ui/AmbientSource.h"
#include "platform/ui/ControlSite.h"
#include "testing/WidgetApplication.h"

#include "PelControls/PelControlsIds.h"

#include <QTest>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <map>

namespace com = platform::com;
namespace gdi = platform::gdi;
namespace ui = platform::ui;

namespace {

// Templates 7000 and 7001 are expected in the ENU bundle; 7002 must stay absent from it, because
// two tests rely on the lookup failing.
constexpr unsigned kWithFont = 7000;
constexpr unsigned kWithoutFont = 7001;
constexpr unsigned kMissing = 7002;
constexpr std::uint32_t kButton = 100;
const IID kEvents = com::MakeGuid("{3B0A4C61-2D7E-4F18-9A35-6C1E0B7D2F40}");

// The module object the test dialogs use: set by the fixture.
COrvControlModuleExt* g_module = nullptr;

// A dialog with one push button on template 7000 (none on the others).
template <unsigned TemplateId>
class TestDialog : public COrvCompositeControl {
public:
    static const com::InterfaceEntry* InterfaceMap() { return ControlInterfaceMap<TestDialog>(); }
    TestDialog() : COrvCompositeControl(kEvents, TemplateId, *g_module) {}

    int clicks = 0;
    std::vector<std::pair<int, int>> sizes;

    // The table is empty because the tests reach the dialog through its C++ members and never by
    // dispatch id.
    const com::DispatchTable& DispatchMap() const override
    {
        static const com::DispatchTable table = com::DispatchTableBuilder<TestDialog>("TestDialog").Build();
        return table;
    }
    void* DispatchSelf() override { return this; }

protected:
    std::vector<HostedControl> HostedControls() const override
    {
        // An empty list skips CreateIn's hosting loop, so a window on these templates depends on
        // the satellite and the template alone.
        if (TemplateId != kWithFont) return {};
        // The rectangle is left, top, right, bottom: 60 - 10 and 24 - 10 make the button 50 units
        // wide and 14 high.
        return {{kButton, PelControlsLib::CLSID_PelPush, {10, 10, 60, 24}}};
    }
    void OnInitDialog() override
    {
        // The handler captures this, so it must not outlive the dialog; the base cuts it when the
        // window goes.
        if (TemplateId == kWithFont) ConnectSink(kButton, ui::DISPID_CLICK, [this] { ++clicks; });
    }
    void OnSize(int cx, int cy) override { sizes.emplace_back(cx, cy); }
};

// The container: answers the ambients the test gives it.
class Host : public QWidget, public ui::AmbientSource {
public:
    std::map<DISPID, com::Variant> ambients;
    bool AmbientProperty(DISPID id, VARIANT* value) override
    {
        // An ambient missing from the map is answered with false, which is how a test plays a
        // container that does not supply it.
        auto it = ambients.find(id);
        if (it == ambients.end()) return false;
        // The downcast requires the caller's VARIANT to be a com::Variant, as it is in
        // LoadContainerSatellite.
        static_cast<com::Variant&>(*value) = it->second;
        return true;
    }
};

// The natural extent of a fresh control of template `Id`.
template <unsigned Id>
gdi::SIZE ExtentOf()
{
    com::ComObject<TestDialog<Id>>* raw = nullptr;
    if (FAILED(com::ComObject<TestDialog<Id>>::Create(&raw))) return {};
    com::ComPtr<com::ComObject<TestDialog<Id>>> made;
    made.Attach(raw);
    // The extent is asked of a control that was never attached to a site, so it has to come from
    // the template without a window. The control is released on return.
    return made->GetNaturalExtent();
}

// Makes the application object before the fixture's widgets.
struct WidgetApplicationFirst {
    WidgetApplicationFirst() { beacon_testing::EnsureWidgetApplication(); }
};

// C++ constructs bases in the order listed and members after them. WidgetApplicationFirst must
// therefore stay first: host is a QWidget member, and Qt needs its application object before any
// widget exists.
class CompositeControl : private WidgetApplicationFirst, public FrameModuleCopy {
protected:
    void SetUp() override
    {
        FrameModuleCopy::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so the failure is
        // checked here before owner_ is used.
        if (HasFatalFailure()) return;
        PlaceBundle("ENU");
        module_ = std::make_unique<COrvControlModuleExt>(owner_);
        // The TestDialog constructor dereferences g_module, so it must be set before a test makes
        // a dialog. No satellite is loaded at this point; each test decides when that happens.
        g_module = module_.get();
        // The push button is created by its class id, so its server is loaded and registered
        // before any dialog hosts it.
        ASSERT_EQ(pelControls_.Load(std::string(std::getenv("BEACON_BIN_DIR")) + "/PelControls.so"), 0u);
        auto registerServer = reinterpret_cast<DllRegisterServerFn>(pelControls_.Symbol("DllRegisterServer"));
        ASSERT_NE(registerServer, nullptr);
        ASSERT_EQ(registerServer(), S_OK);
        // 1033 is US English, which matches the ENU bundle placed above.
        host.ambients[ui::DISPID_AMBIENT_LOCALEID] = com::Variant(LONG(1033));
        host.resize(600, 400);
        host.show();
        site = new ui::ControlSite(&host, 1);
        site->setGeometry(0, 0, 500, 300);
        site->show();
    }
    void TearDown() override
    {
        // The site is a child of host and is deleted while host still lives. Qt then takes it off
        // the host's list of children, so host does not delete it a second time.
        delete site;
        g_module = nullptr;
    }

    template <unsigned Id>
    com::ComPtr<com::ComObject<TestDialog<Id>>> Make()
    {
        com::ComObject<TestDialog<Id>>* raw = nullptr;
        EXPECT_EQ(com::ComObject<TestDialog<Id>>::Create(&raw), S_OK);
        com::ComPtr<com::ComObject<TestDialog<Id>>> made;
        made.Attach(raw);
        return made;
    }

    // Members are destroyed in reverse order, so the control library and the module object outlast
    // host and the widgets in it. Keep both declared before host.
    platform::sys::Library pelControls_;
    std::unique_ptr<COrvControlModuleExt> module_;
    Host host;
    ui::ControlSite* site = nullptr;
};

TEST_F(CompositeControl, TheExtentIsTheTemplatesSizeElseFiveThousandEightyHimetric)
{
    // The screen is pinned to 96 pixels per inch so that the expected figures hold on every
    // machine. 200 pixels * 2540 / 96 = 5291.7, rounded to 5292, and 100 pixels give 2645.8,
    // rounded to 2646.
    gdi::DeviceCaps screen;
    screen.logPixelsX = screen.logPixelsY = 96;
    gdi::SetScreenDeviceCaps(screen);
    const struct {
        const char* what;
        bool loaded;
        // The template id is a compile-time argument, so each row carries a pointer to its own
        // instance of ExtentOf.
        gdi::SIZE (*extent)();
        int cx, cy;
    } cases[] = {
        // 100 x 50 dialog units at 8 x 16 pixels per 4 x 8 units: 200 x 100 pixels.
        {"a template without a font", true, &ExtentOf<kWithoutFont>, 5292, 2646},
        {"a missing template", true, &ExtentOf<kMissing>, 5080, 5080},
        {"no satellite loaded", false, &ExtentOf<kWithoutFont>, 5080, 5080},
    };
    for (const auto& c : cases) {
        // Without Term the satellite of the previous row would stay loaded and the last row would
        // find its template. That row also shows that asking for the extent does not load a
        // satellite, since the bundle is still on disk.
        module_->Term();
        if (c.loaded) {
            ASSERT_TRUE(module_->Init(1033));
        }
        const gdi::SIZE extent = c.extent();
        EXPECT_EQ(extent.cx, c.cx) << c.what;
        EXPECT_EQ(extent.cy, c.cy) << c.what;
    }
    gdi::SetScreenDeviceCaps(std::nullopt);
}

TEST_F(CompositeControl, WithoutItsTemplateNoWindowIsMade)
{
    auto dialog = Make<kMissing>();
    // The satellite loads here, so E_FAIL is CreateIn's answer to the absent template.
    EXPECT_EQ(site->Attach(static_cast<IDispatch*>(dialog.Get())), E_FAIL);
    EXPECT_EQ(dialog->Widget(), nullptr);
    EXPECT_EQ(site->ControlWidget(), nullptr);
}

TEST_F(CompositeControl, WithoutASatelliteForTheLocaleNoWindowIsMade)
{
    // SetUp placed the bundle but loaded nothing, so removing the file now makes the first Init
    // fail.
    std::remove(BundlePath("ENU").c_str());
    auto dialog = Make<kWithoutFont>();
    EXPECT_EQ(site->Attach(static_cast<IDispatch*>(dialog.Get())), E_GEN_RESOURCE_LOAD_FAILED);
    EXPECT_EQ(dialog->Widget(), nullptr);
}

TEST_F(CompositeControl, TheContainersBackColourIsTheBackgroundAndEveryHostedControlsAmbient)
{
    // The colour must be in place before Attach, because it is read while the window is made. A
    // COLORREF is 0x00BBGGRR, so this is red 0x99, green 0x66 and blue 0x33; three different
    // values would expose swapped channels.
    host.ambients[ui::DISPID_AMBIENT_BACKCOLOR] = com::Variant(LONG(0x00336699));
    auto dialog = Make<kWithFont>();
    ASSERT_EQ(site->Attach(static_cast<IDispatch*>(dialog.Get())), S_OK);
    ASSERT_TRUE(dialog->GetBackgroundBrush().has_value());
    EXPECT_EQ(*dialog->GetBackgroundBrush(), COLORREF(0x00336699));
    ui::ControlSite* button = dialog->Site(kButton);
    ASSERT_NE(button, nullptr);
    com::Variant ambient;
    ASSERT_TRUE(button->Ambient(ui::DISPID_AMBIENT_BACKCOLOR, &ambient));
    EXPECT_EQ(ambient.lVal, 0x00336699);

    // A later reading that fails must also drop the colour taken earlier, not keep it.
    host.ambients.erase(ui::DISPID_AMBIENT_BACKCOLOR);
    EXPECT_EQ(dialog->SetBackgroundFromAmbient(), DISP_E_MEMBERNOTFOUND);
    EXPECT_FALSE(dialog->GetBackgroundBrush().has_value());
}

TEST_F(CompositeControl, HostedControlsEventsReachTheHandlersUntilTheWindowGoes)
{
    auto dialog = Make<kWithFont>();
    ASSERT_EQ(site->Attach(static_cast<IDispatch*>(dialog.Get())), S_OK);
    ui::ControlSite* button = dialog->Site(kButton);
    ASSERT_NE(button, nullptr);
    // The click goes to the hosted control's own widget, not its site, so the count rises only if
    // the control's event passes through the connected sink.
    QTest::mouseClick(button->ControlWidget(), Qt::LeftButton, {}, {5, 5});
    EXPECT_EQ(dialog->clicks, 1);
    site->resize(640, 320);
    ASSERT_FALSE(dialog->sizes.empty());
    // Only the last size is compared, since making the window may already have recorded others.
    EXPECT_EQ(dialog->sizes.back(), std::make_pair(640, 320));
    ASSERT_EQ(dialog->Close(), S_OK);
    EXPECT_EQ(dialog->Widget(), nullptr);
}

} // namespace
