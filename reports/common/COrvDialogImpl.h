#pragma once
// The dialog side of the report modules' dialog-based controls: a dialog
// built inside a given widget from a template of the module's resource
// instance (its size and font from the satellite, its hosted controls laid
// out in code by control id, in dialog units). Without the template nothing
// is built. Qt clips sibling widgets itself, so nothing more is needed for
// hosted controls drawn over each other.
#include "reports/common/CDialogTemplate.h"

#include "platform/com/Guid.h"
#include "platform/gdi/GdiTypes.h"

#include <cstdint>
#include <optional>
#include <vector>

class COrvControlModuleExt;
class QWidget;
namespace platform::ui {
class ControlSite;
}

class COrvDialogImpl {
public:
    // A control the dialog hosts: its id, its class and its place in dialog units.
    struct HostedControl {
        std::uint32_t id;
        CLSID clsid;
        platform::gdi::RECT dialogUnits;
    };

    COrvDialogImpl(unsigned templateId, COrvControlModuleExt& module) : templateId_(templateId), module_(module) {}
    virtual ~COrvDialogImpl() = default;

    unsigned GetDialogId() const { return templateId_; }
    COrvControlModuleExt& Module() const { return module_; }

    // Builds the dialog inside `dialog`: sizes it as the template says and
    // hosts each control in a site of its own (object name: its control id).
    // S_OK; E_FAIL with nothing built when the module's resource instance
    // lacks the template; a control's creation failure with the sites made
    // so far taken away again.
    HRESULT CreateIn(QWidget* dialog);
    // The template found by CreateIn; nothing before, or without one.
    const std::optional<CDialogTemplate>& Template() const { return template_; }
    // The site of hosted control `id`; null when there is none.
    platform::ui::ControlSite* Site(std::uint32_t id) const;
    // The sites in the order of HostedControls().
    const std::vector<platform::ui::ControlSite*>& Sites() const { return sites_; }

protected:
    // The controls the template holds, laid out in code.
    virtual std::vector<HostedControl> HostedControls() const = 0;

private:
    unsigned templateId_;
    COrvControlModuleExt& module_;
    std::optional<CDialogTemplate> template_;
    std::vector<platform::ui::ControlSite*> sites_; // owned by the dialog widget
};
