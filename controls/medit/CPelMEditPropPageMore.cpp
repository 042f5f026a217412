/*
 * Supplies a second page in the same way: a constant table of rows goes to the COlePropertyPage
 * base through Fields(), and a separate registrar script registers the page.
 */
#include "controls/medit/CPelMEditPropPageMore.h"

#include "controls/module/PelControlsModule.h"

using platform::ui::COlePropertyPage;
using K = COlePropertyPage::FieldKind;

namespace {
const std::vector<COlePropertyPage::Field> kFields = {
    {202, "EditMask", K::Text, "Edit Mask :", {}},
    {217, "Alignment", K::List, "Alignment :", {"0 - Left Justify", "1 - Right Justify", "2 - Center"}},
    {218, "UseMaskChars", K::Check, "Use Mask Chars", {}},
    {220, "SelectOnFocus", K::Check, "Select On Focus", {}},
    {204, "UseAmbientFont", K::Check, "Use Ambient Font", {}},
    {203, "Enabled", K::Check, "Enabled", {}},
    {219, "RemoveLeadingSpaces", K::Check, "Remove Leading Spaces", {}},
    {221, "RemoveTrailingSpaces", K::Check, "Remove Trailing Spaces", {}},
    {222, "CollapseMultipleSpaces", K::Check, "Collapse Multiple Spaces", {}},
    {223, "DisableDirectEntry", K::Check, "Disable Direct Entry", {}},
    {224, "SelectOnSetText", K::Check, "Select On Set Text", {}},
};
} // namespace

CPelMEditPropPageMore::CPelMEditPropPageMore() : COlePropertyPage("More", 204, kPelShortPageSize, "PelControls") {}

const std::vector<COlePropertyPage::Field>& CPelMEditPropPageMore::Fields() const { return kFields; }

HRESULT CPelMEditPropPageMore::UpdateRegistry(bool registering)
{
    return PelUpdateRegistry(kPelMEditPropPageMoreScript, registering);
}
