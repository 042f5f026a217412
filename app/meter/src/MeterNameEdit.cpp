#include "app/meter/MeterNameEdit.h"

#include "app/meter/DialogControls.h"
#include "VelUtilities/CDlgOrvValidate.h"
#include "VelUtilities/COrvEditMask.h"
#include "VelUtilities/PelControls.h"
#include "platform/com/Variant.h"

namespace meter_dialogs {

namespace {

constexpr std::uint32_t MSG_FIELD_REQUIRED = 0x4F2F001F;
constexpr std::uint32_t IDS_METER_NAME = 61366; // the field's name in the required-field message
constexpr int kNameLength = 40;

} // namespace

platform::ui::ControlSite* HostMeterNameEdit(CDlgAppBase& dialog, int id, QSize size)
{
    platform::ui::ControlSite* edit = Host(dialog, id, PelControlsLib::CLSID_PelMEdit, size);
    if (edit)
        edit->Driver().Put(PelControlsLib::PelMEditDisp::EditMask,
                           platform::com::Variant(COrvEditMask::CreateEditMask(kNameLength, COrvEditMask::CHARSET_X)));
    return edit;
}

bool RefuseBlankMeterName(CDlgAppBase& dialog, platform::ui::ControlSite* edit, const std::string& text)
{
    if (text.find_first_not_of(' ') != std::string::npos) return false;
    CDlgOrvValidate(&dialog).DoModal(MSG_FIELD_REQUIRED, false, {ProgramString(dialog.GetAppContext(), IDS_METER_NAME)});
    if (edit) edit->setFocus();
    return true;
}

} // namespace meter_dialogs
