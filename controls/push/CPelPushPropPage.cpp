#include "controls/push/CPelPushPropPage.h"

#include "controls/common/PageLists.h"
#include "controls/module/PelControlsModule.h"

using namespace PelControlsLib;
using platform::ui::COlePropertyPage;
using K = COlePropertyPage::FieldKind;

namespace {
// "State" names a property the button no longer has: shown disabled, exchanging nothing.
const std::vector<COlePropertyPage::Field> kGeneral = {
    {230, "Caption", K::Text, "Caption", {}},
    {204, "TextPos", K::List, "Text position", kPositionEntries},
    {206, "TextXOffset", K::Number, "Text X offset", {}},
    {207, "TextYOffset", K::Number, "Text Y offset", {}},
    {203, "RepeatRate", K::Number, "Repeat rate", {}},
    {216, "MultiLine", K::Check, "Multi line", {}},
    {202, "UseAmbientFont", K::Check, "Use ambient font", {}},
    {215, "Enabled", K::Check, "Enabled", {}},
    {213, "", K::Check, "State", {}},
    {217, "ShowMouseOverColor", K::Check, "Show mouse-over colour", {}},
};
const std::vector<COlePropertyPage::Field> kPics = {
    {216, "PicPosition", K::List, "Picture position", kPositionEntries},
    {217, "PicXOffset", K::Number, "Picture X offset", {}},
    {218, "PicYOffset", K::Number, "Picture Y offset", {}},
    {221, "PicOnly", K::Check, "Picture only", {}},
    {219, "ShowMouseOverPicture", K::Check, "Show mouse-over picture", {}},
    {210, "FocusBorder", K::Check, "Focus border", {}},
    {223, "DrawFocus", K::Check, "Draw focus", {}},
};
} // namespace

CPelPushPropPage::CPelPushPropPage() : COlePropertyPage("General", 213, kPelPageSize, "PelControls") {}

const std::vector<COlePropertyPage::Field>& CPelPushPropPage::Fields() const { return kGeneral; }

HRESULT CPelPushPropPage::UpdateRegistry(bool registering)
{
    return PelUpdateRegistry(kPelPushPropPageScript, registering);
}

CPelPushPicsPropPage::CPelPushPicsPropPage() : COlePropertyPage("Pics", 212, kPelPageSize, "PelControls") {}

const std::vector<COlePropertyPage::Field>& CPelPushPicsPropPage::Fields() const { return kPics; }

HRESULT CPelPushPicsPropPage::UpdateRegistry(bool registering)
{
    return PelUpdateRegistry(kPelPushPicsPropPageScript, registering);
}
