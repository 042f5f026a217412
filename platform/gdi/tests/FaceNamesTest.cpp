// The scheme's and the controls' face names draw with the fonts the
// installation brings, whatever else the machine has: a text in "Arial" is
// the same pixels as the same text in Liberation Sans, CJK characters come
// from the CJK font, and Qt's own widgets resolve the faces the same way.
#include "platform/gdi/FaceNames.h"

#include "testing/PixelCanvas.h"

#include "testing/GuiApplication.h"

#include <QFont>
#include <QFontInfo>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace platform::gdi;

namespace {

struct FaceCase {
    const char* name;
    const char* face;
    std::uint8_t pitchAndFamily;
    const char* family; // the installed font it must draw with
};

const FaceCase kFaces[] = {
    {"Arial", "Arial", 0, "Liberation Sans"},
    {"LowerCaseArial", "arial", 0, "Liberation Sans"},
    {"MsSansSerif", "MS Sans Serif", 0, "Liberation Sans"},
    {"Tahoma", "Tahoma", 0, "Liberation Sans"},
    {"TimesNewRoman", "Times New Roman", 0, "Liberation Serif"},
    {"CourierNew", "Courier New", 0, "Liberation Mono"},
};

// A font without a face goes by its family bits.
const FaceCase kFamilyBits[] = {
    {"NoFaceSwiss", "", FF_SWISS, "Liberation Sans"},
    {"NoFaceRoman", "", FF_ROMAN, "Liberation Serif"},
    {"NoFaceFixedPitch", "", FF_MODERN | FIXED_PITCH, "Liberation Mono"},
};

QImage Drawn(const std::string& face, std::uint8_t pitchAndFamily, const char* text)
{
    Canvas canvas(240, 30);
    LOGFONT lf;
    lf.lfHeight = -13;
    lf.lfPitchAndFamily = pitchAndFamily;
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", face.c_str());
    CFont font;
    font.CreateFontIndirect(lf);
    canvas.dc.SelectObject(static_cast<HFONT>(font));
    canvas.dc.SetBkMode(TRANSPARENT);
    canvas.dc.TextOut(2, 2, text);
    canvas.dc.SelectObject(static_cast<HFONT>(nullptr));
    return canvas.image;
}

// The drawn pixels alone: fonts of one text may differ in ascent.
QImage Ink(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) box |= QRect(x, y, 1, 1);
    return image.copy(box);
}

class FaceNamesTest : public ::testing::TestWithParam<FaceCase> {
protected:
    void SetUp() override { beacon_testing::EnsureGuiApplication(); }
};
using FaceNamesWidgetTest = FaceNamesTest;

TEST_P(FaceNamesTest, FaceDrawsWithItsInstalledFont)
{
    const FaceCase c = GetParam();
    const QImage mapped = Drawn(c.face, c.pitchAndFamily, "Meter Help Last Name");
    EXPECT_TRUE(mapped == Drawn(c.family, 0, "Meter Help Last Name")) << c.face << " is not drawn in " << c.family;
}

TEST_P(FaceNamesWidgetTest, QtWidgetsResolveTheFaceTheSameWay)
{
    const FaceCase c = GetParam();
    QFont font(QString::fromUtf8(c.face));
    font.setPixelSize(13);
    EXPECT_EQ(QFontInfo(font).family().toStdString(), c.family);
}

std::string CaseName(const ::testing::TestParamInfo<FaceCase>& info) { return info.param.name; }
INSTANTIATE_TEST_SUITE_P(Faces, FaceNamesTest, ::testing::ValuesIn(kFaces), CaseName);
INSTANTIATE_TEST_SUITE_P(FamilyBits, FaceNamesTest, ::testing::ValuesIn(kFamilyBits), CaseName);
INSTANTIATE_TEST_SUITE_P(Faces, FaceNamesWidgetTest, ::testing::ValuesIn(kFaces), CaseName);

TEST(FaceNames, CjkCharactersComeFromTheCjkFont)
{
    beacon_testing::EnsureGuiApplication();
    const char* name = "\xE5\xB1\xB1\xE7\x94\xB0\xE3\x82\x84\xE3\x81\xBE\xE3\x81\xA0"; // a name in kanji and kana
    const QImage drawn = Ink(Drawn("Arial", 0, name));
    ASSERT_FALSE(drawn.isNull());
    EXPECT_TRUE(drawn == Ink(Drawn("WenQuanYi Micro Hei", 0, name)));
}

TEST(FaceNames, AnUnmappedFaceKeepsItsNameAndTheCjkFontBehindIt)
{
    EXPECT_EQ(FamiliesForFace(QStringLiteral("DejaVu Sans")),
              (QStringList{QStringLiteral("DejaVu Sans"), QStringLiteral("WenQuanYi Micro Hei")}));
}

} // namespace
