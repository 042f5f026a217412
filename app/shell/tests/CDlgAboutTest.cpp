// The About box shows the program's product version (this test program is
// stamped with a file version that differs from it) and closes as OK when its
// push button is clicked.
#include "app/shell/frame/CDlgAbout.h"

#include "PelControlsRegistration.h"
#include "ShellFixture.h"
#include "VelBeaconBundle.h"

#include "VelUtilities/PelControls.h"
#include "common/errorlog/ErrorLog.h"
#include "platform/com/Activation.h"
#include "platform/sys/Library.h"
#include "platform/ui/ControlSite.h"
#include "platform/ui/ModalAnswers.h"
#include "testing/WidgetApplication.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using PelControlsLib::PelStockDisp::Caption;

class CDlgAboutTest : public shell_testing::ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        beacon_testing::EnsureWidgetApplication();
        bundle = shell_testing::LoadVelBeaconBundle("ENU");
        ASSERT_NE(bundle, nullptr);
        context.hResources = bundle.get();
    }
    static void RegisterControls() { shell_testing::RegisterControls(); }
    std::string Caption(const CDlgAbout& dialog, int id) const
    {
        platform::ui::ControlSite* site = dialog.Control(id);
        if (!site) return "<none>";
        const platform::com::Variant text = site->Driver().Get(PelControlsLib::PelStockDisp::Caption);
        return QString::fromUtf16(text.bstrVal, int(SysStringLen(text.bstrVal))).toStdString();
    }

    std::unique_ptr<platform::locale::SatelliteBundle> bundle;
};

TEST_F(CDlgAboutTest, ShowsTheProductVersionAndItsTexts)
{
    RegisterControls();
    CDlgAbout dialog(&context, nullptr);
    ASSERT_TRUE(dialog.OnInitDialog());
    EXPECT_EQ(Caption(dialog, CDlgAbout::IDC_VERSION), "3.1.0.7"); // the file version is 3.0.0.12
    EXPECT_EQ(Caption(dialog, CDlgAbout::IDC_OK), "OK");
    EXPECT_EQ(dialog.windowTitle(), "About Glimra Beacon");
    EXPECT_EQ(dialog.findChild<QLabel*>("1451")->text(), "Glimra Beacon");
    EXPECT_EQ(dialog.GetDefaultHelpContext(), 0x20000u + 1000u);
}

TEST_F(CDlgAboutTest, TextsSitOnTheDialogsOwnBackgroundWithinItsMargins)
{
    RegisterControls();
    CDlgAbout dialog(&context, nullptr);
    ASSERT_TRUE(dialog.OnInitDialog());
    dialog.adjustSize();
    const QImage shot = dialog.grab().toImage();
    const QColor back = shot.pixelColor(2, 2);
    const QRect version = dialog.Control(CDlgAbout::IDC_VERSION)->geometry();
    EXPECT_EQ(shot.pixelColor(version.right() - 1, version.bottom() - 1), back);
    // Every text keeps the template's 12 pixels from the dialog's edges.
    QWidget* texts[] = {dialog.findChild<QLabel*>("1451"), dialog.findChild<QLabel*>("1453"),
                        dialog.Control(CDlgAbout::IDC_VERSION)};
    for (QWidget* text : texts) {
        ASSERT_NE(text, nullptr);
        const QRect place = text->geometry();
        EXPECT_GE(place.left(), 12) << text->objectName().toStdString();
        EXPECT_LE(place.right(), dialog.width() - 13) << text->objectName().toStdString();
        if (auto* label = qobject_cast<QLabel*>(text)) {
            EXPECT_LE(place.left() + label->fontMetrics().horizontalAdvance(label->text()), dialog.width() - 12)
                << label->text().toStdString();
        }
    }
}

TEST_F(CDlgAboutTest, ClickOnThePushButtonClosesItAsOk)
{
    RegisterControls();
    platform::ui::ScopedModalAnswers answers;
    std::string version;
    answers->Push([&](QDialog& shown) {
        auto& about = static_cast<CDlgAbout&>(shown);
        version = Caption(about, CDlgAbout::IDC_VERSION);
        QWidget* push = about.Control(CDlgAbout::IDC_OK)->ControlWidget();
        QTest::mouseClick(push, Qt::LeftButton, {}, QPoint(5, 5));
    });
    CDlgAbout dialog(&context, nullptr);
    EXPECT_EQ(dialog.DoModal(), 1);
    EXPECT_EQ(version, "3.1.0.7");
    EXPECT_EQ(answers->Unanswered(), 0u);
}

TEST_F(CDlgAboutTest, WithoutTheControlLibraryItDoesNotOpenAndSaysWhy)
{
    platform::ui::ScopedModalAnswers answers; // the control library is not registered
    CDlgAbout dialog(&context, nullptr);
    EXPECT_EQ(dialog.DoModal(), -1);
    EXPECT_TRUE(answers->Titles().empty());
    EXPECT_NE(FolderLog().find("[_com_error in CDlgAbout::OnInitDialog]"), std::string::npos) << FolderLog();
}

} // namespace
