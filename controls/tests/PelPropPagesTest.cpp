#include "PelControlsFixture.h"
#include "PelTestValues.h"

#include "PelControls/PelControlsIds.h"
#include "platform/com/ControlInterfaces.h"
#include "platform/ui/ControlSite.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalAnswers.h"
#include "platform/ui/WindowHandles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QWidget>

#include <string>

using namespace platform;
using namespace PelControlsLib;

namespace {

// One edit on one page: the dialog control, what is put in it (text for an
// edit, an index for a drop list, "1" or "0" for a check box), and the
// property that must read back the value after Apply (as text: true is "-1").
struct PageEdit {
    const char* progId;
    CLSID page;
    int item;
    const char* input;
    const char* property;
    const char* expected;
};

class PelPropPages : public PelControlsFixture, public ::testing::WithParamInterface<PageEdit> {};

TEST_P(PelPropPages, ApplyChangesTheControl)
{
    const PageEdit& e = GetParam();
    QWidget dialog, frame;
    ui::ControlSite site(&dialog, 1);
    ASSERT_EQ(site.Create(e.progId), S_OK);
    com::ComPtr<ISpecifyPropertyPages> specify;
    ASSERT_EQ(site.Control()->QueryInterface(ISpecifyPropertyPages::Iid, specify.ReleaseAndGetVoidAddress()), S_OK);
    CAUUID pages{};
    ASSERT_EQ(specify->GetPages(&pages), S_OK);
    bool offered = false;
    for (ULONG i = 0; i < pages.cElems; ++i) offered = offered || pages.pElems[i] == e.page;
    CoTaskMemFree(pages.pElems);
    EXPECT_TRUE(offered);

    com::ComPtr<IPropertyPage> page;
    ASSERT_EQ(CoCreateInstance(e.page, nullptr, CLSCTX_INPROC_SERVER, IPropertyPage::Iid, page.ReleaseAndGetVoidAddress()),
              S_OK);
    IUnknown* objects[] = {site.Control()};
    ASSERT_EQ(page->SetObjects(1, objects), S_OK);
    const gdi::RECT bounds{0, 0, 250, 220};
    ASSERT_EQ(page->Activate(ui::WindowHandle(&frame), &bounds, TRUE), S_OK);
    QWidget* item = frame.findChild<QWidget*>(QString::number(e.item));
    ASSERT_NE(item, nullptr);
    if (auto* edit = qobject_cast<QLineEdit*>(item))
        edit->setText(e.input);
    else if (auto* list = qobject_cast<QComboBox*>(item))
        list->setCurrentIndex(std::stoi(e.input));
    else if (auto* check = qobject_cast<QCheckBox*>(item))
        check->setChecked(std::string(e.input) == "1");
    EXPECT_EQ(page->IsPageDirty(), S_OK);
    ASSERT_EQ(page->Apply(), S_OK);
    EXPECT_EQ(TextOf(site.Driver().Get(e.property)), e.expected);
    page->Deactivate();
}

INSTANTIATE_TEST_SUITE_P(
    Pages, PelPropPages,
    ::testing::Values(
        PageEdit{"PelControls.PelTextCtrl.1", CLSID_PelTextPropPage, 210, "2", "TextPosition", "2"},
        PageEdit{"PelControls.PelScrollCtrl.1", CLSID_PelScrollPropPage, 220, "250", "TopPosition", "250"},
        PageEdit{"PelControls.PelCheckCtrl.1", CLSID_PelCheckPropPage, 218, "Remember me", "Caption", "Remember me"},
        PageEdit{"PelControls.PelRadioCtrl.1", CLSID_PelRadioPropPage, 229, "4", "GroupId", "4"},
        PageEdit{"PelControls.PelPushCtrl.1", CLSID_PelPushPropPage, 203, "150", "RepeatRate", "150"},
        PageEdit{"PelControls.PelPushCtrl.1", CLSID_PelPushPicsPropPage, 221, "1", "PicOnly", "-1"},
        PageEdit{"PelControls.PelComboCtrl.1", CLSID_PelComboPropPage, 212, "1", "Sorted", "-1"},
        PageEdit{"PelControls.PelMEdit.1", CLSID_PelMEditPropPage, 204, "1", "ArrowSize", "1"},
        PageEdit{"PelControls.PelMEdit.1", CLSID_PelMEditPropPage, 2332, "75", "RepeatRate", "75"},
        PageEdit{"PelControls.PelMEdit.1", CLSID_PelMEditPropPageMore, 202, "##/##", "EditMask", "##/##"},
        PageEdit{"PelControls.PelMEdit.1", CLSID_PelMEditPropPageMore, 223, "1", "DisableDirectEntry", "-1"},
        PageEdit{"PelControls.PelTabsCtrl.1", CLSID_PelTabsPropPage, 228, "4", "NumTabs", "4"},
        PageEdit{"PelControls.PelTabsCtrl.1", CLSID_PelTabsPropPage, 232, "0", "TransparentNonTabArea", "0"}),
    [](const auto& info) { return std::to_string(info.index); });

// The page `clsid` shown in `frame` for `control`; null when any step fails.
com::ComPtr<IPropertyPage> OpenPage(const CLSID& clsid, IUnknown* control, QWidget& frame)
{
    com::ComPtr<IPropertyPage> page;
    IUnknown* objects[] = {control};
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IPropertyPage::Iid,
                                page.ReleaseAndGetVoidAddress())) ||
        FAILED(page->SetObjects(1, objects)) || FAILED(page->Activate(ui::WindowHandle(&frame), nullptr, TRUE)))
        return {};
    return page;
}

TEST_F(PelControlsFixture, ThePushButtonsStateBoxIsShownDisabledAndExchangesNothing)
{
    QWidget dialog, frame;
    ui::ControlSite site(&dialog, 1);
    ASSERT_EQ(site.Create("PelControls.PelPushCtrl.1"), S_OK);
    const com::ComPtr<IPropertyPage> page = OpenPage(CLSID_PelPushPropPage, site.Control(), frame);
    ASSERT_TRUE(page);
    auto* state = frame.findChild<QCheckBox*>("213");
    ASSERT_NE(state, nullptr);
    EXPECT_FALSE(state->isEnabled());
    EXPECT_EQ(page->Apply(), S_OK);
    page->Deactivate();
}

// The message an Apply that the page refuses shows (empty when it shows none or applies).
QString RefusalOfApply(IPropertyPage& page)
{
    ui::ScopedModalAnswers answers;
    QString shown;
    answers->Push([&](QDialog& box) {
        if (auto* m = qobject_cast<QMessageBox*>(&box)) shown = m->text();
        box.done(ui::IDOK);
    });
    return page.Apply() == E_FAIL ? shown : QString();
}

// A scroll position beyond a long is refused, not wrapped round.
TEST_F(PelControlsFixture, TheScrollPageRefusesAPositionBeyondALong)
{
    QWidget dialog, frame;
    ui::ControlSite site(&dialog, 1);
    ASSERT_EQ(site.Create("PelControls.PelScrollCtrl.1"), S_OK);
    const std::string before = TextOf(site.Driver().Get("TopPosition"));
    const com::ComPtr<IPropertyPage> page = OpenPage(CLSID_PelScrollPropPage, site.Control(), frame);
    ASSERT_TRUE(page);
    frame.findChild<QLineEdit*>("220")->setText("2147483648");
    EXPECT_EQ(RefusalOfApply(*page.Get()), "Please enter an integer.");
    EXPECT_EQ(TextOf(site.Driver().Get("TopPosition")), before);
    page->Deactivate();
}

// The tabs page keeps its "Transparent Non-Tab Area" box hidden, yet shows
// and applies the property; a count that is no number is refused.
TEST_F(PelControlsFixture, TheTabsPageExchangesItsHiddenBoxAndRefusesAnUnparsableCount)
{
    QWidget dialog, frame;
    ui::ControlSite site(&dialog, 1);
    ASSERT_EQ(site.Create("PelControls.PelTabsCtrl.1"), S_OK);
    site.Driver().Put("TransparentNonTabArea", com::Variant(false));
    const com::ComPtr<IPropertyPage> page = OpenPage(CLSID_PelTabsPropPage, site.Control(), frame);
    ASSERT_TRUE(page);
    auto* hidden = frame.findChild<QCheckBox*>("232");
    ASSERT_NE(hidden, nullptr);
    EXPECT_TRUE(hidden->isHidden());
    EXPECT_FALSE(hidden->isChecked());
    frame.findChild<QLineEdit*>("228")->setText("3x");
    EXPECT_EQ(RefusalOfApply(*page.Get()), "Please enter an integer.");
    EXPECT_EQ(site.Driver().Get("NumTabs").iVal, 1);
    frame.findChild<QLineEdit*>("228")->setText("2");
    hidden->setChecked(true);
    EXPECT_EQ(page->Apply(), S_OK);
    EXPECT_EQ(site.Driver().Get("NumTabs").iVal, 2);
    EXPECT_EQ(TextOf(site.Driver().Get("TransparentNonTabArea")), "-1");
    page->Deactivate();
}

// Every basic control registers as a control of the library with its page.
TEST_F(PelControlsFixture, EveryControlAndPageIsRegistered)
{
    const std::pair<CLSID, const char*> classes[] = {
        {CLSID_PelText, "PelText Control"},       {CLSID_PelScroll, "PelScroll Control"},
        {CLSID_PelCheck, "PelCheck Control"},     {CLSID_PelRadio, "PelRadio Control"},
        {CLSID_PelPush, "PelPush Control"},       {CLSID_PelCombo, "PelCombo Control"},
        {CLSID_PelTextPropPage, "PelText Property Page"}, {CLSID_PelPushPicsPropPage, "PelPush Pics Property Page"},
        {CLSID_PelMEdit, "PelMEdit Control"},     {CLSID_PelMEditPropPage, "PelMEdit Property Page"},
        {CLSID_PelMEditPropPageMore, "PelMEdit More Property Page"}, {CLSID_PelTabs, "PelTabs Control"},
        {CLSID_PelTabsPropPage, "PelTabs Property Page"}};
    for (const auto& [clsid, name] : classes) {
        com::ComPtr<IUnknown> object;
        EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IUnknown::Iid, object.ReleaseAndGetVoidAddress()),
                  S_OK)
            << name;
    }
}

} // namespace
