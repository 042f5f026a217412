#include "app/shell/sheets/COrvPropertySheet.h"

#include "VelUtilities/COrvScheme.h"
#include "VelUtilities/PelControls.h"
#include "platform/com/Variant.h"
#include "platform/ui/ControlSite.h"
#include "platform/ui/DialogKeys.h"
#include "platform/sys/Utf.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTabBar>

#include <algorithm>

namespace {

using platform::com::Variant;
namespace Tabs = PelControlsLib::PelTabsDisp;

// How far the tab control and the pages sit from where the standard strip had them.
constexpr int kShiftRight = 7;
constexpr int kShiftDown = 16;
constexpr int kPageShiftDown = 17;

} // namespace

COrvPropertySheet::COrvPropertySheet(const QString& caption, platform::gdi::HPALETTE palette, unsigned long locale,
                                     QWidget* parent, int firstPage)
    : COrvPropertySheetBase(caption, palette, locale, parent, firstPage)
{
}

HRESULT COrvPropertySheet::CreateTabControl(platform::ui::ControlSite& site)
{
    return site.Create(PelControlsLib::CLSID_PelTabs);
}

bool COrvPropertySheet::OnInitDialog()
{
    if (!COrvPropertySheetBase::OnInitDialog()) return false;
    QTabBar* standard = Frame().GetTabControl();
    standard->hide();
    const QRect strip = standard->geometry();

    auto* site = new platform::ui::ControlSite(this, kTabsId);
    site->setObjectName(QString::number(kTabsId));
    site->setGeometry(strip);
    if (FAILED(CreateTabControl(*site))) {
        delete site;
        done(platform::ui::IDCANCEL);
        return false;
    }
    tabs_ = site;
    if (QWidget* control = site->ControlWidget()) control->setFocusPolicy(Qt::StrongFocus);

    platform::com::DispatchDriver tabs = site->Driver();
    tabs.Put(Tabs::TabHeight, Variant(SHORT(tabs.Get(Tabs::TabHeight).iVal - 5)));
    const auto back = static_cast<LONG>(COrvScheme::GetRGBColor(COrvScheme::CLR_SHEET_BACK));
    tabs.Put(PelControlsLib::PelStockDisp::BackColor, Variant(back));
    tabs.Put(Tabs::NonTabBackColor, Variant(back));
    tabs.Put(Tabs::NumTabs, Variant(SHORT(GetPageCount())));
    for (int i = 0; i < GetPageCount(); ++i)
        tabs.Call(Tabs::SetTabText, {Variant(SHORT(i)), Variant(TabText(standard->tabText(i)))});
    tabs.Put(Tabs::SelectedTab, Variant(SHORT(std::max(GetActiveIndex(), 0))));
    site->Events().On(Tabs::TabChanged, [this](SHORT from, SHORT to) { OnTabChanged(from, to); });
    site->show();
    // The tab control paints the strip's whole face, the pages' area with it:
    // made after the pages, it would cover them.
    for (int i = 0; i < GetPageCount(); ++i) GetPage(i)->raise();

    resize(width() + kShiftRight, height() + kShiftDown);
    standard->move(standard->pos() + QPoint(kShiftRight, kShiftDown));
    site->move(site->pos() + QPoint(kShiftRight, kShiftDown));
    if (QWidget* page = GetActivePage()) page->move(page->pos() + QPoint(kShiftRight, kPageShiftDown));

    // Room below the strip for the panels.
    const int below = height() - (standard->geometry().bottom() + 1);
    if (GetLeftPanel() && below < GetLeftPanel()->height())
        resize(width(), height() + GetLeftPanel()->height() - below);

    HideStandardButtons();
    PlaceLeftButtons();
    PlaceRightButtons();
    return true;
}

std::string COrvPropertySheet::TabText(const QString& pageTitle)
{
    // Characters, not UTF-16 units: a character outside the basic plane is never split.
    return std::string(platform::sys::Utf8Prefix(pageTitle.toStdString(), kMaxTabText));
}

bool COrvPropertySheet::ValidatePages()
{
    for (int i = 0; i < GetPageCount(); ++i)
        if (GetPage(i)->ValidatePage() < 0) return false;
    return true;
}

void COrvPropertySheet::FocusBeforePage()
{
    if (tabs_ && tabs_->ControlWidget()) tabs_->ControlWidget()->setFocus(Qt::BacktabFocusReason);
}

bool COrvPropertySheet::OnControlRequestEdit(int controlId, DISPID id)
{
    if (controlId != kTabsId || id != Tabs::SelectedTab) return true;
    COrvPropertyPage* page = GetActivePage();
    if (!page || page->ValidatePage() >= 0) return true;
    page->ShowValidationError();
    return false;
}

void COrvPropertySheet::StepPage(bool forward)
{
    const int count = GetPageCount(), from = GetActiveIndex();
    if (count < 2 || from < 0) return;
    const int to = (from + (forward ? 1 : count - 1)) % count;
    const QWidget* page = GetActivePage();
    const QWidget* focus = QApplication::focusWidget();
    const bool inPage = page && focus && page->isAncestorOf(focus);
    // The same questions and steps as a click on the tab.
    if (!OnControlRequestEdit(kTabsId, Tabs::SelectedTab)) return;
    if (tabs_) tabs_->Driver().Put(Tabs::SelectedTab, Variant(SHORT(to)));
    OnTabChanged(from, to);
    if (inPage && GetActiveIndex() == to) FocusActivePage(true);
}

bool COrvPropertySheet::PreTranslateKey(QWidget* receiver, QKeyEvent* key)
{
    const platform::ui::PageStep step = platform::ui::PageKeyStep(key);
    if (step == platform::ui::PageStep::None) return COrvPropertySheetBase::PreTranslateKey(receiver, key);
    QWidget* focus = QApplication::focusWidget();
    // A dropped list keeps its keys; the sheet acts once, where the key arrives first.
    if (platform::ui::WantsAllKeys(focus)) return false;
    if (key->type() == QEvent::KeyPress && (receiver == focus || !focus)) StepPage(step == platform::ui::PageStep::Next);
    return true;
}

void COrvPropertySheet::OnTabChanged(int from, int to)
{
    if (!SetActivePage(to) && tabs_) tabs_->Driver().Put(Tabs::SelectedTab, Variant(SHORT(from)));
}
