/*
 * Stacks groups vertically and keeps one of them open, each group being a ListBar that holds a
 * ShortcutList. A bar's index in bars_ is also its place in the layout, and a click on a bar comes
 * back to ActivateBar through the callback given to Setup. The first bar added opens by itself.
 */
#include "platform/ui/ShortcutBar.h"

#include "platform/ui/ListBar.h"
#include "platform/ui/ShortcutList.h"

#include <QVBoxLayout>

namespace platform::ui {

ShortcutBar::ShortcutBar(QWidget* parent) : QWidget(parent), layout_(new QVBoxLayout(this))
{
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    // Takes the space left while no group is open; an open group's stretch wins.
    layout_->addStretch(0);
}

ShortcutBar::~ShortcutBar() = default;

int ShortcutBar::AddBar(std::unique_ptr<ListBar> bar, std::unique_ptr<ShortcutList> list, const QString& title)
{
    const int index = GetBarCount();
    ListBar* added = bar.release();
    added->setParent(this);
    // The index can be captured for good: bars are added at the end and removed only all together.
    added->Setup(title, list.release(), [this, index] { ActivateBar(index); });
    // Inserting at the bar's index keeps the constructor's stretch last.
    layout_->insertWidget(index, added);
    added->show();
    bars_.push_back(added);
    if (active_ < 0) ActivateBar(index);
    return index;
}

ListBar* ShortcutBar::GetBar(int index) const
{
    return index < 0 || index >= GetBarCount() ? nullptr : bars_[static_cast<std::size_t>(index)];
}

void ShortcutBar::ActivateBar(int index)
{
    if (!GetBar(index)) return;
    active_ = index;
    for (int i = 0; i < GetBarCount(); ++i) {
        ListBar* bar = bars_[static_cast<std::size_t>(i)];
        bar->SetOpen(i == index);
        layout_->setStretchFactor(bar, i == index ? 1 : 0);
    }
    layout_->invalidate();
}

void ShortcutBar::RemoveAllBars()
{
    for (ListBar* bar : bars_) delete bar;
    bars_.clear();
    active_ = -1;
}

} // namespace platform::ui
