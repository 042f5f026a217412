#include "app/patient/src/DialogControls.h"

#include "app/shell/frame/COrvOccManager.h"
#include "VelUtilities/COrvEditMask.h"
#include "VelUtilities/PelControls.h"
#include "common/errorlog/ErrorLog.h"
#include "platform/com/Bstr.h"
#include "platform/com/Variant.h"
#include "platform/ui/ControlSite.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include "platform/locale/DialogTable.h"

using platform::com::Variant;
using platform::ui::ControlSite;

namespace patient_dialogs {

ControlSite* HostControl(QWidget* dialog, int controlId, const CLSID& clsid, const char* context,
                         const platform::locale::MessageTable* errorModule)
{
    ControlSite* site = COrvOccManager::Instance().CreateSite(dialog, controlId);
    site->setObjectName(QString::number(controlId));
    const HRESULT hr = site->Create(clsid);
    if (FAILED(hr)) {
        LogError(hr, context, errorModule);
        delete site;
        return nullptr;
    }
    return site;
}

ControlSite* HostPush(QWidget* dialog, int controlId, const std::string& caption, std::function<void()> onClick,
                      const char* context, const platform::locale::MessageTable* errorModule)
{
    ControlSite* push = HostControl(dialog, controlId, PelControlsLib::CLSID_PelPush, context, errorModule);
    if (!push) return nullptr;
    push->Driver().Put(PelControlsLib::PelStockDisp::Caption, Variant(caption));
    push->Events().On(PelControlsLib::PelStockDisp::Click, std::move(onClick));
    return push;
}

ControlSite* HostTextEdit(QWidget* dialog, int controlId, int length, const char* context,
                          const platform::locale::MessageTable* errorModule)
{
    ControlSite* edit = HostControl(dialog, controlId, PelControlsLib::CLSID_PelMEdit, context, errorModule);
    if (!edit) return nullptr;
    edit->Driver().Put(PelControlsLib::PelMEditDisp::EditMask,
                       Variant(COrvEditMask::CreateEditMask(length, COrvEditMask::CHARSET_X)));
    return edit;
}

QVBoxLayout* ButtonColumn(QWidget* dialog, const std::vector<PushButton>& buttons, int gapAfter, int buttonWidth,
                          const std::function<std::string(int)>& caption, const char* context,
                          const platform::locale::MessageTable* errorModule)
{
    constexpr int kButtonHeight = 26;
    auto column = std::make_unique<QVBoxLayout>();
    for (const PushButton& button : buttons) {
        ControlSite* push = HostPush(dialog, button.id, caption(button.id), button.click, context, errorModule);
        if (!push) return nullptr;
        push->setFixedSize(buttonWidth, kButtonHeight);
        column->addWidget(push);
        if (button.id == gapAfter) column->addStretch();
    }
    return column.release();
}

bool LayOutListAndButtons(QWidget* dialog, QWidget* list, const std::vector<PushButton>& buttons, int gapAfter,
                          int buttonWidth, const std::function<std::string(int)>& caption, const char* context,
                          const platform::locale::MessageTable* errorModule)
{
    constexpr int kMargin = 12;
    QVBoxLayout* column = ButtonColumn(dialog, buttons, gapAfter, buttonWidth, caption, context, errorModule);
    if (!column) return false;
    auto* layout = new QHBoxLayout(dialog);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->addWidget(list);
    layout->addSpacing(kMargin);
    layout->addLayout(column);
    return true;
}

ControlSite* Site(const QWidget* dialog, int controlId)
{
    for (ControlSite* site : dialog->findChildren<ControlSite*>())
        if (site->ControlId() == controlId) return site;
    return nullptr;
}

void FocusControl(const QWidget* dialog, int controlId)
{
    if (ControlSite* site = Site(dialog, controlId))
        (site->ControlWidget() ? site->ControlWidget() : static_cast<QWidget*>(site))->setFocus();
}

namespace {

// Whether the dialog's focus is inside one of the controls `ids`.
bool FocusInside(const QWidget* dialog, std::initializer_list<int> ids)
{
    QWidget* focus = dialog->focusWidget();
    if (!focus) return false;
    for (int id : ids)
        if (ControlSite* site = Site(dialog, id); site && (site == focus || site->isAncestorOf(focus))) return true;
    return false;
}

} // namespace

void MoveFocusOff(const QWidget* dialog, std::initializer_list<int> from, int target)
{
    if (FocusInside(dialog, from)) FocusControl(dialog, target);
}

void MoveFocusOff(const QWidget* dialog, std::initializer_list<int> from, QWidget* target)
{
    if (target && FocusInside(dialog, from)) target->setFocus();
}

std::map<std::uint32_t, std::string> DialogTexts(const platform::locale::SatelliteBundle* bundle, unsigned templateId)
{
    return platform::locale::ReadDialogTable(bundle, templateId).value_or(std::map<std::uint32_t, std::string>{});
}

void SetPageCaption(QWidget* page, const platform::locale::SatelliteBundle* bundle, unsigned templateId)
{
    const auto texts = DialogTexts(bundle, templateId);
    if (const auto caption = texts.find(templateId); caption != texts.end())
        page->setWindowTitle(QString::fromStdString(caption->second));
}

std::string ResourceString(const platform::locale::SatelliteBundle* bundle, std::uint32_t id)
{
    return bundle ? bundle->FindString(id).value_or(std::string()) : std::string();
}

std::string EditText(const ControlSite& edit)
{
    const Variant text = edit.Driver().Get(PelControlsLib::PelMEditDisp::_Text);
    return text.vt == VT_BSTR ? platform::com::BstrToUtf8(text.bstrVal) : std::string();
}

void SetEditText(const ControlSite& edit, const std::string& text)
{
    edit.Driver().Put(PelControlsLib::PelMEditDisp::_Text, Variant(text));
}

void EnableControl(ControlSite& control, bool enabled)
{
    control.Driver().Put(PelControlsLib::PelStockDisp::Enabled, Variant(enabled));
    control.setEnabled(enabled);
}

bool IsControlEnabled(const ControlSite& control)
{
    const Variant enabled = control.Driver().Get(PelControlsLib::PelStockDisp::Enabled);
    return control.isEnabled() && enabled.vt == VT_BOOL && enabled.boolVal != VARIANT_FALSE;
}

} // namespace patient_dialogs
