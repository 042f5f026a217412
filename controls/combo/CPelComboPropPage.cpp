/*
 * Describes the combo box's property page as a table of fields, which Fields() hands to the base
 * page class.
 */
#include "controls/combo/CPelComboPropPage.h"

#include "controls/module/PelControlsModule.h"

using namespace PelControlsLib;
using platform::ui::COlePropertyPage;
using K = COlePropertyPage::FieldKind;

namespace {
// Each row names the property and the label shown for it. The list entries stand in the order of
// the property's values and start with that value, so keep the order when adding one. The border
// entries cover exactly the kinds 0 to 3 that SetBorderType accepts.
const std::vector<COlePropertyPage::Field> kFields = {
    {201, "Style", K::List, "Style", {"0 - Drop Combo", "1 - Drop List"}},
    {202, "BorderType", K::List, "Border", {"0 - None", "1 - Regular", "2 - Raised", "3 - Sunken"}},
    {203, "ArrowSize", K::List, "Arrow size", {"0 - Small", "1 - Large"}},
    {204, "ButtonWidth", K::Number, "Button width", {}},
    {205, "MaxListHeight", K::Number, "Maximum list height", {}},
    {209, "Enabled", K::Check, "Enabled", {}},
    {210, "UseAmbientFont", K::Check, "Use ambient font", {}},
    {211, "IntegralHeight", K::Check, "Integral height", {}},
    {212, "Sorted", K::Check, "Sorted", {}},
};
} // namespace

CPelComboPropPage::CPelComboPropPage() : COlePropertyPage("General", 200, kPelPageSize, "PelControls") {}

const std::vector<COlePropertyPage::Field>& CPelComboPropPage::Fields() const { return kFields; }

HRESULT CPelComboPropPage::UpdateRegistry(bool registering)
{
    return PelUpdateRegistry(kPelComboPropPageScript, registering);
}
