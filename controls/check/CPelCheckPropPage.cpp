#include "controls/check/CPelCheckPropPage.h"

#include "controls/common/PageLists.h"
#include "controls/module/PelControlsModule.h"

using namespace PelControlsLib;
using platform::ui::COlePropertyPage;
using K = COlePropertyPage::FieldKind;

namespace {
const std::vector<COlePropertyPage::Field> kFields = {
    {218, "Caption", K::Text, "Caption", {}},
    {202, "Alignment", K::List, "Alignment", kAlignmentEntries},
    {203, "PictureStyle", K::List, "Picture style", kPictureStyleEntries},
    {204, "Checked", K::Check, "Checked", {}},
    {205, "ShowFocus", K::Check, "Show focus", {}},
    {206, "UseAmbientFont", K::Check, "Use ambient font", {}},
    {207, "Enabled", K::Check, "Enabled", {}},
    {241, "BoldAmbient", K::Check, "Bold ambient", {}},
};
} // namespace

CPelCheckPropPage::CPelCheckPropPage() : COlePropertyPage("General", 215, kPelPageSize, "PelControls") {}

const std::vector<COlePropertyPage::Field>& CPelCheckPropPage::Fields() const { return kFields; }

HRESULT CPelCheckPropPage::UpdateRegistry(bool registering)
{
    return PelUpdateRegistry(kPelCheckPropPageScript, registering);
}
