/*
 * Builds the dialog's hosted controls as child sites of a given widget, all or nothing. CreateIn
 * takes the template from the module's satellite, so a satellite must already be loaded. It then
 * turns each entry of the derived class's list into a site recorded in sites_, which Site searches
 * by control id.
 */
#include "reports/common/COrvDialogImpl.h"

#include "reports/common/COrvControlModuleExt.h"

#include "PelControls/PelControlsIds.h"
#include "platform/com/ComError.h"
#include "platform/com/HResult.h"
#include "platform/com/Variant.h"
#include "platform/ui/ControlSite.h"

#include <QWidget>

namespace gdi = platform::gdi;

HRESULT COrvDialogImpl::CreateIn(QWidget* dialog)
{
    if (!dialog) return E_POINTER;
    template_ = CDialogTemplate::Find(module_.GetResourceInstance(), templateId_);
    if (!template_) return E_FAIL;
    const gdi::SIZE size = template_->SizeInPixels();
    dialog->resize(size.cx, size.cy);
    for (const HostedControl& hosted : HostedControls()) {
        const gdi::RECT place = template_->ToPixels(hosted.dialogUnits);
        auto* site = new platform::ui::ControlSite(dialog, static_cast<int>(hosted.id));
        site->setObjectName(QString::number(hosted.id));
        site->setGeometry(place.left, place.top, place.right - place.left, place.bottom - place.top);
        // The failing site is not yet in sites_, so it is deleted on its own before the recorded
        // ones. Clearing sites_ and the template leaves no dangling pointer for Site to return.
        if (HRESULT hr = site->Create(hosted.clsid); FAILED(hr)) {
            delete site;
            for (platform::ui::ControlSite* made : sites_) delete made;
            sites_.clear();
            template_.reset();
            return hr;
        }
        // A control with a text in the template shows it: a push button
        // would otherwise show its site's name, the control id.
        if (const std::string text = template_->Text(hosted.id); !text.empty()) {
            try {
                site->Driver().Put(PelControlsLib::PelStockDisp::Caption, platform::com::Variant(text));
            } catch (const platform::com::ComError&) {
                // A control without a caption keeps none.
            }
        }
        // Qt does not show a child added to a parent that is already visible, so the site is shown
        // explicitly.
        site->show();
        sites_.push_back(site);
    }
    return S_OK;
}

platform::ui::ControlSite* COrvDialogImpl::Site(std::uint32_t id) const
{
    for (platform::ui::ControlSite* site : sites_)
        if (site->ControlId() == static_cast<int>(id)) return site;
    return nullptr;
}
