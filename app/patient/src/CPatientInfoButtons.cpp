/*
 * Gives button panels access to their buttons by control id: a button's site is looked up, then
 * its state or caption is read or set through it. An id without a site is passed over quietly, so
 * a call for an absent button changes nothing.
 */
#include "app/patient/CPatientInfoButtons.h"

#include "app/patient/src/DialogControls.h"
#include "VelUtilities/PelControls.h"
#include "platform/com/Variant.h"
#include "platform/ui/ControlSite.h"

CPatientInfoButtons::CPatientInfoButtons(S_APP_CONTEXT* context, unsigned templateId, std::vector<Button> buttons)
    : CSheetButtonPanel(context, templateId, std::move(buttons))
{}

bool CPatientInfoButtons::Create(QWidget* sheet)
{
    return CSheetButtonPanel::Create(sheet, "_com_error in CPatientInfoButtons::Create");
}

void CPatientInfoButtons::EnableButton(int id, bool enabled)
{
    if (platform::ui::ControlSite* button = patient_dialogs::Site(this, id))
        patient_dialogs::EnableControl(*button, enabled);
}

bool CPatientInfoButtons::IsButtonEnabled(int id) const
{
    // False means either a disabled button or an id that this panel does not have.
    const platform::ui::ControlSite* button = patient_dialogs::Site(this, id);
    return button && patient_dialogs::IsControlEnabled(*button);
}

void CPatientInfoButtons::SetButtonCaption(int id, const std::string& caption)
{
    if (platform::ui::ControlSite* button = patient_dialogs::Site(this, id))
        button->Driver().Put(PelControlsLib::PelStockDisp::Caption, platform::com::Variant(caption));
}
