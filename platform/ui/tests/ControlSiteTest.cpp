/*
 * Hosts a control in a ControlSite inside a dialog-like widget and checks what passes between the
 * three. Ambient values travel from host or site to the control, while property notices, edit
 * requests, input events and focus travel from the control outward to the host, the event sinks
 * and the focus hook. The fixture builds host, site and control in that order and attaches the
 * control last, so its tests start with a live hosted control. Two tests at the end do without the
 * fixture: one hosts a control that offers no connection points, the other feeds the site a class
 * text that does not parse.
 */
#include "platform/ui/ControlSite.h"

#include "platform/com/ConnectionPoints.h"
#include "platform/ui/AmbientSource.h"
#include "platform/ui/COleControl.h"
#include "platform/ui/ControlHost.h"
#include "platform/ui/WindowHandles.h"

#include "testing/WidgetApplication.h"

#include <QMouseEvent>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace platform;
using namespace platform::ui;

namespace {

const IID kEvents = com::MakeGuid("{0C1D2E3F-4A5B-4C6D-8E9F-A0B1C2D3E4F5}");

// A control that fills itself with its back colour and counts what it hears.
class TestControl : public COleControl {
public:
    // Static, so SilentControl replaces it by hiding rather than overriding: the map in use
    // depends on the class named as template argument of ComObject.
    static const com::InterfaceEntry* InterfaceMap() { return ControlInterfaceMap<TestControl>(); }
    TestControl() : COleControl(kEvents) {}

    // Kept in order of arrival with repeats, so a test can check which notices came, how many and
    // in what sequence.
    std::vector<DISPID> ambientChanges;
    int draws = 0;

    const com::DispatchTable& DispatchMap() const override
    {
        // Built once, on the first call, and shared by all TestControl objects. The table
        // therefore describes the type only; DispatchSelf supplies the object it is applied to.
        // The tests reach BackColor, Caption and hWnd by name through the site's Driver().
        static const com::DispatchTable table = [] {
            com::DispatchTableBuilder<TestControl> b("TestControl");
            StockMembers(b, STOCK_BACKCOLOR | STOCK_ENABLED | STOCK_HWND | STOCK_CAPTION);
            return b.Build();
        }();
        return table;
    }
    // The conversion to void* drops the type, so it has to start from a TestControl pointer, the
    // type the table was built for. With several bases, a pointer to one of them could hold a
    // different address.
    void* DispatchSelf() override { return this; }
    using COleControl::ClientSite;

protected:
    void OnDraw(gdi::CDC& dc, const gdi::CRect& bounds, const gdi::CRect&) override
    {
        // Counted before painting, so each call adds one, whatever part of the control is being
        // redrawn.
        ++draws;
        dc.FillSolidRect(bounds, TranslateColor(GetBackColor()));
    }
    void OnAmbientChanged(DISPID id) override { ambientChanges.push_back(id); }
    // Claiming Return makes its key press come back accepted; the key test contrasts it with
    // Escape, which is not claimed but still fires its event.
    bool ClaimsKey(int key) const override { return key == Qt::Key_Return; }
};

// A dialog-like parent that answers ambients and hears property notices.
class Host : public QWidget, public AmbientSource, public ControlHost {
public:
    // An id missing from this map is one the host does not know, which is different from an id
    // with an empty value.
    std::map<DISPID, com::Variant> ambients;
    std::vector<std::pair<int, DISPID>> changed;
    // Set to false to refuse every edit a control asks for; the control must then keep its old
    // value and send no change notice.
    bool allowEdits = true;

    // Returning false leaves value untouched and lets the site go on to its own default.
    bool AmbientProperty(DISPID id, VARIANT* value) override
    {
        auto it = ambients.find(id);
        if (it == ambients.end()) return false;
        // The downcast selects the assignment of com::Variant instead of that of the plain VARIANT
        // base.
        static_cast<com::Variant&>(*value) = it->second;
        return true;
    }
    void OnControlChanged(int controlId, DISPID id) override { changed.emplace_back(controlId, id); }
    bool OnControlRequestEdit(int, DISPID) override { return allowEdits; }
};

// Makes the application object before the fixture's widgets.
struct WidgetApplicationFirst {
    WidgetApplicationFirst() { beacon_testing::EnsureWidgetApplication(); }
};

// Base classes are constructed before data members, so WidgetApplicationFirst has made the
// application by the time the host member, a QWidget, is built. Doing this in SetUp would be too
// late, since the members already exist when it runs.
class ControlSiteTest : public ::testing::Test, private WidgetApplicationFirst {
protected:
    void SetUp() override
    {
        host.resize(100, 60);
        host.show();
        // The host is the Qt parent and deletes the site, so the fixture keeps only a plain
        // pointer. Members go in reverse order: the test's reference to the control is released
        // first, then the host takes the site down.
        site = new ControlSite(&host, 42);
        site->setObjectName("Frame1");
        site->setGeometry(5, 5, 40, 20);
        site->show();
        com::ComObject<TestControl>* raw = nullptr;
        // A fatal failure in SetUp keeps the test body from running, so the tests use site and
        // control without checking them again.
        ASSERT_EQ(com::ComObject<TestControl>::Create(&raw), S_OK);
        control.Attach(raw);
        ASSERT_EQ(site->Attach(static_cast<IDispatch*>(control.Get())), S_OK);
    }

    Host host;
    ControlSite* site = nullptr;
    com::ComPtr<com::ComObject<TestControl>> control;
};

TEST_F(ControlSiteTest, ControlWidgetFillsTheSite)
{
    ASSERT_NE(site->ControlWidget(), nullptr);
    EXPECT_EQ(site->ControlWidget(), control->Widget());
    // The size comes from the geometry given to the site in SetUp, before the control was
    // attached; the resize below checks that later changes follow too.
    EXPECT_EQ(control->Widget()->size(), QSize(40, 20));
    site->resize(70, 30);
    EXPECT_EQ(control->Widget()->size(), QSize(70, 30));
    // A full round trip: the handle is read by name through the control's dispatch interface and
    // then looked up again, and must lead to the same widget.
    EXPECT_EQ(WindowFromHandle(HWND(site->Driver().Get("hWnd").lVal)), control->Widget());
}

// Dialogs find their sites among their other widgets by type: a label or
// the control's own widget is no site, whatever its name.
TEST_F(ControlSiteTest, OnlySitesAreFoundAsSites)
{
    auto* label = new QLabel(QStringLiteral("Frame2"), &host);
    label->setObjectName("Frame2");
    // The search goes through all descendants, so it also passes the label and the control's
    // widget inside the site; comparing the whole list proves that neither is taken for a site.
    EXPECT_EQ(host.findChildren<ControlSite*>(), QList<ControlSite*>{site});
    // Qt matches the type through its meta-object, so ControlSite needs its own Q_OBJECT;
    // otherwise the search would match its nearest base that has one, and the label would be found
    // here.
    EXPECT_EQ(host.findChild<ControlSite*>("Frame2"), nullptr);
    EXPECT_EQ(host.findChild<ControlSite*>("Frame1"), site);
}

// The host's map starts empty, so the first half sees only the site's defaults: user mode on, the
// site's object name as display name, and not the default button. The second half fills the map
// and sees the host's values win.
TEST_F(ControlSiteTest, AmbientsComeFromTheNearestSourceElseTheDefaults)
{
    com::Variant value;
    EXPECT_TRUE(control->AmbientUserMode());
    ASSERT_TRUE(control->GetAmbientProperty(DISPID_AMBIENT_DISPLAYNAME, value));
    EXPECT_EQ(com::VarType<std::string>::From(value), "Frame1");
    ASSERT_TRUE(control->GetAmbientProperty(DISPID_AMBIENT_DISPLAYASDEFAULT, value));
    EXPECT_EQ(value.boolVal, VARIANT_FALSE);
    // The palette has no default, so the query fails until the host supplies one. That makes it a
    // clear probe for the host's answer further down.
    EXPECT_FALSE(control->GetAmbientProperty(DISPID_AMBIENT_PALETTE, value));

    host.ambients[DISPID_AMBIENT_PALETTE] = com::Variant(LONG(77));
    host.ambients[DISPID_AMBIENT_USERMODE] = com::Variant(false);
    ASSERT_TRUE(control->GetAmbientProperty(DISPID_AMBIENT_PALETTE, value));
    EXPECT_EQ(value.lVal, 77);
    EXPECT_FALSE(control->AmbientUserMode());

    // Writing into the host's map tells the control nothing. The user mode changed as well and was
    // already read as false, because the control asks anew, yet only the id announced here appears
    // in its list.
    ControlSite::NotifyAmbientChange(&host, DISPID_AMBIENT_PALETTE);
    EXPECT_EQ(control->ambientChanges, std::vector<DISPID>{DISPID_AMBIENT_PALETTE});
}

// Checks the order of lookup: a value set on the site, then the host's, with a notice to the
// control whenever the site's own value is set or removed.
TEST_F(ControlSiteTest, TheSitesOwnAmbientsAnswerFirstAndTellTheControl)
{
    host.ambients[DISPID_AMBIENT_BACKCOLOR] = com::Variant(LONG(0x0000FF));
    // The host's value for the same id is covered, not overwritten: 0x00FF00 answers now, and
    // 0x0000FF comes back once the site's value is cleared.
    site->SetSiteAmbient(DISPID_AMBIENT_BACKCOLOR, com::Variant(LONG(0x00FF00)));
    site->SetSiteAmbient(DISPID_AMBIENT_FORECOLOR, com::Variant(LONG(0x112233)));
    EXPECT_EQ(control->ambientChanges, (std::vector<DISPID>{DISPID_AMBIENT_BACKCOLOR, DISPID_AMBIENT_FORECOLOR}));
    com::Variant value;
    ASSERT_TRUE(control->GetAmbientProperty(DISPID_AMBIENT_BACKCOLOR, value));
    EXPECT_EQ(value.lVal, 0x00FF00);
    ASSERT_TRUE(control->GetAmbientProperty(DISPID_AMBIENT_FORECOLOR, value)); // the host does not know it
    EXPECT_EQ(value.lVal, 0x112233);

    site->ClearSiteAmbient(DISPID_AMBIENT_BACKCOLOR);
    ASSERT_TRUE(control->GetAmbientProperty(DISPID_AMBIENT_BACKCOLOR, value));
    EXPECT_EQ(value.lVal, 0x0000FF);
    site->ClearSiteAmbient(DISPID_AMBIENT_FONT); // never set: the control hears nothing
    // Tells three outcomes apart. Without a notice for the cleared back colour the last entry
    // would still be the fore colour, and a notice for the font that was never set would have put
    // the font last.
    EXPECT_EQ(control->ambientChanges.back(), DISPID_AMBIENT_BACKCOLOR);
}

TEST_F(ControlSiteTest, PropertyNoticesReachTheHostWithTheControlId)
{
    // Sets the property as a script would, by name through dispatch. The change notice then comes
    // back through the site, which adds the 42 it was constructed with.
    site->Driver().Put("BackColor", com::Variant(LONG(0x123456)));
    EXPECT_EQ(control->GetBackColor(), 0x123456u);
    ASSERT_EQ(host.changed.size(), 1u);
    EXPECT_EQ(host.changed[0], std::make_pair(42, DISPID(DISPID_BACKCOLOR)));
    EXPECT_TRUE(control->IsModified());

    // The host is asked before the value changes, so a refusal leaves the caption empty and the
    // count of notices at the one from the back colour.
    host.allowEdits = false;
    site->Driver().Put("Caption", com::Variant("vetoed"));
    EXPECT_EQ(control->GetCaption(), "");
    EXPECT_EQ(host.changed.size(), 1u);
}

TEST_F(ControlSiteTest, MouseAndKeyEventsReachTheSinkByDispid)
{
    std::vector<std::vector<LONG>> seen;
    // Makes handlers that differ only in the id they record. The id is captured by value because
    // the parameter is gone when the event fires; seen is captured by reference and outlives the
    // events sent here.
    auto mouse = [&](DISPID id) {
        return [&seen, id](SHORT button, SHORT shift, LONG x, LONG y) { seen.push_back({id, button, shift, x, y}); };
    };
    site->Events().On(DISPID_MOUSEDOWN, mouse(DISPID_MOUSEDOWN)).On(DISPID_MOUSEUP, mouse(DISPID_MOUSEUP));
    site->Events().On(DISPID_CLICK, [&] { seen.push_back({DISPID_CLICK}); });
    // The key code arrives through a pointer, so its value is copied out while the event is
    // running.
    site->Events().On(DISPID_KEYDOWN, [&](SHORT* code, SHORT shift) { seen.push_back({DISPID_KEYDOWN, *code, shift}); });

    QWidget* w = control->Widget();
    // On a press the button counts among those held down, so LeftButton is given twice; the
    // release below passes NoButton, since nothing is held any more.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 4), w->mapToGlobal(QPointF(3, 4)), Qt::LeftButton,
                      Qt::LeftButton, Qt::ShiftModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(3, 4), w->mapToGlobal(QPointF(3, 4)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier);
    QApplication::sendEvent(w, &enter);
    EXPECT_TRUE(enter.isAccepted()); // claimed: the dialog does not see it
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(w, &escape);
    EXPECT_FALSE(escape.isAccepted());

    // Rows hold the id followed by the arguments. The left button gives 1, Shift gives 1 and
    // Control gives 2; Return arrives as 13 and Escape as 27. The click has no arguments and must
    // come after the mouse-up, and Escape is reported even though the control does not claim it.
    const std::vector<std::vector<LONG>> expected{{DISPID_MOUSEDOWN, 1, 1, 3, 4},
                                                  {DISPID_MOUSEUP, 1, 0, 3, 4},
                                                  {DISPID_CLICK},
                                                  {DISPID_KEYDOWN, 13, 2},
                                                  {DISPID_KEYDOWN, 27, 0}};
    EXPECT_EQ(seen, expected);
}

TEST_F(ControlSiteTest, UserAndDesignModePaintAlike)
{
    // The red part sits in the low byte, so 0x0000FF is the pure red expected from the pixel at
    // (10, 10), which lies inside the 40 by 20 control.
    control->SetBackColor(0x0000FF);
    // grab() paints at once instead of waiting for a paint event, so the mode set in the host at
    // that moment is the one in force.
    const QImage user = control->Widget()->grab().toImage();
    host.ambients[DISPID_AMBIENT_USERMODE] = com::Variant(false);
    const QImage design = control->Widget()->grab().toImage();
    EXPECT_EQ(user.pixelColor(10, 10), QColor(255, 0, 0));
    // Both images are brought to one format first, because images of different formats do not
    // compare equal; RGB32 also keeps alpha out of the comparison.
    EXPECT_EQ(user.convertToFormat(QImage::Format_RGB32), design.convertToFormat(QImage::Format_RGB32));
    // A lower bound, as showing the widget may have painted it before the two grabs.
    EXPECT_GE(control->draws, 2);
}

TEST_F(ControlSiteTest, FocusHookHearsTheControl)
{
    std::vector<bool> focus;
    site->SetFocusHook([&](bool got) { focus.push_back(got); });
    com::ComPtr<IOleControlSite> controlSite;
    // The control tells its site; the site tells the hook.
    QFocusEvent in(QEvent::FocusIn);
    QFocusEvent out(QEvent::FocusOut);
    // The events are sent straight to the widget, so the test does not depend on the window system
    // really activating the window.
    QApplication::sendEvent(control->Widget(), &in);
    QApplication::sendEvent(control->Widget(), &out);
    EXPECT_EQ(focus, (std::vector<bool>{true, false}));
}

// A container's own control-site answers: records each call and answers
// what the site's own would not.
class OwnControlSite : public IOleControlSite {
public:
    std::vector<std::string> calls;

    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    // Not reference counted: the object lives on the test's stack, so it must outlive its use by
    // the site.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    // Apart from OnFocus, each method answers with something other than S_OK, so the returned code
    // shows who handled the call.
    HRESULT OnControlInfoChanged() override { return Call("info", S_FALSE); }
    HRESULT LockInPlaceActive(BOOL) override { return Call("lock", E_NOTIMPL); }
    HRESULT GetExtendedControl(IDispatch**) override { return Call("extended", E_FAIL); }
    HRESULT TransformCoords(POINTL*, POINTF*, DWORD) override { return Call("transform", E_INVALIDARG); }
    HRESULT TranslateAccelerator(MSG*, DWORD) override { return Call("accelerator", E_NOTIMPL); }
    HRESULT OnFocus(BOOL got) override { return Call(got ? "focus in" : "focus out", S_OK); }
    HRESULT ShowPropertyFrame() override { return Call("frame", E_ACCESSDENIED); }

private:
    // Records the name before answering, so refused calls appear in the list just like accepted
    // ones.
    HRESULT Call(const char* name, HRESULT result)
    {
        calls.emplace_back(name);
        return result;
    }
};

TEST_F(ControlSiteTest, ContainerMayAnswerTheControlSiteCallsItself)
{
    std::vector<bool> focus;
    site->SetFocusHook([&](bool got) { focus.push_back(got); });
    OwnControlSite own;
    // Set after the control was attached, which shows that the replacement takes effect on a site
    // already in use.
    site->SetOleControlSite(&own);
    com::ComPtr<IOleControlSite> controlSite;
    // The interface is fetched once and used both before and after the replacement is removed. The
    // same pointer gives different answers, so the choice of who answers is made at each call.
    ASSERT_EQ(control->ClientSite()->QueryInterface(IOleControlSite::Iid, controlSite.ReleaseAndGetVoidAddress()),
              S_OK);
    POINTL himetric{2540, 2540};
    POINTF container{};
    EXPECT_EQ(controlSite->OnControlInfoChanged(), S_FALSE);
    EXPECT_EQ(controlSite->LockInPlaceActive(TRUE), E_NOTIMPL);
    EXPECT_EQ(controlSite->GetExtendedControl(nullptr), E_FAIL);
    EXPECT_EQ(controlSite->TransformCoords(&himetric, &container, XFORMCOORDS_SIZE | XFORMCOORDS_HIMETRICTOCONTAINER),
              E_INVALIDARG);
    EXPECT_EQ(controlSite->TranslateAccelerator(nullptr, 0), E_NOTIMPL);
    EXPECT_EQ(controlSite->ShowPropertyFrame(), E_ACCESSDENIED);
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(control->Widget(), &in);
    // The first six calls come from the test; the last comes from the control itself when its
    // widget receives the focus event.
    EXPECT_EQ(own.calls, (std::vector<std::string>{"info", "lock", "extended", "transform", "accelerator", "frame",
                                                   "focus in"}));
    // The replacement takes the focus call in place of the site, so the site's hook stays silent.
    EXPECT_TRUE(focus.empty());

    // Without it the site answers again, and its hook hears the focus.
    site->SetOleControlSite(nullptr);
    // The same call gave E_NOTIMPL while the replacement was in place.
    EXPECT_EQ(controlSite->LockInPlaceActive(TRUE), S_OK);
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(control->Widget(), &out);
    // Only the loss of focus is here: the earlier gain went to the replacement and is not
    // delivered later.
    EXPECT_EQ(focus, std::vector<bool>{false});
    EXPECT_EQ(own.calls.size(), 7u);
}

// A control that answers no IConnectionPointContainer: it fires nothing.
class SilentControl : public TestControl {
public:
    static const com::InterfaceEntry* InterfaceMap()
    {
        // Only the interfaces named here can be queried, whatever else the base classes implement,
        // and that is what leaves out the connection points.
        return com::InterfaceMapOf<SilentControl, IDispatch, IWindowedControl>();
    }
};

TEST(ControlSiteAttach, AControlWithoutConnectionPointsIsHostedWithoutSinks)
{
    beacon_testing::EnsureWidgetApplication();
    Host host;
    host.resize(60, 40);
    auto* site = new ControlSite(&host, 7);
    site->setGeometry(0, 0, 30, 20);
    com::ComObject<SilentControl>* raw = nullptr;
    ASSERT_EQ(com::ComObject<SilentControl>::Create(&raw), S_OK);
    com::ComPtr<com::ComObject<SilentControl>> control;
    control.Attach(raw);
    // Sinks are optional: attaching succeeds and the widget is fitted to the site even though
    // there is nothing to connect events to.
    ASSERT_EQ(site->Attach(static_cast<IDispatch*>(control.Get())), S_OK);
    ASSERT_NE(site->ControlWidget(), nullptr);
    EXPECT_EQ(site->ControlWidget()->size(), QSize(30, 20));
    site->Destroy();
    // The test's own reference keeps the control object alive past Destroy, so it can still be
    // asked and must report that its widget is gone.
    EXPECT_EQ(control->Widget(), nullptr);
}

TEST(ControlSiteCreate, UnknownClassTextsFail)
{
    beacon_testing::EnsureWidgetApplication();
    ControlSite site;
    // The text has the braces of a class id but no valid id between them. The failure must be
    // reported as a bad class string and leave the site without a control.
    EXPECT_EQ(site.Create("{not a guid}"), CO_E_CLASSSTRING);
    EXPECT_EQ(site.Control(), nullptr);
}

} // namespace
