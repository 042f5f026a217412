#pragma once
// The toolkit's shortcut bar inside the docked bar: its groups are
// COrvListBar bars over COrvListCtrl lists (COrvMyShortcutsListCtrl for My
// Shortcuts), framed by a sunken client edge. UI thread only.
#include "platform/ui/ShortcutBar.h"

class COrvShortcutBar : public platform::ui::ShortcutBar {
public:
    // The toolkit bar's id inside the docked bar.
    static constexpr unsigned kBarId = 1;

    explicit COrvShortcutBar(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
