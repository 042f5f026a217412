/*
 * Describes one property page as a constant table of rows and hands that table to the
 * COlePropertyPage base through Fields(). Registration runs the page's own registrar script.
 */
#include "controls/medit/CPelMEditPropPage.h"

#include "controls/module/PelControlsModule.h"

using platform::ui::COlePropertyPage;
using K = COlePropertyPage::FieldKind;

namespace {
// List choices stand in the order of the values they name, starting at 0, and cover exactly the
// range the control accepts: 0..3 for BorderType, 0..1 for ArrowSize.
const std::vector<COlePropertyPage::Field> kFields = {
    {203, "BorderType", K::List, "Border Type :", {"0 - None", "1 - Regular", "2 - Raised", "3 - Sunken"}},
    {204, "ArrowSize", K::List, "Arrow Size :", {"0 - Small", "1 - Large"}},
    {205, "SpinButton", K::Check, "Spin Button", {}},
    {206, "SpinWidth", K::Number, "Spin Button Width :", {}},
    {209, "InitialDelay", K::Number, "Initial Delay :", {}},
    {2332, "RepeatRate", K::Number, "Repeat Rate :", {}},
    {207, "DropButton", K::Check, "Drop Button", {}},
    {208, "DropWidth", K::Number, "Drop Button Width :", {}},
};
} // namespace

CPelMEditPropPage::CPelMEditPropPage() : COlePropertyPage("General", 214, kPelShortPageSize, "PelControls") {}

const std::vector<COlePropertyPage::Field>& CPelMEditPropPage::Fields() const { return kFields; }

HRESULT CPelMEditPropPage::UpdateRegistry(bool registering)
{
    return PelUpdateRegistry(kPelMEditPropPageScript, registering);
}
