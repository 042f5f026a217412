/*
 * Builds the docked bar and fills its four groups from the navigation. Create must succeed first,
 * as it makes the font and the inner bar; Build then adds a list bar and a list per group and
 * fills each one. Groups 0 to 2 take the navigation's screens of one report group, group 3 the
 * stored shortcuts. Refills empty the list and add the items through ItemFiller, which holds back
 * redrawing. The inner bar owns the groups; m_listBars merely points at them and is reset in
 * Clear.
 */
#include "app/shell/bars/CWndShortcutBar.h"

#include "app/shell/frame/AppContext.h"
#include "app/shell/bars/COrvListBar.h"
#include "app/shell/bars/COrvMyShortcutsListCtrl.h"
#include "app/shell/bars/COrvShortcutBar.h"
#include "app/shell/navigation/ExNavigation.h"
#include "app/shell/bars/IShortcutBarNavigation.h"
#include "VelUtilities/COrvScheme.h"
#include "common/errorlog/ErrorLog.h"
#include "platform/gdi/CDC.h"
#include "platform/locale/Locale.h"
#include "platform/ui/ImageList.h"

#include <charconv>
#include <memory>

using namespace VELORVIADATALib;

namespace {

// The report group each screen group lists.
constexpr _E_REPORT_GROUP c_groupReports[] = {RPTGRP_PERSONAL, RPTGRP_STANDARD, RPTGRP_CUSTOM};

// The meter download entry, listed like a screen.
CScreen DownloadEntry(const S_APP_CONTEXT* context)
{
    // Carries both pictures because the personal group adds the entry with kind 1 and My Shortcuts
    // with kind 2. Both refills supply it themselves instead of taking it from the navigation.
    const S_SCREEN_INF info{"",
                            CWndShortcutBar::ID_DOWNLOAD_METER,
                            CWndShortcutBar::kDownloadNameId,
                            0,
                            CWndShortcutBar::kDownloadBitmap,
                            CWndShortcutBar::kDownloadShortcutBitmap,
                            RPTGRP_UNKNOWN,
                            -1,
                            false};
    return CScreen(context, &info);
}

// Refills a list with redrawing off: each screen's picture goes into an
// image list made at the size of the first picture, see-through where it
// holds the scheme's transparent colour; the list shows the new items when
// the filler ends.
class ItemFiller {
public:
    explicit ItemFiller(COrvListCtrl& list) : list_(list) { list_.SetRedraw(false); }
    // Runs on every way out of a refill, also when an exception leaves it, so redrawing is never
    // left off. The image list goes in before redrawing resumes, because the items already refer
    // to its pictures by index.
    ~ItemFiller()
    {
        if (images_) list_.SetImageList(std::move(images_));
        list_.SetRedraw(true);
        list_.RecalcLayout();
    }
    ItemFiller(const ItemFiller&) = delete;
    ItemFiller& operator=(const ItemFiller&) = delete;

    // Adds the screen with its bitmap `kind` at the picture's own size.
    void Add(const CScreen& screen, int kind)
    {
        platform::gdi::SIZE size{};
        platform::gdi::HBITMAP bitmap = screen.LoadBitmap(kind, size);
        int image = -1;
        // A screen without a picture keeps index -1 and is still listed by name. The image list is
        // made at the first picture found, so a refill without pictures sets none.
        if (bitmap) {
            if (!images_) images_ = std::make_unique<platform::ui::ImageList>(size.cx, size.cy);
            image = images_->Add(bitmap, COrvScheme::GetRGBColor(COrvScheme::CLR_TRANSPARENT));
            // The loaded bitmap is released here for each screen, after the image list has been
            // given the picture.
            platform::gdi::DeleteObject(bitmap);
        }
        list_.AddItem(QString::fromStdString(screen.GetName()), image, screen.nCmdId);
    }

private:
    COrvListCtrl& list_;
    std::unique_ptr<platform::ui::ImageList> images_;
};

} // namespace

CWndShortcutBar::CWndShortcutBar(const S_APP_CONTEXT* context, IShortcutBarNavigation* navigation)
    : m_pContext(context), m_pNavigation(navigation)
{}

CWndShortcutBar::~CWndShortcutBar() = default;

bool CWndShortcutBar::Create(QWidget* parent, unsigned, int left, int top, int right, int bottom, unsigned id)
{
    const auto* resources = m_pContext ? m_pContext->hResources : nullptr;
    const auto widthText = resources ? resources->FindString(kWidthStringId) : std::nullopt;
    int width = 0;
    if (!widthText) return false;
    // Parsing stops at the first character that is no digit, so "150 px" gives 150. Text with no
    // number at its start fails, and zero or a negative number is refused by the next check.
    const auto [end, ec] = std::from_chars(widthText->data(), widthText->data() + widthText->size(), width);
    if (ec != std::errc() || width <= 0) return false;

    // The one-pixel image serves only to provide a device context for making the font. It is
    // declared before the context so that it outlives it.
    QImage scratch(1, 1, QImage::Format_RGB32);
    platform::gdi::CDC dc;
    if (!dc.CreateForImage(scratch, platform::gdi::ScreenDeviceCaps())) return false;
    if (!m_font.Attach(COrvScheme::CreateFont(dc.GetSafeHdc(), COrvScheme::FNT_SHORTCUT_BAR, 0, 400, false, false,
                                              false, 0, 0, 0)))
        return false;

    // Reached once everything that can fail has succeeded. After a failed first Create m_pBar is
    // therefore still null, and Build and SelectGroup do nothing.
    m_nWidth = width;
    m_nId = id;
    setParent(parent);
    // Must precede the placing of the inner bar, since contentsRect leaves out these margins.
    setContentsMargins(left, top, right, bottom);
    setFixedWidth(width);
    m_pBar = new COrvShortcutBar(this);
    m_pBar->setGeometry(contentsRect());
    m_pBar->show();
    return true;
}

QSize CWndShortcutBar::sizeHint() const
{
    return QSize(m_nWidth, parentWidget() ? parentWidget()->contentsRect().height() : height());
}

void CWndShortcutBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The inner bar is in no layout, so it has to follow each change of size here. The check
    // covers a resize that arrives before Create has made it.
    if (m_pBar) m_pBar->setGeometry(contentsRect());
}

COrvListBar* CWndShortcutBar::GetListBar(int index) const
{
    return index < 0 || index >= kGroupCount ? nullptr : m_listBars[index];
}

COrvListCtrl* CWndShortcutBar::GetListCtrl(int index) const
{
    const COrvListBar* bar = GetListBar(index);
    // The cast holds because Build pairs each bar it stores in m_listBars with a COrvListCtrl or a
    // class derived from it.
    return bar ? static_cast<COrvListCtrl*>(bar->GetList()) : nullptr;
}

void CWndShortcutBar::Build()
{
    if (!m_pBar) return;
    // Makes Build repeatable: the old groups go before new ones are added, so their number stays
    // at four.
    Clear();
    const auto* resources = m_pContext ? m_pContext->hResources : nullptr;
    for (int index = 0; index < kGroupCount; ++index) {
        auto bar = std::make_unique<COrvListBar>();
        bar->Initialize(m_pContext, m_font);
        auto list = index == 3 ? std::make_unique<COrvMyShortcutsListCtrl>() : std::make_unique<COrvListCtrl>();
        // The last argument is true for custom reports and My Shortcuts, false for the first two
        // groups.
        list->Initialize(m_pContext, m_pNavigation, m_font, index >= 2);
        const auto title = resources ? resources->FindString(kTitleStringIds[index]) : std::nullopt;
        // The plain pointer is taken before ownership moves to the inner bar. Filling comes after
        // AddBar, because the fill methods reach the list through m_listBars and the bar's own
        // list. A missing title string leaves the title empty.
        m_listBars[index] = bar.get();
        m_pBar->AddBar(std::move(bar), std::move(list), QString::fromStdString(title.value_or("")));
        if (index < 3)
            FillScreenGroup(index);
        else
            RefreshMyShortcuts();
    }
    SelectGroup(0);
}

void CWndShortcutBar::Clear()
{
    if (m_pBar) m_pBar->RemoveAllBars();
    // The bars were owned by the inner bar and are gone by now; resetting the pointers makes
    // GetListBar return null instead of a stale address.
    for (COrvListBar*& bar : m_listBars) bar = nullptr;
}

void CWndShortcutBar::SelectGroup(int index)
{
    if (m_pBar) m_pBar->ActivateBar(index);
}

void CWndShortcutBar::FillScreenGroup(int index)
{
    COrvListCtrl* list = GetListCtrl(index);
    if (!list || !m_pNavigation) return;
    // Emptied before the screens are fetched, so a group that no longer has screens ends up empty.
    list->DeleteAllItems();
    CScreens screens;
    m_pNavigation->GetScreens(screens, c_groupReports[index]);
    if (screens.GetCount() == 0) return;
    ItemFiller filler(*list);
    int position = 0;
    // With screens A, B and C the personal group reads A, download entry, B, C: the counter is 1
    // when B comes up, and the entry goes in ahead of it. The other groups never touch the
    // counter.
    for (const CScreen& screen : screens) {
        // The download entry goes second in the personal group; a group of
        // one screen has no second place and shows none.
        if (index == 0 && position++ == 1) filler.Add(DownloadEntry(m_pContext), 1);
        filler.Add(screen, 1);
    }
}

void CWndShortcutBar::RefreshCustomReports(const std::string& name)
{
    // The refill deletes the old items, so the selection has to be made afterwards. A name that
    // matches no item selects nothing.
    FillScreenGroup(2);
    COrvListCtrl* list = GetListCtrl(2);
    if (!list || name.empty()) return;
    for (int i = 0; i < list->GetItemCount(); ++i)
        if (platform::locale::EqualNoCase(list->GetItemText(i).toStdString(), name)) {
            list->SelectItem(i);
            return;
        }
}

void CWndShortcutBar::RefreshMyShortcuts()
{
    COrvListCtrl* list = GetListCtrl(3);
    if (!list || !m_pNavigation) return;
    list->DeleteAllItems();
    const auto& shortcuts = m_pNavigation->GetMyShortcuts();
    if (shortcuts.empty()) return;
    ItemFiller filler(*list);
    CScreens screens;
    // The whole list is fetched once and serves the lookups of every shortcut.
    m_pNavigation->GetScreens(screens, RPTGRP_UNKNOWN);
    const CScreen download = DownloadEntry(m_pContext);
    for (const _S_MY_ORVIA_ITEM& item : shortcuts) {
        // The try block sits inside the loop, so a failed lookup costs one item and the loop goes
        // on with the next.
        try {
            const CScreen* screen = nullptr;
            // The stored number means different things: for a dynamic item it is a sequence number
            // within the custom group, otherwise a command id. The type must be tested first, or a
            // sequence number could be taken for a command.
            if (item.eType == MOI_DYNAMIC)
                screen = screens.FindBySequence(RPTGRP_CUSTOM, item.nId);
            else if (static_cast<std::uint32_t>(item.nId) == ID_DOWNLOAD_METER)
                screen = &download;
            else
                screen = screens.Find(static_cast<std::uint32_t>(item.nId), RPTGRP_UNKNOWN);
            filler.Add(*screen, 2);
        } catch (const ExNavigation& e) {
            // A shortcut whose screen is gone is left out of the group but
            // stays stored, so the other shortcuts still show.
            LogError(e.GetCode(), "ExNavigation in CWndShortcutBar::RefreshMyShortcuts",
                     m_pContext ? m_pContext->hErrorModule : nullptr);
        }
    }
}
