#pragma once
// What the patient page tests do with a page's controls as the user does:
// find a control by id, click it, read and set an edit's text, ask whether
// it is on or holds the focus, and answer a message box, keeping its text.
#include "VelUtilities/PelControls.h"
#include "platform/com/Bstr.h"
#include "platform/com/Variant.h"
#include "platform/ui/ControlSite.h"

#include <QDialog>
#include <QTest>

#include <string>

namespace patient_testing {

inline platform::ui::ControlSite* Site(const QWidget& dialog, int id)
{
    return dialog.findChild<platform::ui::ControlSite*>(QString::number(id));
}

inline void Click(const QWidget& dialog, int id)
{
    QTest::mouseClick(Site(dialog, id)->ControlWidget(), Qt::LeftButton, {}, QPoint(5, 5));
}

inline bool Enabled(const QWidget& dialog, int id)
{
    const platform::com::Variant on = Site(dialog, id)->Driver().Get(PelControlsLib::PelStockDisp::Enabled);
    return Site(dialog, id)->isEnabled() && on.boolVal != VARIANT_FALSE;
}

inline bool HasFocus(const QWidget& page, int id)
{
    return page.focusWidget() && Site(page, id)->isAncestorOf(page.focusWidget());
}

inline std::string EditText(const QWidget& page, int id)
{
    const platform::com::Variant text = Site(page, id)->Driver().Get(PelControlsLib::PelMEditDisp::_Text);
    return text.vt == VT_BSTR ? platform::com::BstrToUtf8(text.bstrVal) : std::string();
}

inline void SetEditText(const QWidget& page, int id, const std::string& text)
{
    Site(page, id)->Driver().Put(PelControlsLib::PelMEditDisp::_Text, platform::com::Variant(text));
}

inline std::string Caption(const QWidget& dialog, int id)
{
    const platform::com::Variant text = Site(dialog, id)->Driver().Get(PelControlsLib::PelStockDisp::Caption);
    return text.vt == VT_BSTR ? platform::com::BstrToUtf8(text.bstrVal) : std::string();
}

// A message box's title and text, kept by the answer that clicks its button.
struct Told {
    std::string title, text;
};

// An answer for the modal seam: keeps the message box's title and text in
// `told` and clicks button `button` (203 Continue, 202 Yes, 204 No).
inline auto AnswerMessage(Told& told, int button = 203)
{
    return [&told, button](QDialog& box) {
        constexpr int kMessageText = 206;
        told = {box.windowTitle().toStdString(), Caption(box, kMessageText)};
        Click(box, button);
    };
}

} // namespace patient_testing
