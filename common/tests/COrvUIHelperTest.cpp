/*
 * Covers what COrvUIHelper offers a window: help file paths and help calls, ambient properties for
 * hosted controls, palette realization and background painting. A helper is built from a palette,
 * a locale and a help file kind, and its answers follow from these three. Help calls are observed
 * through a HelpRecorder instead of a viewer. The ambient properties also draw on COrvScheme, so
 * that test sets the library's locale first.
 */
#include "VelUtilities/COrvUIHelper.h"

#include "VelUtilities/COrvScheme.h"
#include "VelUtilities/Locale.h"

#include "platform/com/ComPtr.h"
#include "platform/gdi/CDC.h"
#include "platform/help/HelpRecorder.h"
#include "platform/oleobjects/OleFont.h"
#include "platform/sys/Library.h"
#include "platform/ui/AmbientSource.h"
#include "platform/ui/GdiHandleNumbers.h"

#include "testing/WidgetApplication.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

namespace gdi = platform::gdi;
using platform::com::Variant;
using platform::help::HelpCall;
using platform::help::HelpCommand;
using platform::help::HelpRecorder;

namespace {

std::string ProgramFolder()
{
    // Derived from the running program, so the expected paths hold wherever the tests are built or
    // installed.
    return std::filesystem::path(platform::sys::ModuleFileName(nullptr)).parent_path().string();
}

struct HelpPathCase {
    E_HELP_FILES file;
    unsigned long locale;
    const char* name; // "" when no path is built
};

TEST(COrvUIHelper, HelpFileNameIsTheProgramsFolderWithTheLanguageCode)
{
    // The language code is put between the base name and the extension. 9999 has no language of
    // its own and falls back to ENU, and HF_NONE builds no path at all.
    const HelpPathCase cases[] = {
        {HF_DIAGNOSTICS, 1031, "VelBeaconDiagDEU.hlp"}, {HF_DIAGNOSTICS, 1033, "VelBeaconDiagENU.hlp"},
        {HF_APPLICATION, 9999, "VelBeaconENU.hlp"},     {HF_APPLICATION, 2057, "VelBeaconENG.hlp"},
        {HF_APPLICATION, 3082, "VelBeaconESN.hlp"},     {HF_NONE, 1033, ""},
    };
    COrvUIHelper helper;
    for (const HelpPathCase& c : cases) {
        // Old content shows that the buffer is emptied even when no path is built.
        char buffer[522] = "stale";
        const int length = helper.BuildHelpFileName(c.file, c.locale, buffer, sizeof buffer);
        const std::string expected = *c.name ? ProgramFolder() + "/" + c.name : "";
        EXPECT_EQ(buffer, expected) << c.locale;
        EXPECT_EQ(length, static_cast<int>(expected.size())) << c.locale;
    }
}

TEST(COrvUIHelper, HelpFileNameThatDoesNotFitLeavesTheBufferEmpty)
{
    COrvUIHelper helper;
    // Far too small for any full path. The result must be 0 and an empty text, never a path cut
    // short.
    char buffer[8] = "stale";
    EXPECT_EQ(helper.BuildHelpFileName(HF_APPLICATION, 1033, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
}

TEST(COrvUIHelper, HelpPathIsBuiltOnceAndContextZeroOpensNothing)
{
    // The recorder is not passed to the helper, yet it receives the helper's calls, so it is
    // created before the first of them.
    HelpRecorder recorder;
    COrvUIHelper helper(nullptr, 1031, HF_DIAGNOSTICS);
    helper.DisplayHelp(nullptr, 0);
    EXPECT_TRUE(recorder.Calls().empty());
    helper.DisplayHelp(nullptr, 77);
    helper.SetLocale(1033); // the path built stays
    helper.DisplayContents(nullptr);
    // Still the DEU file for both calls, although the locale was 1033 by the time the contents
    // were asked for.
    const std::string file = ProgramFolder() + "/VelBeaconDiagDEU.hlp";
    EXPECT_EQ(recorder.Calls(),
              (std::vector<HelpCall>{{file, HelpCommand::Context, 77}, {file, HelpCommand::Contents, 0}}));
}

TEST(COrvUIHelper, WithoutHelpFileNoHelpOpens)
{
    HelpRecorder recorder;
    COrvUIHelper helper(nullptr, 1033, HF_NONE);
    helper.DisplayHelp(nullptr, 5);
    helper.DisplayContents(nullptr);
    EXPECT_TRUE(recorder.Calls().empty());
}

class COrvUIHelperAmbients : public ::testing::Test {
protected:
    // The palette and the dialog font come from the satellite, so it must be loaded before the
    // helper is asked for them.
    void SetUp() override { ASSERT_TRUE(VelUtilities::SetLocale(1033)); }
};

TEST_F(COrvUIHelperAmbients, PaletteLocaleAndTheSharedDialogFont)
{
    gdi::HPALETTE palette = COrvScheme::GetPalette();
    ASSERT_NE(palette, nullptr);
    COrvUIHelper helper(palette, 1031, HF_APPLICATION);

    Variant value;
    ASSERT_TRUE(helper.AmbientProperty(platform::ui::DISPID_AMBIENT_PALETTE, &value));
    EXPECT_EQ(value.vt, VT_I4);
    // The handle travels as a 32-bit number in a signed field, hence the cast before comparing.
    EXPECT_EQ(static_cast<std::uint32_t>(value.lVal), platform::ui::HandleNumber(palette));
    ASSERT_TRUE(helper.AmbientProperty(platform::ui::DISPID_AMBIENT_LOCALEID, &value));
    EXPECT_EQ(value.vt, VT_I4);
    // The helper answers with the locale it was built with, 1031, not with the 1033 set for the
    // library.
    EXPECT_EQ(value.lVal, 1031);
    // A property the helper does not supply is reported as false.
    EXPECT_FALSE(helper.AmbientProperty(platform::ui::DISPID_AMBIENT_USERMODE, &value));

    Variant font;
    ASSERT_TRUE(helper.AmbientProperty(platform::ui::DISPID_AMBIENT_FONT, &font));
    ASSERT_EQ(font.vt, VT_DISPATCH);
    platform::com::ComPtr<IFont> described;
    // The variant carries the font as IDispatch; its name, size and weight are read through IFont.
    ASSERT_EQ(font.pdispVal->QueryInterface(IidOf<IFont>(), described.ReleaseAndGetVoidAddress()),
              S_OK);
    std::uint8_t charSet = 0;
    double points = 0;
    char face[64] = {};
    COrvScheme::GetFontInf(charSet, points, face, sizeof face, COrvScheme::FNT_DIALOG);
    BSTR name = nullptr;
    CY size{};
    SHORT weight = 0;
    described->get_Name(&name);
    described->get_Size(&size);
    described->get_Weight(&weight);
    EXPECT_EQ(platform::com::BstrToUtf8(name), face);
    // The string returned by get_Name belongs to the caller and has to be freed here.
    SysFreeString(name);
    // CY counts in ten-thousandths, so a font of 8 points reads 80000.
    EXPECT_EQ(size.int64, std::llround(points * 10000));
    EXPECT_EQ(weight, 400);

    Variant again;
    COrvUIHelper other;
    ASSERT_TRUE(other.AmbientProperty(platform::ui::DISPID_AMBIENT_FONT, &again));
    // A helper built without any arguments returns the same object, so the font is shared between
    // helpers and must not be changed for one of them.
    EXPECT_EQ(again.pdispVal, font.pdispVal);
}

TEST(COrvUIHelper, RealizePaletteCountsItsEntriesAndZeroWithoutPalette)
{
    // Qt needs its application object before the first widget is created.
    beacon_testing::EnsureWidgetApplication();
    QWidget window;
    EXPECT_EQ(COrvUIHelper().RealizePalette(&window, false), 0u);
    gdi::LOGPALETTE log;
    log.palPalEntry.resize(3);
    gdi::CPalette palette;
    ASSERT_TRUE(palette.CreatePalette(log));
    EXPECT_EQ(COrvUIHelper(palette, 1033, HF_APPLICATION).RealizePalette(&window, true), 3u);
}

TEST(COrvUIHelper, EraseFillsTheClientAreaInTheBackColour)
{
    beacon_testing::EnsureWidgetApplication();
    QWidget window;
    // Smaller than the 8 by 8 image, so the fill has an edge to respect: (5, 3) is the last pixel
    // inside and (6, 3) the first to its right.
    window.resize(6, 4);
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::black);
    gdi::CDC dc;
    ASSERT_TRUE(dc.CreateForImage(image));
    COrvUIHelper helper;
    helper.EraseBkgnd(dc.GetSafeHdc(), &window);
    // This is CLR_DIALOG_BACK, 0x00E7D1B9. A COLORREF keeps red in its low byte, so B9, D1, E7
    // read as 185, 209, 231.
    EXPECT_EQ(image.pixel(5, 3), qRgb(185, 209, 231));
    EXPECT_EQ(image.pixel(6, 3), qRgb(0, 0, 0));
}

} // namespace
