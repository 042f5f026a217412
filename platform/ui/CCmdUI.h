#pragma once
// What an update handler says about one command: enabled, checked, its text,
// whether it is the default item. The update pass gives each handler one of
// these and afterwards sets the command's menu or tool-bar item from it.
#include "platform/ui/UiTypes.h"

#include <QString>

#include <optional>

class QAction;

namespace platform::ui {

class CCmdUI {
public:
    explicit CCmdUI(UINT id) : id_(id) {}

    UINT Id() const { return id_; }

    void Enable(bool on = true) { enabled_ = on; }
    // 0 clear, 1 checked, 2 indeterminate (shown as checked on items).
    void SetCheck(int check = 1) { checked_ = check; }
    void SetText(const QString& text) { text_ = text; }
    void SetDefault(bool on = true) { default_ = on; }

    // Unset when no handler said anything about it.
    std::optional<bool> Enabled() const { return enabled_; }
    std::optional<int> Checked() const { return checked_; }
    const std::optional<QString>& Text() const { return text_; }
    std::optional<bool> Default() const { return default_; }
    // True once a handler set anything.
    bool Touched() const { return enabled_ || checked_ || text_ || default_; }

    // Sets the item from what the handlers said; what they left unset stays.
    void ApplyTo(QAction& action) const;

private:
    UINT id_;
    std::optional<bool> enabled_;
    std::optional<int> checked_;
    std::optional<QString> text_;
    std::optional<bool> default_;
};

} // namespace platform::ui
