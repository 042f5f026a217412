#include "controls/dedit/CPelDEditPropPage.h"

#include "controls/module/PelControlsModule.h"

using platform::ui::COlePropertyPage;
using K = COlePropertyPage::FieldKind;

namespace {
const std::vector<COlePropertyPage::Field> kFields = {
    {238, "Format", K::List, "&Format", {"DTFORMAT_DATE", "DTFORMAT_TIME"}},
    {241, "Month", K::Number, "&Month", {}},
    {243, "Day", K::Number, "&Day", {}},
    {244, "Year", K::Number, "&Year", {}},
    {245, "Hour", K::Number, "&Hour", {}},
    {246, "Minute", K::Number, "M&inute", {}},
    {204, "UseAmbientFont", K::Check, "&Use Ambient Font", {}},
    {225, "Enabled", K::Check, "&Enabled", {}},
    {226, "ForceFourDigitYears", K::Check, "Fo&rce four-digit years", {}},
};
} // namespace

CPelDEditPropPage::CPelDEditPropPage() : COlePropertyPage("General", 218, kPelPageSize, "PelControls") {}

const std::vector<COlePropertyPage::Field>& CPelDEditPropPage::Fields() const { return kFields; }

HRESULT CPelDEditPropPage::UpdateRegistry(bool registering)
{
    return PelUpdateRegistry(kPelDEditPropPageScript, registering);
}
