// The program's dialog base takes the context's palette and locale, derives
// its help topic from the template and reads its texts from the satellite.
#include "app/shell/frame/CDlgAppBase.h"

#include "VelBeaconBundle.h"

#include "VelUtilities/COrvScheme.h"
#include "platform/com/ComError.h"
#include "testing/WidgetApplication.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {

class CDlgAppBaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        beacon_testing::EnsureWidgetApplication();
        bundle = shell_testing::LoadVelBeaconBundle("ENG");
        ASSERT_NE(bundle, nullptr);
        context.lcid = 2057;
        context.hPalette = COrvScheme::GetPalette();
        context.hResources = bundle.get();
    }
    std::unique_ptr<platform::locale::SatelliteBundle> bundle;
    S_APP_CONTEXT context;
};

TEST_F(CDlgAppBaseTest, TakesPaletteLocaleAndHelpFromTheContextAndTemplate)
{
    QWidget parent;
    CDlgAppBase dialog(&context, 1000, &parent);
    EXPECT_EQ(dialog.GetAppContext(), &context);
    EXPECT_EQ(dialog.GetPalette(), context.hPalette);
    EXPECT_EQ(dialog.GetLocale(), 2057u);
    EXPECT_EQ(dialog.GetTemplateId(), 1000u);
    EXPECT_EQ(dialog.GetDefaultHelpContext(), 0x20000u + 1000u);
    EXPECT_EQ(dialog.GetHelpFile(), HF_APPLICATION);
    EXPECT_EQ(dialog.parentWidget(), &parent);
}

TEST_F(CDlgAppBaseTest, TextsComeFromTheTemplatesTableInTheSatellite)
{
    struct Case {
        unsigned templateId;
        bool withSatellite;
        unsigned controlId;
        const char* text;
    };
    const Case cases[] = {
        {1000, true, 1000, "About Glimra Beacon"}, // the template's own id: the caption
        {1000, true, 1446, "OK"},
        {1000, true, 1999, ""},  // not in the table
        {1234, true, 1446, ""},  // a template without a table
        {1000, false, 1446, ""}, // no satellite
    };
    for (const Case& c : cases) {
        context.hResources = c.withSatellite ? bundle.get() : nullptr;
        CDlgAppBase dialog(&context, c.templateId, nullptr);
        EXPECT_EQ(dialog.DialogText(c.controlId), c.text) << c.templateId << " " << c.controlId;
    }
}

TEST_F(CDlgAppBaseTest, NoContextIsAPointerError)
{
    try {
        CDlgAppBase dialog(nullptr, 1000, nullptr);
        FAIL() << "built without a context";
    } catch (const platform::com::ComError& e) {
        EXPECT_EQ(e.Code(), E_POINTER);
    }
}

} // namespace
