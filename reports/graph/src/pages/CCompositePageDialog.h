#pragma once
// The window of a settings page: a dialog of the module's satellite laid
// into the page frame's window. It paints the scheme's dialog background,
// answers its controls' ambient properties and passes what its children tell
// it (notifications) and the focus it receives to the page that owns it.
#include "VelUtilities/CDlgOrvBase.h"

#include <functional>

class CCompositePageDialog : public CDlgOrvBase {
public:
    using NotifyHandler = std::function<void(unsigned id, unsigned code)>;

    CCompositePageDialog(unsigned templateId, unsigned long locale, QWidget* parent);

    void OnNotify(NotifyHandler handler) { notify_ = std::move(handler); }
    void OnFocus(std::function<void()> handler) { focus_ = std::move(handler); }

protected:
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    NotifyHandler notify_;
    std::function<void()> focus_;
};
