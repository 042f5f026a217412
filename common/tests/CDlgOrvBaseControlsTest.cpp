// The library's controls inside a dialog of the system: what they get from
// it (palette, locale, the dialog font) and which keys they get.
#include "VelUtilities/CDlgOrvBase.h"
#include "VelUtilities/COrvScheme.h"
#include "VelUtilities/CPelCombo.h"
#include "VelUtilities/CPelText.h"
#include "VelUtilities/Locale.h"

#include "PelControlsRegistered.h"

#include "platform/ui/GdiHandleNumbers.h"
#include "platform/ui/WindowHandles.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>

using namespace VelUtilities;

namespace {

// Sets the library's locale to 1033 before each test, so that the 1031 given to a dialog can be
// told apart from it.
class CDlgOrvBaseControls : public PelControlsRegistered {
protected:
    void SetUp() override
    {
        PelControlsRegistered::SetUp();
        ASSERT_TRUE(VelUtilities::SetLocale(1033));
    }
    // Whether the combo's list is down.
    static bool Dropped(const CPelCombo& combo)
    {
        // The list is a top-level window of its own, so it is recognised by its object name and by
        // the handle of the combo it belongs to. If no such window exists, the list counts as
        // closed.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "PelComboWndList" &&
                w->property("pelOwner").toUInt() == platform::ui::WindowHandle(combo.ControlWidget()))
                return w->isVisible();
        return false;
    }
    static QImage Pixels(const CWndWrapperBase& control)
    {
        // Converted to one fixed format, because QImage treats images of different formats as
        // unequal even when they look the same.
        return control.ControlWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
};

TEST_F(CDlgOrvBaseControls, ALabelTakesTheDialogsPaletteLocaleAndFont)
{
    platform::gdi::HPALETTE palette = COrvScheme::GetPalette();
    CDlgOrvBase dialog(palette, 1031, 100, nullptr, 0, HF_APPLICATION);
    dialog.resize(300, 120);
    CPelText label, copy;
    ASSERT_TRUE(label.Create(nullptr, "", WS_CHILD | WS_VISIBLE, {0, 0, 160, 30}, &dialog, 1));
    ASSERT_TRUE(copy.Create(nullptr, "", WS_CHILD | WS_VISIBLE, {0, 40, 160, 70}, &dialog, 2));

    platform::com::Variant value;
    ASSERT_TRUE(label.Ambient(platform::ui::DISPID_AMBIENT_PALETTE, &value));
    // The palette arrives as a handle number in a signed field, hence the cast before comparing.
    EXPECT_EQ(static_cast<std::uint32_t>(value.lVal), platform::ui::HandleNumber(palette));
    ASSERT_TRUE(label.Ambient(platform::ui::DISPID_AMBIENT_LOCALEID, &value));
    EXPECT_EQ(value.lVal, 1031);
    platform::com::Variant font;
    ASSERT_TRUE(label.Ambient(platform::ui::DISPID_AMBIENT_FONT, &font));
    ASSERT_EQ(font.vt, VT_DISPATCH);
    font.pdispVal->AddRef();
    const COleFont dialogFont(font.pdispVal);
    std::uint8_t charSet = 0;
    double points = 0;
    char face[64] = {};
    COrvScheme::GetFontInf(charSet, points, face, sizeof face, COrvScheme::FNT_DIALOG);
    EXPECT_EQ(dialogFont.GetName(), face);
    // A currency value holds its amount times 10000, so 8.25 points are stored as 82500.
    EXPECT_EQ(dialogFont.GetSize().int64, std::llround(points * 10000));
    EXPECT_EQ(dialogFont.GetWeight(), 400);

    // The label draws its caption in that font: as a label given it as its own.
    label.SetCaption("Gly 123");
    copy.SetCaption("Gly 123");
    // Switched off so that the copy draws with the font set on the next line and not with the one
    // the dialog offers.
    copy.SetUseAmbientFont(false);
    copy.SetFont(dialogFont.Object());
    // Both labels measure 160 by 30 (the copy's rectangle runs from 40 to 70), so the images can
    // match pixel for pixel.
    EXPECT_EQ(Pixels(label), Pixels(copy));

    // This dialog differs in palette and locale, yet has to offer the very same font object; the
    // pointers are compared, not the font's properties.
    CDlgOrvBase second(nullptr, 1033, 100, nullptr, 0, HF_APPLICATION);
    CPelText other;
    ASSERT_TRUE(other.Create(nullptr, "", WS_CHILD | WS_VISIBLE, {0, 0, 160, 30}, &second, 1));
    platform::com::Variant otherFont;
    ASSERT_TRUE(other.Ambient(platform::ui::DISPID_AMBIENT_FONT, &otherFont));
    EXPECT_EQ(otherFont.pdispVal, font.pdispVal);
}

// Two Escapes are needed to show both halves: the first closes the list, and the second, with no
// list down, must leave the dialog open.
TEST_F(CDlgOrvBaseControls, EscapeReachesTheDroppedListAndNeverClosesTheDialog)
{
    CDlgOrvBase dialog(nullptr, 1033, 100, nullptr, 0, HF_APPLICATION);
    int finished = 0;
    // Counts every way the dialog could end, by accepting as well as by rejecting.
    QObject::connect(&dialog, &QDialog::finished, [&](int) { ++finished; });
    dialog.resize(200, 200);
    CPelCombo combo;
    ASSERT_TRUE(combo.Create(nullptr, "", WS_CHILD | WS_VISIBLE, {10, 10, 130, 32}, &dialog, 1));
    combo.AddItem("one", 1);
    combo.AddItem("two", 2);
    // Starts on "one", so that Down and Return later have to arrive at "two".
    combo.SelectItem(0);
    dialog.show();
    dialog.activateWindow();
    // Without an active window the focus would not settle on the combo and the keys would prove
    // nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QWidget* window = combo.ControlWidget();
    window->setFocus();

    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(20, 10));
    ASSERT_TRUE(Dropped(combo));
    // The click may have moved the focus; the keys are meant for the combo itself while its list
    // is down.
    window->setFocus();
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(Dropped(combo));
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(finished, 0);

    // Opens the list again for a choice by keyboard: Return has to take the entry and close the
    // list without ending the dialog.
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(20, 10));
    window->setFocus();
    QTest::keyClick(window, Qt::Key_Down);
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_FALSE(Dropped(combo));
    EXPECT_EQ(combo.GetSelectedText(), "two");
    EXPECT_EQ(finished, 0);
}

} // namespace
