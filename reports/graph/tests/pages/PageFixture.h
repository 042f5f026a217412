#pragma once
// The settings pages made in the test program (their module object is the
// program's, its satellites lie beside it) on the fixture patient's
// installation (the system store gives the relative ranges their dates),
// with the control library registered for the pages' controls. Each page
// gets a report double, a recording site and a shown parent window.
#include "PageDoubles.h"

#include "reports/common/COrvControlModuleExt.h"
#include "reports/graph/src/pages/GraphPageClasses.h"

#include "VelUtilities/CPelCombo.h"
#include "VelUtilities/CPelRadio.h"
#include "platform/com/Activation.h"
#include "platform/com/ComObject.h"
#include "platform/sys/Library.h"
#include "platform/ui/WindowHandles.h"
#include "testing/FixturePatient.h"
#include "testing/WidgetApplication.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace page_testing {

using platform::com::ComObject;
using platform::com::ComPtr;

// One installation for the whole program, gone before the program's statics.
class InstallationEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        beacon_testing::EnsureWidgetApplication();
        patient_ = std::make_unique<beacon::testing::FixturePatient>(beacon::testing::FixturePatient::Diary::None);
        const std::string bin = std::getenv("BEACON_BIN_DIR");
        ASSERT_EQ(controls_.Load(bin + "/PelControls.so"), 0u) << controls_.ErrorText();
        auto registerServer = reinterpret_cast<DllRegisterServerFn>(controls_.Symbol("DllRegisterServer"));
        ASSERT_NE(registerServer, nullptr);
        ASSERT_EQ(registerServer(), S_OK);
    }
    void TearDown() override { patient_.reset(); }

private:
    std::unique_ptr<beacon::testing::FixturePatient> patient_;
    platform::sys::Library controls_;
};

class PageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(ComObject<TestPageSite>::Create(site.ReleaseAndGetAddressOf()), S_OK);
        ASSERT_EQ(ComObject<FakeReport>::Create(report.ReleaseAndGetAddressOf()), S_OK);
        parent.resize(600, 520);
        parent.show();
    }
    void TearDown() override
    {
        if (page) {
            page->Deactivate();
            page->SetPageSite(nullptr);
        }
    }

    // A page of class P, given the report, the site, and activated in the parent.
    template <class P>
    P& Open()
    {
        ComObject<P>* made = nullptr;
        EXPECT_EQ(ComObject<P>::Create(&made), S_OK);
        page.Attach(static_cast<IPropertyPage*>(made));
        IUnknown* object = static_cast<VELGRIDREPORTSLib::IOrvReportSettings*>(report.Get());
        EXPECT_EQ(page->SetObjects(1, &object), S_OK);
        EXPECT_EQ(page->SetPageSite(site.Get()), S_OK);
        const platform::gdi::RECT bounds{0, 0, 400, 400};
        EXPECT_EQ(page->Activate(platform::ui::WindowHandle(&parent), &bounds, TRUE), S_OK);
        QApplication::processEvents();
        return *made;
    }

    template <class W = QWidget>
    static W* Child(QWidget* in, unsigned id)
    {
        return in ? in->findChild<W*>(QString::number(id)) : nullptr;
    }
    // The user checks a radio button.
    static void Click(QWidget* in, unsigned id)
    {
        auto* radio = Child<CPelRadio>(in, id);
        ASSERT_NE(radio, nullptr) << id;
        radio->SetChecked(true);
    }
    // The user moves a combo box's selection with a key.
    static void Press(QWidget* in, unsigned id, Qt::Key key)
    {
        auto* combo = Child<CPelCombo>(in, id);
        ASSERT_NE(combo, nullptr) << id;
        QWidget* window = combo->ControlWidget();
        window->setFocus();
        QTest::keyClick(window, key);
    }

    bool Dirty() { return page->IsPageDirty() == S_OK; }

    QWidget parent;
    ComPtr<ComObject<TestPageSite>> site;
    ComPtr<ComObject<FakeReport>> report;
    ComPtr<IPropertyPage> page;
};

} // namespace page_testing
