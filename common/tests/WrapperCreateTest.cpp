// Creating a control wrapper: where the window goes, the state read from a
// persistence file, and what a failure leaves (nothing).
#include "VelUtilities/CPelCombo.h"
#include "VelUtilities/CPelFrame.h"
#include "VelUtilities/CPelText.h"

#include "PelControlsRegistered.h"
#include "WrapperRecordingControl.h"

#include "platform/com/ComError.h"
#include "platform/com/Guid.h"
#include "platform/com/PropertyBag.h"

#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using platform::com::ComError;
using platform::com::ComPtr;
using platform::com::PropertyBag;
using namespace VelUtilities;

namespace {

// A wrapper of a class nobody registered.
class UnregisteredWrapper : public CWndWrapperBase {
public:
    // Create is expected to fail with REGDB_E_CLASSNOTREG for this id, so it must stay out of
    // whatever the fixture's base registers.
    const CLSID& GetClsid() const override { return kClsid; }
    static constexpr CLSID kClsid = platform::com::MakeGuid("{3A0C51E2-5B7D-4F0E-9A61-2C4D8E7F9B10}");
};

// Fixture for the tests and for the failure cases. SavedLabel is public because the case lambdas
// call it from outside the class; host and dir are protected, so those lambdas receive them as
// arguments instead.
class WrapperCreate : public PelControlsRegistered {
public:
    // The stream form of a label's bag with caption "Saved" and border type 2.
    std::string SavedLabel()
    {
        // The label is a local, so its window leaves host on return. Otherwise the failure test,
        // which expects host to have no child widgets, would find it.
        CPelText label;
        // EXPECT rather than ASSERT, since a fatal assertion returns void and this function
        // returns a string.
        EXPECT_TRUE(label.Create(nullptr, "", WS_CHILD, {0, 0, 80, 20}, &host, 1));
        label.SetCaption("Saved");
        label.SetBorderType(2);
        ComPtr<platform::com::IPersistBag> persist;
        EXPECT_EQ(label.Control()->QueryInterface(platform::com::IPersistBag::Iid, persist.ReleaseAndGetVoidAddress()),
                  S_OK);
        PropertyBag bag;
        EXPECT_EQ(persist->SaveToBag(bag), S_OK);
        const std::vector<std::uint8_t> bytes = bag.Save();
        // Copied by range, so zero bytes inside the stream are kept; a C string would end at the
        // first one.
        return std::string(bytes.begin(), bytes.end());
    }

protected:
    // Parent of the wrappers under test. These are locals of the test bodies and die before host
    // does, so Qt does not try to delete a child that lives on the stack.
    QWidget host;
    beacon::testing::TempDir dir;
};

TEST_F(WrapperCreate, TheWindowTakesNameStyleRectangleParentAndIdButNotClassNameOrContext)
{
    int context = 0;
    CPelText text;
    ASSERT_TRUE(
        text.Create("NoSuchWindowClass", "Label", WS_CHILD | WS_VISIBLE, {10, 20, 110, 44}, &host, 1234, &context));
    EXPECT_EQ(text.CreateError(), S_OK);
    EXPECT_EQ(text.parentWidget(), &host);
    // The rectangle is given as left, top, right, bottom, while QRect takes a width and a height:
    // 110 - 10 = 100 and 44 - 20 = 24.
    EXPECT_EQ(text.geometry(), QRect(10, 20, 100, 24));
    EXPECT_EQ(text.ControlId(), 1234);
    EXPECT_EQ(text.objectName(), "1234");
    EXPECT_EQ(text.windowTitle(), "Label");
    // The host is not shown here, so isVisible would be false; isVisibleTo asks whether the window
    // would appear once its parent does.
    EXPECT_TRUE(text.isVisibleTo(&host));
    EXPECT_TRUE(text.isEnabled());
    ASSERT_NE(text.ControlWidget(), nullptr);
    EXPECT_EQ(text.ControlWidget()->size(), QSize(100, 24));
    // A system colour goes to the control and back unchanged.
    text.SetForeColor(0x80000012);
    EXPECT_EQ(text.GetForeColor(), 0x80000012u);

    CPelText hidden;
    ASSERT_TRUE(hidden.Create(nullptr, "", WS_CHILD | WS_DISABLED, {0, 0, 50, 20}, &host, 7));
    EXPECT_FALSE(hidden.isVisibleTo(&host));
    EXPECT_FALSE(hidden.isEnabled());
}

// A control created disabled and enabled later is usable: its window takes
// the keyboard and the mouse as its control does; disabling it again
// disables both.
TEST_F(WrapperCreate, EnablingAControlMadeDisabledEnablesItsWindow)
{
    struct Case {
        const char* name;
        DWORD style;
        bool enabled; // what SetEnabled is given
    };
    // The first two cases change the state Create set up; the third sets the same state again and
    // must leave the control disabled.
    const Case cases[] = {{"made disabled, enabled", WS_DISABLED, true},
                          {"made enabled, disabled", 0, false},
                          {"made disabled, left disabled", WS_DISABLED, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPelText text;
        ASSERT_TRUE(text.Create(nullptr, "", WS_CHILD | WS_VISIBLE | c.style, {0, 0, 50, 20}, &host, 7));
        text.SetEnabled(c.enabled);
        EXPECT_EQ(text.GetEnabled(), c.enabled);
        ASSERT_NE(text.ControlWidget(), nullptr);
        // Checks the control's own widget, because a property that reads back true says nothing
        // about whether Qt delivers input to that widget.
        EXPECT_EQ(text.ControlWidget()->isEnabled(), c.enabled);
    }
}

TEST_F(WrapperCreate, TheStateComesFromThePersistenceFile)
{
    const std::string file = dir.WriteFile("label.bag", SavedLabel());
    CPelText text;
    // "Label" is the window name, not the caption: the caption read below is the one saved in the
    // file. The id still comes from the call, 5 here, although the saved label had 1.
    ASSERT_TRUE(text.Create("Label", WS_CHILD | WS_VISIBLE, {0, 0, 80, 20}, &host, 5, file));
    EXPECT_EQ(text.GetCaption(), "Saved");
    EXPECT_EQ(text.GetBorderType(), 2);
    EXPECT_EQ(text.ControlId(), 5);
}

// One way for Create to fail. The function returns what Create returned, after checking the
// wrapper while it still exists.
struct FailureCase {
    const char* name;
    std::function<bool(WrapperCreate& test, QWidget& host, const beacon::testing::TempDir& dir)> create;
};

class WrapperCreateFailure : public WrapperCreate, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(WrapperCreateFailure, LeavesNoControlAndNoChildWindow)
{
    const FailureCase& c = GetParam();
    // The wrapper is gone once this returns, so a child found in host below would be a window left
    // behind by the failed creation.
    EXPECT_FALSE(c.create(*this, host, dir));
    EXPECT_TRUE(host.findChildren<QWidget*>().isEmpty());
}

// Each case creates into `host` and checks the wrapper it made.
bool Fails(CWndWrapperBase& wrapper, bool created, HRESULT code)
{
    // Create has already run as an argument of this call, and the wrapper comes by reference, so
    // these checks see its state after the failure.
    EXPECT_EQ(wrapper.CreateError(), code);
    EXPECT_EQ(wrapper.Control(), nullptr);
    EXPECT_EQ(wrapper.parentWidget(), nullptr);
    EXPECT_THROW(wrapper.AboutBox(), ComError);
    return created;
}

bool FromFile(QWidget& host, const std::string& file, bool storage, HRESULT code)
{
    CPelText text;
    return Fails(text, text.Create("", WS_CHILD | WS_VISIBLE, {0, 0, 80, 20}, &host, 5, file, storage), code);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WrapperCreateFailure,
    ::testing::Values(
        FailureCase{"unregistered class",
                    [](WrapperCreate&, QWidget& host, const beacon::testing::TempDir&) {
                        UnregisteredWrapper w;
                        return Fails(w, w.Create(nullptr, "", WS_CHILD | WS_VISIBLE, {0, 0, 80, 20}, &host, 5),
                                     REGDB_E_CLASSNOTREG);
                    }},
        FailureCase{"missing file",
                    [](WrapperCreate&, QWidget& host, const beacon::testing::TempDir& dir) {
                        return FromFile(host, dir.File("none.bag"), false, STG_E_FILENOTFOUND);
                    }},
        FailureCase{"not a bag",
                    [](WrapperCreate&, QWidget& host, const beacon::testing::TempDir& dir) {
                        return FromFile(host, dir.WriteFile("text.bag", "Caption=Saved\n"), false, STG_E_INVALIDHEADER);
                    }},
        FailureCase{"bag cut short",
                    [](WrapperCreate& test, QWidget& host, const beacon::testing::TempDir& dir) {
                        std::string bag = test.SavedLabel();
                        // Losing three bytes at the end leaves the start of the stream intact, so
                        // the expected error is a failed read and not a bad header as in the case
                        // above.
                        bag.resize(bag.size() - 3);
                        return FromFile(host, dir.WriteFile("short.bag", bag), false, STG_E_READFAULT);
                    }},
        FailureCase{"storage form",
                    [](WrapperCreate& test, QWidget& host, const beacon::testing::TempDir& dir) {
                        // The file content is good; the storage flag alone makes this fail.
                        return FromFile(host, dir.WriteFile("label.bag", test.SavedLabel()), true, E_NOTIMPL);
                    }}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return beacon::testing::TestNameFrom(info.param.name); });

TEST_F(WrapperCreate, AFailedCallThrowsItsCode)
{
    CPelCombo combo;
    auto control = WrapperRecordingControl::Make();
    ASSERT_EQ(combo.Attach(static_cast<IDispatch*>(control.Get())), S_OK);
    // Set after Attach, so that the failure meets GetItemData and not the attaching.
    control->failWith = HRESULT(0x80040201);
    try {
        combo.GetItemData(3);
        FAIL() << "no throw";
    } catch (const ComError& e) {
        EXPECT_EQ(e.Code(), HRESULT(0x80040201));
    }
    // A wrapper with no control attached throws as well, instead of returning a count of zero.
    EXPECT_THROW(CPelCombo().GetCount(), ComError);
}

TEST_F(WrapperCreate, AComboKeepsEachEntrysValueAndAFrameWithoutPictureGivesAnEmptyPicture)
{
    CPelCombo combo;
    ASSERT_TRUE(combo.Create(nullptr, "", WS_CHILD | WS_VISIBLE, {0, 0, 120, 22}, &host, 1));
    EXPECT_EQ(combo.AddItem("first", 41), 0);
    EXPECT_EQ(combo.AddItem("second", 42), 1);
    // A negative value shows that the sign survives, and entry 1 must still hold 42 afterwards.
    combo.SetItemData(0, -7);
    EXPECT_EQ(combo.GetItemData(0), -7);
    EXPECT_EQ(combo.GetItemData(1), 42);
    combo.SelectItem(1);
    EXPECT_EQ(combo.GetSelectedText(), "second");

    CPelFrame frame;
    ASSERT_TRUE(frame.Create(nullptr, "", WS_CHILD | WS_VISIBLE, {0, 30, 120, 80}, &host, 2));
    const CPicture picture = frame.GetPicture();
    EXPECT_EQ(picture.Object(), nullptr);
}

} // namespace
