// Every language bundle of the main program holds every string, dialog text
// and picture the program asks for, each picture decodes, and its menu names
// the custom-report item as the program looks for it.
#include "VelBeaconBundle.h"
#include "WidgetApplicationFirst.h"
#include "app/shell/bars/MenuResource.h"

#include <QAction>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::locale::SatelliteBundle;

// The program's name, the title without a patient, the standard screens'
// names, the download entry, the shortcut bar's width and group titles.
const std::vector<std::uint32_t> kStrings = {128,  61204, 1000, 1001,  1002,  1003,  1004,  1005,  1006,
                                             1007, 1008,  1009, 61333, 61324, 61205, 61206, 61207, 61208};
// The About box: caption (the template id), name, version label, copyright, OK.
const std::vector<std::uint32_t> kAboutTexts = {1000, 1451, 1452, 1453, 1446};

struct Picture {
    std::uint32_t id;
    int size; // square side in pixels; 0: any size
};
// The splash screen, then the screens' title-bar icons (16) and their
// shortcut-bar and My Shortcuts items (32), the download entry's last.
const std::vector<Picture> kPictures = {{266, 0},  {333, 16}, {335, 32}, {358, 32}, {317, 16}, {316, 32}, {361, 32},
                                        {331, 16}, {330, 32}, {360, 32}, {325, 16}, {324, 32}, {323, 16}, {322, 32},
                                        {329, 16}, {328, 32}, {313, 16}, {312, 32}, {315, 16}, {314, 32}, {327, 16},
                                        {326, 32}, {320, 16}, {319, 32}, {318, 32}, {359, 32}};

class VelBeaconBundleTest : public WidgetApplicationFirst, public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        bundle = shell_testing::LoadVelBeaconBundle(GetParam());
        ASSERT_NE(bundle, nullptr) << shell_testing::VelBeaconBundlePath(GetParam());
    }
    std::unique_ptr<SatelliteBundle> bundle;
};

TEST_P(VelBeaconBundleTest, HoldsEveryString)
{
    for (std::uint32_t id : kStrings) {
        const auto text = bundle->FindString(id);
        ASSERT_TRUE(text.has_value()) << id;
        EXPECT_FALSE(text->empty()) << id;
    }
    EXPECT_EQ(bundle->FindString(128), "Glimra Beacon");
}

TEST_P(VelBeaconBundleTest, HoldsTheAboutBoxTexts)
{
    const auto source = bundle->ReadFile("dialogs/1000.txt");
    ASSERT_TRUE(source.has_value());
    std::string error;
    const auto table = platform::locale::ParseResourceTable(*source, &error);
    ASSERT_TRUE(table.has_value()) << error;
    for (std::uint32_t id : kAboutTexts) {
        ASSERT_TRUE(table->count(id)) << id;
        EXPECT_FALSE(table->at(id).empty()) << id;
    }
}

TEST_P(VelBeaconBundleTest, HoldsEveryPictureAndEachDecodes)
{
    for (const Picture& picture : kPictures) {
        const auto bytes = bundle->ReadFile("bitmaps/" + std::to_string(picture.id) + ".png");
        ASSERT_TRUE(bytes.has_value()) << picture.id;
        const QImage image = QImage::fromData(reinterpret_cast<const uchar*>(bytes->data()), int(bytes->size()), "PNG");
        ASSERT_FALSE(image.isNull()) << picture.id;
        if (picture.size) {
            EXPECT_EQ(image.width(), picture.size) << picture.id;
            EXPECT_EQ(image.height(), picture.size) << picture.id;
        }
    }
}

// The custom-report menu is found by the text of its popup's item 8, so
// every language names that item as string 61393 and its popup holds only the
// placeholder the list is found by.
TEST_P(VelBeaconBundleTest, NamesTheCustomReportItemAsItsString)
{
    const auto name = bundle->FindString(61393);
    ASSERT_TRUE(name.has_value());
    ASSERT_FALSE(name->empty());
    const auto menu = LoadPopupMenus(bundle.get(), 128);
    ASSERT_NE(menu, nullptr);
    int found = 0;
    for (QAction* top : menu->actions()) {
        const QMenu* popup = top->menu();
        if (!popup || popup->actions().size() <= 8) continue;
        QAction* item = popup->actions()[8];
        if (item->text().remove(QLatin1Char('&')).toStdString() != *name) continue;
        ++found;
        ASSERT_NE(item->menu(), nullptr) << top->text().toStdString();
        ASSERT_EQ(item->menu()->actions().size(), 1);
        EXPECT_EQ(item->menu()->actions()[0]->text(), QStringLiteral("<<Blank>>"));
    }
    EXPECT_EQ(found, 1);
}

// The messages in which the program speaks for itself at start-up (could not
// start, too few colours, screen too small, already running) carry its full
// name as their title, in the same language.
TEST_P(VelBeaconBundleTest, StartUpMessagesAreTitledWithTheProgramsFullName)
{
    const auto messages = SatelliteBundle::Load(std::string(std::getenv("BEACON_BIN_DIR")) + "/VelUtilities" +
                                                GetParam() + ".rcc");
    ASSERT_NE(messages, nullptr);
    const std::string name = bundle->FindString(128).value_or("");
    for (std::uint32_t id : {0x4F2F0010u, 0x4F2F0014u, 0x4F2F0016u, 0x4F2F0030u}) {
        const std::string text = messages->FindMessage(id).value_or("");
        EXPECT_EQ(text.substr(0, text.find('\n')), name) << std::hex << id;
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, VelBeaconBundleTest, ::testing::Values("ENU", "ENG"));

} // namespace
