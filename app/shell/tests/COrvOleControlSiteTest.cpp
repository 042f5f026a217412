// The program's control site: focus notices to the container, HIMETRIC
// conversions through the screen's mapping, and the services it declines.
#include "app/shell/frame/COrvOccManager.h"
#include "app/shell/frame/COrvOleControlSite.h"

#include "platform/gdi/DeviceCaps.h"
#include "platform/ui/COleControl.h"
#include "platform/ui/NotifyRecorder.h"
#include "platform/ui/WindowHandles.h"
#include "testing/WidgetApplication.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace platform;
using platform::ui::NotifyHeader;

namespace {

// Given to the COleControl base by FocusControl's constructor. The tests below watch the control
// through its site and the container, not through events.
const IID kEvents = com::MakeGuid("{6B0E2C51-7D3A-4F6E-9A21-5C8D4E7F1A02}");

// A control that takes the keyboard focus and shows its site.
class FocusControl : public ui::COleControl {
public:
    static const com::InterfaceEntry* InterfaceMap() { return ControlInterfaceMap<FocusControl>(); }
    FocusControl() : COleControl(kEvents) {}
    const com::DispatchTable& DispatchMap() const override
    {
        // Built on the first call and shared by all instances. Being static it outlives the call,
        // which the returned reference needs.
        static const com::DispatchTable table = [] {
            com::DispatchTableBuilder<FocusControl> b("FocusControl");
            StockMembers(b, ui::STOCK_ENABLED);
            return b.Build();
        }();
        return table;
    }
    // The table is built for FocusControl, so the untyped pointer handed out has to be the
    // FocusControl address itself.
    void* DispatchSelf() override { return this; }
    using COleControl::ClientSite;

protected:
    void OnDraw(gdi::CDC&, const gdi::CRect&, const gdi::CRect&) override {}
    // Without this the Tab test has no stop between the two edits.
    bool TakesFocus() const override { return true; }
};

// Screen capabilities for one test, the real ones again afterwards.
struct ScopedScreenCaps {
    // The two resolutions are set apart so that a test can give them different values and notice
    // swapped axes.
    explicit ScopedScreenCaps(int dpiX, int dpiY)
    {
        gdi::DeviceCaps caps;
        caps.logPixelsX = dpiX;
        caps.logPixelsY = dpiY;
        gdi::SetScreenDeviceCaps(caps);
    }
    // Runs also when an ASSERT leaves the test early, so changed capabilities do not reach the
    // next test.
    ~ScopedScreenCaps() { gdi::SetScreenDeviceCaps(std::nullopt); }
};

class COrvOleControlSiteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        beacon_testing::EnsureWidgetApplication();
        container = std::make_unique<ui::NotifyRecorder>();
        before = new QLineEdit(container.get());
        // 77 is the control id that ControlId() and the focus notices must carry.
        site = COrvOccManager::Instance().CreateSite(container.get(), 77);
        site->setGeometry(10, 30, 40, 20);
        com::ComObject<FocusControl>* raw = nullptr;
        ASSERT_EQ(com::ComObject<FocusControl>::Create(&raw), S_OK);
        control.Attach(raw);
        ASSERT_EQ(site->Attach(static_cast<IDispatch*>(control.Get())), S_OK);
        // Made after the control is attached: Qt's tab chain follows the order of creation, so Tab
        // runs from `before` through the control to `after`.
        after = new QLineEdit(container.get());
        after->move(10, 60);
        ASSERT_EQ(control->ClientSite()->QueryInterface(IOleControlSite::Iid, controlSite.ReleaseAndGetVoidAddress()),
                  S_OK);
    }

    // Declared first and so destroyed last: the two COM pointers below are released before the
    // container deletes its child widgets, the site among them.
    std::unique_ptr<ui::NotifyRecorder> container;
    QLineEdit* before = nullptr;
    ui::ControlSite* site = nullptr;
    QLineEdit* after = nullptr;
    com::ComPtr<com::ComObject<FocusControl>> control;
    com::ComPtr<IOleControlSite> controlSite; // as the control reaches its site
};

TEST_F(COrvOleControlSiteTest, ManagerMakesTheProgramsSiteInTheContainer)
{
    // The variable has the type of the base site, so the cast is what proves which class the
    // manager made.
    EXPECT_NE(dynamic_cast<COrvOleControlSite*>(site), nullptr);
    EXPECT_EQ(site->parentWidget(), container.get());
    EXPECT_EQ(site->ControlId(), 77);
}

TEST_F(COrvOleControlSiteTest, TabbingIntoAndOutOfTheControlTellsTheContainer)
{
    container->show();
    container->activateWindow();
    // Qt gives a widget the keyboard focus only in the active window, so the focus checks have to
    // wait for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(container.get()));
    before->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), before);

    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), site->ControlWidget());
    const ui::HWND window = ui::WindowHandle(site->ControlWidget());
    // Comparing the whole list also proves that there was one notice and no more. The handle is
    // that of the control's widget, while 77 is the id given to its site.
    EXPECT_EQ(container->Notifications(), (std::vector<NotifyHeader>{{window, 77, ui::NM_SETFOCUS}}));

    // Synchronous: the container has it when the key has been handled.
    QTest::keyClick(site->ControlWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after);
    EXPECT_EQ(container->Notifications(),
              (std::vector<NotifyHeader>{{window, 77, ui::NM_SETFOCUS}, {window, 77, ui::NM_KILLFOCUS}}));
    // The values Windows defines for these notification codes.
    EXPECT_EQ(int(ui::NM_SETFOCUS), -7);
    EXPECT_EQ(int(ui::NM_KILLFOCUS), -8);
}

TEST_F(COrvOleControlSiteTest, OneInchSquareIsThePixelsPerInch)
{
    const gdi::DeviceCaps screen = gdi::ScreenDeviceCaps();
    // A HIMETRIC unit is 0.01 mm, so 2540 of them make one inch. On a screen of 96 pixels per inch
    // both results would be 96.
    POINTL himetric{2540, 2540};
    POINTF pixels{};
    ASSERT_EQ(controlSite->TransformCoords(&himetric, &pixels, XFORMCOORDS_SIZE | XFORMCOORDS_HIMETRICTOCONTAINER),
              S_OK);
    EXPECT_EQ(pixels.x, float(screen.logPixelsX));
    EXPECT_EQ(pixels.y, float(screen.logPixelsY));
    EXPECT_GT(pixels.x, 0.0f);
    EXPECT_GT(pixels.y, 0.0f);
}

TEST_F(COrvOleControlSiteTest, TransformsSizesAndPositionsBothWays)
{
    // Different values for x and y, so that a conversion using the wrong axis fails.
    ScopedScreenCaps screen(120, 144);
    struct Case {
        const char* name;
        DWORD flags;
        POINTL himetric;
        POINTF container;
        HRESULT result;
        POINTL himetricAfter;
        POINTF containerAfter;
    };
    constexpr DWORD H2C = XFORMCOORDS_HIMETRICTOCONTAINER;
    constexpr DWORD C2H = XFORMCOORDS_CONTAINERTOHIMETRIC;
    // To pixels: 2540 * 120 / 2540 = 120 and 1270 * 144 / 2540 = 72. A position has its y negated,
    // a size has not, and with both flags size wins. Back again, 120.9 and 72.7 are first cut to
    // 120 and 72, giving 2540 and 1270; uncut, x would come to about 2559. The rows with
    // E_INVALIDARG start from 1, 2 to show that nothing is written.
    const Case cases[] = {
        {"size to pixels", XFORMCOORDS_SIZE | H2C, {2540, 1270}, {}, S_OK, {2540, 1270}, {120, 72}},
        {"position to pixels", XFORMCOORDS_POSITION | H2C, {2540, 1270}, {}, S_OK, {2540, 1270}, {120, -72}},
        {"size before position",
         XFORMCOORDS_SIZE | XFORMCOORDS_POSITION | H2C,
         {2540, 1270},
         {},
         S_OK,
         {2540, 1270},
         {120, 72}},
        {"size to HIMETRIC, pixels truncated",
         XFORMCOORDS_SIZE | C2H,
         {},
         {120.9f, 72.7f},
         S_OK,
         {2540, 1270},
         {120.9f, 72.7f}},
        {"position to HIMETRIC", XFORMCOORDS_POSITION | C2H, {}, {60, 36}, S_OK, {1270, -635}, {60, 36}},
        {"direction alone", H2C, {2540, 2540}, {1, 2}, E_INVALIDARG, {2540, 2540}, {1, 2}},
        {"no direction", XFORMCOORDS_SIZE, {2540, 2540}, {1, 2}, E_INVALIDARG, {2540, 2540}, {1, 2}},
    };
    for (const Case& c : cases) {
        // Copies, since the call writes through its pointers. Both are checked afterwards because
        // the source side must come back unchanged.
        POINTL himetric = c.himetric;
        POINTF container = c.container;
        EXPECT_EQ(controlSite->TransformCoords(&himetric, &container, c.flags), c.result) << c.name;
        EXPECT_EQ(himetric.x, c.himetricAfter.x) << c.name;
        EXPECT_EQ(himetric.y, c.himetricAfter.y) << c.name;
        EXPECT_EQ(container.x, c.containerAfter.x) << c.name;
        EXPECT_EQ(container.y, c.containerAfter.y) << c.name;
    }
    POINTF container{};
    EXPECT_EQ(controlSite->TransformCoords(nullptr, &container, XFORMCOORDS_SIZE | H2C), E_POINTER);
}

TEST_F(COrvOleControlSiteTest, DeclinesTheOptionalServices)
{
    // A start value that is not null and is never dereferenced; only then does the null below
    // prove that the call cleared it.
    IDispatch* extended = reinterpret_cast<IDispatch*>(this);
    EXPECT_EQ(controlSite->GetExtendedControl(&extended), E_NOTIMPL);
    EXPECT_EQ(extended, nullptr);
    EXPECT_EQ(controlSite->ShowPropertyFrame(), E_NOTIMPL);
    EXPECT_EQ(controlSite->LockInPlaceActive(TRUE), E_NOTIMPL);
    EXPECT_EQ(controlSite->TranslateAccelerator(nullptr, 0), E_NOTIMPL);
    // Unlike its neighbours this one succeeds, though it has no visible effect here.
    EXPECT_EQ(controlSite->OnControlInfoChanged(), S_OK);
    // The control carries on without them: its property pages come up its own way.
    EXPECT_TRUE(container->Notifications().empty());
}

} // namespace
