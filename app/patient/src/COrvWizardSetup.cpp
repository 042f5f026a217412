/*
 * Turns a property sheet into a wizard: the tab strip is hidden, pages are shifted, and a band
 * naming the shown page takes the strip's place. The base class must have built its controls
 * first, because the layout is worked out from their geometry. Page changes go through
 * SetActivePage, which keeps the band in step.
 */
#include "app/patient/COrvWizardSetup.h"

#include "platform/ui/MessageBox.h"

#include <QLabel>
#include <QTabBar>

#include <algorithm>

COrvWizardSetup::COrvWizardSetup(const QString& caption, platform::gdi::HPALETTE palette, unsigned long locale,
                                 QWidget* parent, int firstPage)
    : COrvPropertySheetBase(caption, palette, locale, parent, firstPage)
{
    SetEscapeCancels(true);
}

void COrvWizardSetup::reject() { done(platform::ui::IDCANCEL); }

bool COrvWizardSetup::OnInitDialog()
{
    if (!COrvPropertySheetBase::OnInitDialog()) return false;
    QTabBar* tabs = Frame().GetTabControl();
    // Hidden but kept, as UpdateTitleBand still reads the page names from it.
    tabs->hide();
    const QPoint shift(kShiftRight, kShiftDown);
    tabs->move(tabs->pos() + shift);
    for (int i = 0; i < GetPageCount(); ++i) GetPage(i)->move(GetPage(i)->pos() + shift);
    resize(width() + kShiftRight, height() + kShiftDown);
    // The pages' bottom, then room for the panels.
    int pagesBottom = tabs->geometry().bottom();
    for (int i = 0; i < GetPageCount(); ++i) pagesBottom = std::max(pagesBottom, GetPage(i)->geometry().bottom());
    const int panelHeight = GetLeftPanel() ? GetLeftPanel()->height() : 0;
    // Qt's bottom() is the last row inside a rectangle, hence the 1: a page at 40 with height 300
    // has bottom 339 and ends at 340.
    resize(width(), pagesBottom + 1 + panelHeight + 2 * kShiftRight);
    HideStandardButtons();
    PlaceLeftButtons();
    PlaceRightButtons();
    // Where the tab strip was: the shown page's name, in bold.
    int pagesTop = height();
    for (int i = 0; i < GetPageCount(); ++i) pagesTop = std::min(pagesTop, GetPage(i)->geometry().top());
    titleBand_ = AddTitleBand(kShiftRight, std::max(kShiftDown, pagesTop));
    UpdateTitleBand();
    return true;
}

bool COrvWizardSetup::SetActivePage(int index)
{
    const bool shown = COrvPropertySheetBase::SetActivePage(index);
    UpdateTitleBand();
    return shown;
}

void COrvWizardSetup::UpdateTitleBand()
{
    // A page may be activated before the band exists; OnInitDialog fills the band once it is made.
    if (!titleBand_) return;
    QTabBar* tabs = Frame().GetTabControl();
    const int index = GetActiveIndex();
    // The ampersand marks a shortcut key, so "&Targets" is shown as "Targets".
    titleBand_->setText(tabs && index >= 0 && index < tabs->count() ? tabs->tabText(index).remove(u'&') : QString());
}
