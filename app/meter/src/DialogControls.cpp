#include "app/meter/DialogControls.h"

#include "app/shell/frame/CFrameOrvia.h"
#include "app/shell/frame/COrvOccManager.h"
#include "VelUtilities/PelControls.h"
#include "common/errorlog/ErrorLog.h"
#include "platform/com/ComError.h"
#include "platform/com/Variant.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/DeviceCaps.h"
#include "platform/oleobjects/OleFont.h"
#include "platform/sys/Utf.h"
#include "platform/ui/ControlSite.h"

#include <QApplication>
#include <QFontMetrics>
#include <QThread>

#include <algorithm>

namespace meter_dialogs {

using platform::ui::ControlSite;
namespace Stock = PelControlsLib::PelStockDisp;

ControlSite* Host(CDlgAppBase& dialog, int id, const CLSID& clsid, QSize size)
{
    ControlSite* site = COrvOccManager::Instance().CreateSite(&dialog, id);
    site->setObjectName(QString::number(id));
    site->setMinimumSize(size);
    const HRESULT hr = site->Create(clsid);
    if (FAILED(hr)) {
        const std::string context = "a control of dialog " + std::to_string(dialog.GetTemplateId()) + " could not be made";
        LogError(hr, context.c_str(), dialog.GetAppContext()->hErrorModule);
        delete site;
        return nullptr;
    }
    return site;
}

ControlSite* Find(const QWidget& dialog, int id)
{
    for (auto* site : dialog.findChildren<ControlSite*>())
        if (site->ControlId() == id) return site;
    return nullptr;
}

void SetCaption(ControlSite* control, const std::string& text)
{
    if (control) control->Driver().Put(Stock::Caption, platform::com::Variant(text));
}

std::string Caption(ControlSite* control)
{
    if (!control) return {};
    const platform::com::Variant caption = control->Driver().Get(Stock::Caption);
    return caption.vt == VT_BSTR ? platform::com::BstrToUtf8(caption.bstrVal) : std::string();
}

int CaptionWidth(ControlSite* control, const std::string& text)
{
    if (!control) return 0;
    const QString shown = QString::fromStdString(text).remove(u'&');
    const QWidget* face = control->ControlWidget() ? control->ControlWidget() : control;
    int width = face->fontMetrics().horizontalAdvance(shown);
    try {
        const platform::com::Variant font = control->Driver().Get(Stock::Font);
        platform::com::ComPtr<IFont> described;
        platform::gdi::HFONT handle = nullptr;
        platform::gdi::CDC screen;
        if ((font.vt == VT_DISPATCH || font.vt == VT_UNKNOWN) && font.punkVal &&
            SUCCEEDED(font.punkVal->QueryInterface(IFont::Iid, described.ReleaseAndGetVoidAddress())) &&
            SUCCEEDED(described->get_hFont(&handle)) && handle && screen.CreateIC(platform::gdi::ScreenDeviceCaps())) {
            const platform::gdi::HFONT before = screen.SelectObject(handle);
            width = std::max(width, static_cast<int>(screen.GetTextExtent(shown.toStdString()).cx));
            screen.SelectObject(before);
        }
    } catch (const platform::com::ComError&) {
        // A control without a font of its own is measured by its window's.
    }
    return width;
}

void SetText(ControlSite* control, const std::string& text)
{
    if (control) control->Driver().Put(PelControlsLib::PelMEditDisp::_Text, platform::com::Variant(text));
}

std::string Text(ControlSite* control)
{
    if (!control) return {};
    const platform::com::Variant text = control->Driver().Get(PelControlsLib::PelMEditDisp::_Text);
    return text.vt == VT_BSTR ? platform::com::BstrToUtf8(text.bstrVal) : std::string();
}

void Enable(ControlSite* control, bool enabled)
{
    if (control) control->Driver().Put(Stock::Enabled, platform::com::Variant(enabled));
}

bool IsEnabled(ControlSite* control)
{
    if (!control) return false;
    const platform::com::Variant enabled = control->Driver().Get(Stock::Enabled);
    return enabled.vt == VT_BOOL && enabled.boolVal != VARIANT_FALSE;
}

void OnClick(ControlSite* control, std::function<void()> handler)
{
    if (control) control->Events().On(Stock::Click, std::move(handler));
}

ControlSite* Button(CDlgAppBase& dialog, int id, std::function<void()> handler)
{
    ControlSite* button = Host(dialog, id, PelControlsLib::CLSID_PelPush, QSize(80, 26));
    const std::string caption = dialog.DialogText(unsigned(id));
    SetCaption(button, caption);
    // A caption longer than the usual width widens its button rather than being cut.
    if (button) button->setMinimumWidth(std::max(button->minimumWidth(), CaptionWidth(button, caption) + 16));
    OnClick(button, std::move(handler));
    return button;
}

ControlSite* Label(CDlgAppBase& dialog, int id, const std::string& text, QSize size)
{
    ControlSite* label = Host(dialog, id, PelControlsLib::CLSID_PelText, size);
    if (!label) return nullptr;
    label->Driver().Put(Stock::BackColor, platform::com::Variant(LONG(dialog.GetBackColor())));
    SetCaption(label, text);
    return label;
}

QWidget* MainFrame(const S_APP_CONTEXT* context)
{
    // An operation started from a modal window (the patient sheet adds a
    // meter) stands over that window: over the main frame, the window manager
    // would raise the frame with the operation's dialogs above the sheet.
    const bool guiThread = qApp && QThread::currentThread() == qApp->thread();
    if (QWidget* modal = guiThread ? QApplication::activeModalWidget() : nullptr) return modal;
    return context && context->pMainFrame ? static_cast<QWidget*>(context->pMainFrame) : nullptr;
}

std::string ProgramString(const S_APP_CONTEXT* context, std::uint32_t id)
{
    if (!context || !context->hResources) return {};
    const std::optional<std::string> text = context->hResources->FindString(id);
    if (!text) return {};
    // Read into a buffer of 100 characters, as the program reads its strings.
    return std::string(platform::sys::Utf8Prefix(*text, 100));
}

} // namespace meter_dialogs
