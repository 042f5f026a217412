#pragma once
// The base of the system's dialogs: a QDialog that carries the UI helper,
// answers the ambient properties of the controls inside it, paints its
// background in the scheme's dialog colour and applies the system's keyboard
// rules before the focused control sees a key: Enter reaches the focused
// control only, unless the dialog names a default button, which Enter then
// presses from any control that is no push button and does not take Enter
// itself; Escape never closes the dialog unless it lets Escape cancel (a
// focused control that claims all keys still gets it),
// F1 opens the dialog's help, and key releases go to the focused control
// alone. UI thread only.
#include "VelUtilities/COrvUIHelper.h"

#include "platform/ui/AmbientSource.h"

#include <QDialog>
#include <QPointer>

#include <cstdint>

class QKeyEvent;

class CDlgOrvBase : public QDialog, public COrvUIHelper, public platform::ui::AmbientSource {
public:
    CDlgOrvBase(platform::gdi::HPALETTE palette, unsigned long locale, unsigned templateId, QWidget* parent,
                std::uint32_t defaultHelpContext, E_HELP_FILES helpFile);
    ~CDlgOrvBase() override;

    // Opens topic `helpContext`, 0 meaning the default topic; nothing when both are 0.
    virtual void DisplayHelp(std::uint32_t helpContext);
    using COrvUIHelper::DisplayHelp;
    void SetDefaultHelpContext(std::uint32_t helpContext) { defaultHelpContext_ = helpContext; }
    std::uint32_t GetDefaultHelpContext() const { return defaultHelpContext_; }
    unsigned GetTemplateId() const { return templateId_; }

    bool AmbientProperty(DISPID id, VARIANT* out) override { return COrvUIHelper::AmbientProperty(id, out); }

    // The button (a library push button's site or a QPushButton) that Enter
    // presses when the focus is on no push button and the focused control
    // does not take Enter itself (a dropped list, a text of several lines);
    // a dialog laid into this one passes Enter on to it. Null: none.
    void SetDefaultButton(QWidget* button) { defaultButton_ = button; }
    QWidget* GetDefaultButton() const { return defaultButton_; }
    // Whether Escape closes the dialog as closing its window does.
    bool EscapeCancels() const { return escapeCancels_; }

protected:
    // The keyboard filter; true when the key is consumed. `receiver` is the
    // widget the key is on its way to, inside this dialog.
    virtual bool PreTranslateKey(QWidget* receiver, QKeyEvent* key);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

    // The dialog whose keyboard rules apply to `widget`: the nearest one
    // among the widget and its ancestors inside its window.
    static CDlgOrvBase* OwningDialog(QWidget* widget);
    // The dialog that takes `key` pressed on `widget`: the owning one, but
    // for the keys that change a tabbed dialog's page (Ctrl+Tab, Ctrl+Page
    // Down and the like) the outermost one inside the window, so a sheet
    // hears them from the controls of its pages and panels.
    static CDlgOrvBase* KeyDialog(QWidget* widget, const QKeyEvent& key);
    // Lets Escape close the dialog as closing its window does (reject), for
    // the dialogs a user leaves like a list: the others keep Escape from
    // closing them.
    void SetEscapeCancels(bool cancels) { escapeCancels_ = cancels; }

private:
    // Enter on `focus` pressing the default button of this dialog or of the
    // nearest one it is laid into (once: a `repeated` Enter, held down, is
    // kept without pressing it again); false when none is named or the
    // focused control takes Enter itself.
    bool PressDefaultButton(QWidget* focus, bool repeated);

    QPointer<QWidget> defaultButton_;
    unsigned templateId_;
    std::uint32_t defaultHelpContext_;
    bool escapeCancels_ = false;
};
