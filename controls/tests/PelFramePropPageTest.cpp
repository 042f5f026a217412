/*
 * Drives the frame control's property page through the calls a property frame makes. SetUp hosts a
 * control, puts two known values into it, then gives the page a site, the control and a window, so
 * each test starts with an active page. The tests edit the page's child widgets and compare the
 * notices sent to the site, the page's dirty state and the control's own properties.
 */
#include "PelControlsFixture.h"

#include "PelControls/PelControlsIds.h"
#include "platform/com/ComObject.h"
#include "platform/com/ControlInterfaces.h"
#include "platform/com/DispatchDriver.h"
#include "platform/ui/ControlSite.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalAnswers.h"
#include "platform/ui/PropertyFrame.h"
#include "platform/ui/WindowHandles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>

#include <vector>

using namespace platform;
using namespace PelControlsLib;

namespace {

// A property frame as far as the page sees it: it records status changes.
class TestPageSite : public com::ComObjectRoot, public IPropertyPageSite {
public:
    static const com::InterfaceEntry* InterfaceMap() { return com::InterfaceMapOf<TestPageSite, IPropertyPageSite>(); }
    // Flags in order of arrival, so a test can tell one notice from several.
    std::vector<DWORD> statuses;
    HRESULT OnStatusChange(DWORD flags) override
    {
        statuses.push_back(flags);
        return S_OK;
    }
    HRESULT GetLocaleID(LCID* lcid) override
    {
        *lcid = 1033;
        return S_OK;
    }
    // The out pointer is cleared before failing, as COM asks, so a caller is never left with a
    // stray pointer.
    HRESULT GetPageContainer(IUnknown** container) override
    {
        *container = nullptr;
        return E_NOTIMPL;
    }
    HRESULT TranslateAccelerator(MSG*) override { return S_FALSE; }
};

class PelFramePropPageTest : public PelControlsFixture {
protected:
    void SetUp() override
    {
        PelControlsFixture::SetUp();
        frameSite = new ui::ControlSite(&dialog, 1);
        ASSERT_EQ(frameSite->Create("PelControls.PelFrameCtrl.1"), S_OK);
        // Put before SetObjects, so the page finds these values when it first reads the control.
        frameSite->Driver().Put("DistanceApart", com::Variant(SHORT(5)));
        frameSite->Driver().Put("ShowLeft", com::Variant(false));

        com::ComPtr<ISpecifyPropertyPages> specify;
        ASSERT_EQ(frameSite->Control()->QueryInterface(ISpecifyPropertyPages::Iid, specify.ReleaseAndGetVoidAddress()),
                  S_OK);
        CAUUID pages{};
        ASSERT_EQ(specify->GetPages(&pages), S_OK);
        // Its own page, then the standard colour and picture pages.
        ASSERT_EQ(pages.cElems, 3u);
        EXPECT_EQ(pages.pElems[0], CLSID_PelFramePropPage);
        EXPECT_EQ(pages.pElems[1], ui::CLSID_StockColorPage);
        EXPECT_EQ(pages.pElems[2], ui::CLSID_StockPicturePage);
        // The array was allocated by GetPages and belongs to the caller.
        CoTaskMemFree(pages.pElems);

        ASSERT_EQ(CoCreateInstance(CLSID_PelFramePropPage, nullptr, CLSCTX_INPROC_SERVER, IPropertyPage::Iid,
                                   page.ReleaseAndGetVoidAddress()),
                  S_OK);
        com::ComObject<TestPageSite>* raw = nullptr;
        ASSERT_EQ(com::ComObject<TestPageSite>::Create(&raw), S_OK);
        pageSite.Attach(raw);
        // Site, objects, window: a property frame's order.
        ASSERT_EQ(page->SetPageSite(pageSite.Get()), S_OK);
        IUnknown* objects[] = {frameSite->Control()};
        ASSERT_EQ(page->SetObjects(1, objects), S_OK);
        const gdi::RECT bounds{0, 0, 250, 180};
        ASSERT_EQ(page->Activate(ui::WindowHandle(&frameDialog), &bounds, TRUE), S_OK);
    }
    void TearDown() override
    {
        // TearDown also runs when an assertion stopped SetUp early, and then page may still be
        // null.
        if (page) {
            page->Deactivate();
            // By the COM contract a null site makes the page release the one it holds.
            page->SetPageSite(nullptr);
        }
    }
    // Finds a page widget by its control id, which is its object name; null when the id or the
    // type W does not match.
    template <class W>
    W* Item(int id) const
    {
        return frameDialog.findChild<W*>(QString::number(id));
    }

    QWidget dialog;
    QWidget frameDialog;
    ui::ControlSite* frameSite = nullptr;
    com::ComPtr<IPropertyPage> page;
    com::ComPtr<com::ComObject<TestPageSite>> pageSite;
};

TEST_F(PelFramePropPageTest, ShowsTheValuesAndAppliesAnEdit)
{
    ASSERT_NE(Item<QLineEdit>(211), nullptr);
    EXPECT_EQ(Item<QLineEdit>(211)->text(), "5");
    EXPECT_FALSE(Item<QCheckBox>(203)->isChecked());
    EXPECT_TRUE(Item<QCheckBox>(201)->isChecked());
    EXPECT_EQ(Item<QComboBox>(209)->currentIndex(), 2);
    EXPECT_EQ(page->IsPageDirty(), S_FALSE);

    Item<QComboBox>(210)->setCurrentIndex(4);
    // Comparing the whole list proves that one edit sends exactly one notice.
    EXPECT_EQ(pageSite->statuses, std::vector<DWORD>{PROPPAGESTATUS_DIRTY});
    EXPECT_EQ(page->IsPageDirty(), S_OK);
    // Until Apply the edit lives in the page alone.
    EXPECT_EQ(frameSite->Driver().Get("InnerBorder").iVal, 0);
    ASSERT_EQ(page->Apply(), S_OK);
    EXPECT_EQ(frameSite->Driver().Get("InnerBorder").iVal, 4);
    EXPECT_EQ(page->IsPageDirty(), S_FALSE);
}

TEST_F(PelFramePropPageTest, ANonNumberIsRefusedAndNothingApplied)
{
    ui::ScopedModalAnswers answers;
    QString shown;
    // Queued before Apply, because the message box runs modally inside that call.
    answers->Push([&](QDialog& box) {
        if (auto* message = qobject_cast<QMessageBox*>(&box)) shown = message->text();
        box.done(ui::IDOK);
    });
    // A valid edit goes along with the bad one: InnerBorder must stay 0, so Apply writes all or
    // nothing.
    Item<QComboBox>(210)->setCurrentIndex(3);
    Item<QLineEdit>(211)->setText("x");
    EXPECT_NE(page->Apply(), S_OK);
    EXPECT_EQ(answers->Unanswered(), 0u);
    EXPECT_EQ(shown, "Please enter an integer.");
    EXPECT_EQ(frameSite->Driver().Get("InnerBorder").iVal, 0);
    EXPECT_EQ(frameSite->Driver().Get("DistanceApart").iVal, 5);
    // Still dirty, so the user can correct the text and apply again.
    EXPECT_EQ(page->IsPageDirty(), S_OK);
}

} // namespace
