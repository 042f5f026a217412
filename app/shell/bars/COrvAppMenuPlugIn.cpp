/*
 * Keeps the custom-report popup and the custom-screen list in step with a stored list of screens.
 * RefreshScreens loads that list through a replaceable source; opening a popup only reads it, so
 * the menus show the state of the last refresh. InitMenuPopup recognises each popup by its texts
 * once, remembers it, and from then on goes by the pointer.
 */
#include "app/shell/bars/COrvAppMenuPlugIn.h"

#include "app/shell/navigation/CNavigation.h"
#include "platform/ui/OwnerDrawMenu.h"

#include <QAction>
#include <QMenu>

namespace {

QString WithoutMnemonic(QString text)
{
    return text.remove(QLatin1Char('&'));
}

} // namespace

COrvAppMenuPlugIn::COrvAppMenuPlugIn(S_APP_CONTEXT* context)
    : COrvMenuPlugIn(context ? context->hResources : nullptr, context ? context->hPalette : nullptr),
      m_pAppContext(context)
{
    // The navigation is looked up when the source runs, so it may be set in the context after this
    // constructor. Without one no screen is added.
    source_ = [this](CScreens& screens) {
        if (m_pAppContext && m_pAppContext->pNavigation)
            m_pAppContext->pNavigation->GetScreens(screens, VELORVIADATALib::RPTGRP_CUSTOM);
    };
}

COrvAppMenuPlugIn::~COrvAppMenuPlugIn() = default;

void COrvAppMenuPlugIn::RefreshScreens()
{
    // The source appends, so without this a second refresh would list every screen twice.
    ClearScreens();
    if (source_) source_(screens_);
}

void COrvAppMenuPlugIn::FillScreenMenu(QMenu& popup)
{
    popup.clear();
    for (const CScreen& screen : screens_) {
        QAction* item = popup.addAction(QString::fromStdString(screen.GetName()));
        platform::ui::SetCommandId(item, screen.nCmdId);
        platform::gdi::SIZE size{ImageWidth(), ImageHeight()};
        if (Bitmaps()) Bitmaps()->SetImage(screen.nCmdId, screen.LoadBitmap(0, size));
    }
    // Without screens the placeholder stays, so the popup is still found by it.
    if (screens_.GetCount() == 0) popup.addAction(QLatin1String(c_blankItem))->setEnabled(false);
    // The items are new, so the popup must be prepared again even when InitMenuPopup has just done
    // so for the old ones.
    COrvMenuPlugIn::InitMenuPopup(popup);
}

void COrvAppMenuPlugIn::InitMenuPopup(QMenu& menu)
{
    const QList<QAction*> items = menu.actions();
    bool custom = false, list = false;
    // Position 8 needs at least nine items. Once the popup is known its text is not compared
    // again.
    if (!customPopup_ && items.size() > c_customReportItem && m_pAppContext && m_pAppContext->hResources) {
        const auto name = m_pAppContext->hResources->FindString(IDS_CUSTOM_REPORT);
        custom = name && WithoutMnemonic(items[c_customReportItem]->text()) == QString::fromStdString(*name);
    }
    if (!listPopup_ && items.size() == 1) list = items[0]->text() == QLatin1String(c_blankItem);

    COrvMenuPlugIn::InitMenuPopup(menu);
    // A match is remembered only if the base class knows the popup after preparing it; otherwise
    // the next opening tries again.
    if (FindPopup(&menu)) {
        if (custom) customPopup_ = &menu;
        if (list) listPopup_ = &menu;
    }

    if (&menu == customPopup_ && items.size() > c_customReportItem)
        items[c_customReportItem]->setEnabled(screens_.GetCount() != 0);
    else if (&menu == listPopup_)
        FillScreenMenu(menu);
}
