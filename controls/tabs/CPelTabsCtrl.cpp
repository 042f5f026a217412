#include "controls/tabs/CPelTabsCtrl.h"

#include "controls/common/ControlDefaults.h"
#include "controls/module/PelControlsModule.h"
#include "controls/module/PelResources.h"
#include "platform/gdi/DeviceCaps.h"
#include "platform/ui/PropertyFrame.h"

#include <QWidget>

using namespace platform;
using namespace PelControlsLib;

namespace {
constexpr unsigned kTabCaption = 216; // "Tab %d"
constexpr COLORREF kPaletteRelative = 0x02000000;
constexpr COLORREF kGrey = 0x00808080;
constexpr int kRaised = 2;
constexpr int kAllSides = 15;
constexpr int kLeftTopRight = 7;
constexpr int kMiddleCenter = 4;

std::string TabCaption(int index)
{
    std::string caption = PelLoadString(kTabCaption);
    if (caption.empty()) caption = "Tab %d";
    const std::size_t at = caption.find("%d");
    if (at != std::string::npos) caption.replace(at, 2, std::to_string(index));
    return caption;
}
} // namespace

CPelTabsCtrl::CPelTabsCtrl() : CPelInputControl(DIID__DPelTabsEvents)
{
    SetInitialBackColor(0xA4A0A0);
    SetForeColor(0);
    ResetTabs();
    SetModifiedFlag(false);
}

CPelTabsCtrl::~CPelTabsCtrl() = default;

HRESULT CPelTabsCtrl::UpdateRegistry(bool registering) { return PelUpdateRegistry(kPelTabsScript, registering); }

const com::DispatchTable& CPelTabsCtrl::DispatchMap() const
{
    static const com::DispatchTable table = [] {
        using F = CPelTabsCtrl;
        namespace D = PelTabsDisp;
        com::DispatchTableBuilder<F> b("PelTabs");
        b.Property(D::UseAmbientFont, "UseAmbientFont", &F::GetUseAmbientFont, &F::SetUseAmbientFont)
            .Property(D::NumTabs, "NumTabs", &F::GetNumTabs, &F::SetNumTabs)
            .Property(D::SelectedTab, "SelectedTab", &F::GetSelectedTab, &F::SetSelectedTab)
            .Property(D::_SelectedTab, "_SelectedTab", &F::GetSelectedTab, &F::SetSelectedTab)
            .Property(D::NonTabBackColor, "NonTabBackColor", &F::GetNonTabBackColor, &F::SetNonTabBackColor)
            .Property(D::TabHeight, "TabHeight", &F::GetTabHeight, &F::SetTabHeight)
            .Property(D::BoldSelectedTab, "BoldSelectedTab", &F::GetBoldSelectedTab, &F::SetBoldSelectedTab)
            .Property(D::ShowFocus, "ShowFocus", &F::GetShowFocus, &F::SetShowFocus)
            .Property(D::TransparentNonTabArea, "TransparentNonTabArea", &F::GetTransparentNonTabArea,
                      &F::SetTransparentNonTabArea)
            .Method(D::SetTabText, "SetTabText", &F::SetTabText)
            .Method(PelStockDisp::AboutBox, "AboutBox", &F::AboutBox);
        StockMembers(b, ui::STOCK_HWND | ui::STOCK_BACKCOLOR | ui::STOCK_FORECOLOR | ui::STOCK_ENABLED);
        FontMember(b);
        return b.Build();
    }();
    return table;
}

std::vector<CLSID> CPelTabsCtrl::PropertyPageClsids() const
{
    return {CLSID_PelTabsPropPage, ui::CLSID_StockColorPage, ui::CLSID_StockFontPage};
}

void CPelTabsCtrl::Redraw()
{
    SetModifiedFlag();
    InvalidateControl();
}

void CPelTabsCtrl::SetUseAmbientFont(bool use)
{
    Change(PelTabsDisp::UseAmbientFont, useAmbientFont_, use);
    LayoutTabs();
}

void CPelTabsCtrl::SetNumTabs(SHORT count)
{
    if (!BoundPropertyRequestEdit(PelTabsDisp::NumTabs)) return;
    numTabs_ = std::max<SHORT>(count, 1);
    AddTabsUpTo(numTabs_);
    tabs_.resize(std::size_t(numTabs_));
    if (selectedTab_ > numTabs_ - 1) selectedTab_ = SHORT(numTabs_ - 1);
    LayoutTabs();
    BoundPropertyChanged(PelTabsDisp::NumTabs);
}

// No change query: a container puts its old tab back this way after refusing a page.
void CPelTabsCtrl::SetSelectedTab(SHORT index)
{
    selectedTab_ = index < 0 || index >= numTabs_ ? SHORT(0) : index;
    LayoutTabs();
    Redraw();
}

void CPelTabsCtrl::SetNonTabBackColor(OLE_COLOR color)
{
    Change(PelTabsDisp::NonTabBackColor, nonTabBackColor_, color);
}

void CPelTabsCtrl::SetTabHeight(SHORT heightPx)
{
    Change(PelTabsDisp::TabHeight, tabHeightPx_, heightPx);
    LayoutTabs();
}

void CPelTabsCtrl::SetBoldSelectedTab(bool bold)
{
    Change(PelTabsDisp::BoldSelectedTab, boldSelectedTab_, bold);
    LayoutTabs();
}

void CPelTabsCtrl::SetShowFocus(bool show) { Change(PelTabsDisp::ShowFocus, showFocus_, show); }

void CPelTabsCtrl::SetTransparentNonTabArea(bool transparent)
{
    Change(PelTabsDisp::TransparentNonTabArea, transparentNonTabArea_, transparent);
}

void CPelTabsCtrl::SetTabText(SHORT tabIndex, std::string text)
{
    if (tabIndex < 0 || tabIndex >= numTabs_) return;
    tabs_[std::size_t(tabIndex)].caption = std::move(text);
    LayoutTabs();
    Redraw();
}

void CPelTabsCtrl::AboutBox() { ShowPelAboutBox(Widget()); }

void CPelTabsCtrl::AddTabsUpTo(int count)
{
    while (int(tabs_.size()) < count) tabs_.push_back({TabCaption(int(tabs_.size())), {}});
}

void CPelTabsCtrl::ResetTabs()
{
    tabs_.clear();
    AddTabsUpTo(numTabs_);
    LayoutTabs();
}

void CPelTabsCtrl::LayoutTabs(gdi::CDC* dc, const gdi::RECT* bounds)
{
    if (!dc || !bounds) {
        if (!AmbientUserMode() || !Widget()) return;
    }
    gdi::CDC screen;
    if (!dc) {
        screen.CreateIC(gdi::ScreenDeviceCaps());
        dc = &screen;
    }
    const gdi::RECT client = bounds ? *bounds : gdi::RECT{0, 0, Widget()->width(), Widget()->height()};
    const gdi::HFONT font = GetFont(useAmbientFont_).GetFontHandle();
    CFontHolder bold;
    if (boldSelectedTab_) MakeBoldCopy(font, bold);
    const gdi::HFONT previous = font ? dc->SelectObject(font) : nullptr;
    const int edgeX = EdgeWidth(), edgeY = EdgeHeight();
    const int last = int(tabs_.size()) - 1;
    int left = client.left;
    for (int i = 0; i <= last; ++i) {
        const bool selected = i == selectedTab_;
        int textWidth = 0;
        if (selected && bold.GetFontHandle()) {
            const gdi::HFONT plain = dc->SelectObject(bold.GetFontHandle());
            textWidth = dc->GetTextExtent(tabs_[std::size_t(i)].caption).cx;
            dc->SelectObject(plain);
        } else {
            textWidth = dc->GetTextExtent(tabs_[std::size_t(i)].caption).cx;
        }
        const int width = textWidth + 12 + edgeX;
        gdi::RECT r{left, client.top, left + width, client.top + tabHeightPx_};
        // The selected tab stands out: over its neighbours' edges and the content area's top.
        if (selected) {
            r.bottom += edgeY;
            if (i == 0) {
                r.right += 2 * edgeX;
            } else if (i == last) {
                r.left -= 2 * edgeX;
            } else {
                r.left -= edgeX / 2;
                r.right += edgeX / 2;
            }
        }
        tabs_[std::size_t(i)].rect = r;
        left += width;
    }
    if (previous) dc->SelectObject(previous);
}

void CPelTabsCtrl::SelectTab(int previous, int next)
{
    if (next == previous || !BoundPropertyRequestEdit(PelTabsDisp::SelectedTab)) return;
    selectedTab_ = SHORT(next);
    LayoutTabs();
    InvalidateControl();
    BoundPropertyChanged(PelTabsDisp::SelectedTab);
    FireEvent(PelTabsDisp::TabChanged, {com::Variant(SHORT(previous)), com::Variant(SHORT(next))});
}

bool CPelTabsCtrl::OnLButtonDown(unsigned, int x, int y)
{
    LayoutTabs();
    const auto inside = [x, y](const gdi::RECT& r) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; };
    if (inside(tabs_[std::size_t(selectedTab_)].rect)) return true;
    for (int i = 0; i < int(tabs_.size()); ++i) {
        if (i != selectedTab_ && inside(tabs_[std::size_t(i)].rect)) {
            SelectTab(selectedTab_, i);
            break;
        }
    }
    return true;
}

bool CPelTabsCtrl::OnKeyDown(unsigned vk, unsigned)
{
    if ((vk == VK_LEFT || vk == VK_UP) && selectedTab_ > 0) SelectTab(selectedTab_, selectedTab_ - 1);
    if ((vk == VK_RIGHT || vk == VK_DOWN) && selectedTab_ < numTabs_ - 1) SelectTab(selectedTab_, selectedTab_ + 1);
    return false;
}

bool CPelTabsCtrl::ClaimsKey(int key) const
{
    return key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down;
}

void CPelTabsCtrl::OnSize(int, int)
{
    LayoutTabs();
    InvalidateControl();
}

void CPelTabsCtrl::OnCreate()
{
    CPelInputControl::OnCreate();
    LayoutTabs();
}

void CPelTabsCtrl::OnAmbientChanged(DISPID id)
{
    CPelInputControl::OnAmbientChanged(id);
    LayoutTabs();
}

void CPelTabsCtrl::DoPropExchange(com::PropExchange& px)
{
    px.Exchange("NonTabBackColor", nonTabBackColor_, OLE_COLOR(0xA4A0A0));
    BOOL ambient = useAmbientFont_, bold = boldSelectedTab_, focus = showFocus_, transparent = transparentNonTabArea_;
    px.ExchangeBool("UseAmbientFont", ambient, TRUE);
    px.Exchange("NumTabs", numTabs_, SHORT(1));
    px.Exchange("SelectedTab", selectedTab_, SHORT(0));
    px.Exchange("TabHeight", tabHeightPx_, SHORT(22));
    px.ExchangeBool("BoldSelectedTab", bold, TRUE);
    px.ExchangeBool("ShowFocus", focus, TRUE);
    // Older states lack the flag: it stays on.
    if (!px.IsLoading() || px.Version() >= com::BagVersion{1, 2})
        px.ExchangeBool("TransparentNonTabArea", transparent, TRUE);
    else
        transparent = TRUE;
    if (!px.IsLoading()) return;
    useAmbientFont_ = ambient != FALSE;
    boldSelectedTab_ = bold != FALSE;
    showFocus_ = focus != FALSE;
    transparentNonTabArea_ = transparent != FALSE;
    // A stored count or selection out of range is replaced as a set would replace it.
    numTabs_ = std::max<SHORT>(numTabs_, 1);
    if (selectedTab_ < 0 || selectedTab_ >= numTabs_) selectedTab_ = 0;
    // Captions are not kept: the tabs come back as Tab 0, Tab 1 and so on.
    ResetTabs();
}

void CPelTabsCtrl::Draw(gdi::CDC& dc, const gdi::CRect& bounds, const gdi::CRect&)
{
    // Laid out for the bounds drawn into, so a new font or size never leaves old rectangles.
    LayoutTabs(&dc, &bounds);
    const COLORREF back = ui::TranslateColor(GetBackColor()) | kPaletteRelative;
    dc.FillSolidRect(gdi::CRect(bounds.left, bounds.top, bounds.right, bounds.top + tabHeightPx_),
                     ui::TranslateColor(nonTabBackColor_) | kPaletteRelative);
    gdi::CRect content(bounds.left, bounds.top + tabHeightPx_, bounds.right, bounds.bottom);
    DrawBorder(dc, content, kRaised, 0, kAllSides, true);
    dc.FillSolidRect(content, back);

    CFontHolder& font = GetFont(useAmbientFont_);
    CFontHolder bold;
    const bool useBold = boldSelectedTab_ && MakeBoldCopy(font.GetFontHandle(), bold);
    const COLORREF text = GetEnabled() ? ui::TranslateColor(GetForeColor()) : kGrey;
    const auto drawTab = [&](const CPelTabInfo& tab, CFontHolder& captionFont) {
        gdi::CRect inside(tab.rect.left, tab.rect.top, tab.rect.right, tab.rect.bottom);
        DrawBorder(dc, inside, kRaised, 0, kLeftTopRight, true);
        dc.FillSolidRect(inside, back);
        DrawText(dc, inside, tab.caption, kMiddleCenter, true, text, &captionFont);
        return inside;
    };
    for (int i = 0; i < int(tabs_.size()); ++i)
        if (i != selectedTab_) drawTab(tabs_[std::size_t(i)], font);
    // The selected tab comes last, covering its neighbours' edges and the content area's top border.
    gdi::CRect inside = drawTab(tabs_[std::size_t(selectedTab_)], useBold ? bold : font);
    if (AmbientUserMode() && showFocus_ && HasFocus()) {
        inside.DeflateRect(2, 2);
        dc.DrawFocusRect(inside);
    }
}
