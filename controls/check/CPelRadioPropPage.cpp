/*
 * Describes the radio button's property page as a table of fields, which Fields() hands to the
 * base page class.
 */
#include "controls/check/CPelRadioPropPage.h"

#include "controls/common/PageLists.h"
#include "controls/module/PelControlsModule.h"

using namespace PelControlsLib;
using platform::ui::COlePropertyPage;
using K = COlePropertyPage::FieldKind;

namespace {
// Each row pairs a property name with the label shown for it, and the two may differ: GroupId
// appears as Group. Only the two K::List rows carry entries; the other kinds leave that column
// empty.
const std::vector<COlePropertyPage::Field> kFields = {
    {201, "Caption", K::Text, "Caption", {}},
    {229, "GroupId", K::Number, "Group", {}},
    {223, "Alignment", K::List, "Alignment", kAlignmentEntries},
    {224, "PictureStyle", K::List, "Picture style", kPictureStyleEntries},
    {204, "Checked", K::Check, "Checked", {}},
    {205, "ShowFocus", K::Check, "Show focus", {}},
    {225, "UseAmbientFont", K::Check, "Use ambient font", {}},
    {206, "Enabled", K::Check, "Enabled", {}},
};
} // namespace

CPelRadioPropPage::CPelRadioPropPage() : COlePropertyPage("General", 220, kPelPageSize, "PelControls") {}

const std::vector<COlePropertyPage::Field>& CPelRadioPropPage::Fields() const { return kFields; }

HRESULT CPelRadioPropPage::UpdateRegistry(bool registering)
{
    return PelUpdateRegistry(kPelRadioPropPageScript, registering);
}
