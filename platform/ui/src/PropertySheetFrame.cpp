#include "platform/ui/PropertySheetFrame.h"

#include <QPushButton>
#include <QTabBar>
#include <QWidget>

#include <algorithm>

namespace platform::ui {

namespace {

constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 6;
// The strip's border round the page area.
constexpr int kPageInset = 4;

struct ButtonDef {
    int id;
    const char* text;
};
constexpr ButtonDef kButtons[] = {
    {1, "OK"}, {2, "Cancel"}, {PropertySheetFrame::kApplyId, "&Apply"}, {PropertySheetFrame::kHelpId, "Help"}};

} // namespace

PropertySheetFrame::PropertySheetFrame(QWidget* sheet) : sheet_(sheet), tabs_(new QTabBar(sheet))
{
    tabs_->setObjectName(QString::number(kStandardTabId));
    tabs_->setDrawBase(true);
    for (const ButtonDef& def : kButtons) {
        auto* button = new QPushButton(QString::fromUtf8(def.text), sheet);
        button->setObjectName(QString::number(def.id));
        button->setAutoDefault(false);
        buttons_.push_back(button);
    }
    QObject::connect(tabs_, &QTabBar::currentChanged, sheet, [this](int index) {
        if (index != active_ && !SetActivePage(index)) tabs_->setCurrentIndex(active_);
    });
}

void PropertySheetFrame::AddPage(QWidget* page, const QString& title)
{
    page->setParent(sheet_);
    page->hide();
    pages_.push_back(page);
    const QSignalBlocker quiet(tabs_);
    tabs_->addTab(title);
}

void PropertySheetFrame::Build(int first)
{
    QSize pageSize(0, 0);
    // A page laid out by a layout needs at least the layout's minimum, which
    // its present size need not show yet.
    for (const QWidget* page : pages_)
        pageSize = pageSize.expandedTo(page->size()).expandedTo(page->minimumSizeHint());
    const int tabHeight = tabs_->sizeHint().height();
    const QRect strip(kMargin, kMargin, pageSize.width() + 2 * kPageInset,
                      tabHeight + pageSize.height() + 2 * kPageInset);
    tabs_->setGeometry(strip);
    // Every page fills the pages' area, as the largest does.
    for (QWidget* page : pages_)
        page->setGeometry(QRect(QPoint(strip.left() + kPageInset, strip.top() + tabHeight + kPageInset), pageSize));

    const int buttonsTop = strip.bottom() + 1 + kMargin;
    int right = strip.right() + 1;
    for (auto it = buttons_.rbegin(); it != buttons_.rend(); ++it) {
        (*it)->setGeometry(right - kButtonWidth, buttonsTop, kButtonWidth, kButtonHeight);
        right -= kButtonWidth + kButtonGap;
    }
    sheet_->resize(strip.right() + 1 + kMargin, buttonsTop + kButtonHeight + kMargin);
    if (!SetActivePage(first)) SetActivePage(0);
}

QWidget* PropertySheetFrame::GetPage(int index) const
{
    return index >= 0 && index < GetPageCount() ? pages_[std::size_t(index)] : nullptr;
}

int PropertySheetFrame::GetPageIndex(const QWidget* page) const
{
    const auto it = std::find(pages_.begin(), pages_.end(), page);
    return it == pages_.end() ? -1 : int(it - pages_.begin());
}

bool PropertySheetFrame::SetActivePage(int index)
{
    QWidget* next = GetPage(index);
    if (!next) return false;
    QWidget* shown = GetActivePage();
    active_ = index;
    {
        const QSignalBlocker quiet(tabs_);
        tabs_->setCurrentIndex(index);
    }
    if (shown == next) return true;
    // The new page takes the shown one's place (the sheet may have moved it)
    // and is shown first, so the focus never falls out of the pages.
    if (shown) next->move(shown->pos());
    next->show();
    if (shown) shown->hide();
    return true;
}

QPushButton* PropertySheetFrame::GetButton(int id) const
{
    for (QPushButton* button : buttons_)
        if (button->objectName() == QString::number(id)) return button;
    return nullptr;
}

} // namespace platform::ui
