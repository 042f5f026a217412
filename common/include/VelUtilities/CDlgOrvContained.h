#pragma once
// A dialog laid into another window (a property page, a report's settings
// panel). Its Tab order runs out into its parent's: Tab on the last tab stop
// and Shift+Tab on the first notify the parent (NOTIFY_TAB, NOTIFY_SHIFT_TAB)
// instead of wrapping, Ctrl+Tab does nothing, and help is asked of the
// parent (NOTIFY_HELP) instead of opened. Notifications carry the id given
// to Create.
#include "VelUtilities/CDlgOrvBase.h"

class CDlgOrvContained : public CDlgOrvBase {
public:
    enum { NOTIFY_SHIFT_TAB = 1, NOTIFY_TAB = 2, NOTIFY_HELP = 3 };

    CDlgOrvContained(platform::gdi::HPALETTE palette, unsigned long locale, unsigned templateId,
                     QWidget* parent);

    // Makes the dialog a child of `parent` and remembers the notification id.
    bool Create(QWidget* parent, unsigned templateId, unsigned notificationId);

    // Sends NOTIFY_HELP to the parent whatever the topic.
    void DisplayHelp(std::uint32_t helpContext) override;
    using CDlgOrvBase::DisplayHelp;
    // Focuses the first (or last) tab stop, if there is one.
    virtual void SetFocusToTab(bool first);
    // Sends the notification to the parent unless notifications are suppressed.
    virtual void NotifyParent(unsigned code);
    virtual void ProcessShiftTab();
    virtual void ProcessTab();

    // Gives the focus to the window's tab stop after (or before) this dialog
    // and everything inside it: what a parent that lays the dialog among
    // plain widgets does with NOTIFY_TAB (NOTIFY_SHIFT_TAB).
    void FocusBeyond(bool forward);

    QWidget* GetFirstTabControl() const;
    QWidget* GetLastTabControl() const;
    unsigned GetNotificationId() const { return notificationId_; }

    // Derived dialogs set this while they move the focus themselves.
    bool m_bSuppressNotify = false;

protected:
    bool PreTranslateKey(QWidget* receiver, QKeyEvent* key) override;
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    unsigned notificationId_ = 0;
};
