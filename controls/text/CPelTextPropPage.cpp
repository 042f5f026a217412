#include "controls/text/CPelTextPropPage.h"

#include "controls/common/PageLists.h"
#include "controls/module/PelControlsModule.h"

using namespace PelControlsLib;
using platform::ui::COlePropertyPage;
using K = COlePropertyPage::FieldKind;

namespace {
const std::vector<COlePropertyPage::Field> kFields = {
    {221, "Caption", K::Text, "Caption", {}},
    {211, "BorderType", K::List, "Border", kBorderEntries},
    {210, "TextPosition", K::List, "Text position", kPositionEntries},
    {213, "PicPosition", K::List, "Picture position", kPositionEntries},
    {223, "TextXOffset", K::Number, "Text X offset", {}},
    {222, "TextYOffset", K::Number, "Text Y offset", {}},
    {225, "PicXOffset", K::Number, "Picture X offset", {}},
    {224, "PicYOffset", K::Number, "Picture Y offset", {}},
    {234, "AmbientSize", K::Number, "Ambient size", {}},
    {206, "SingleLine", K::Check, "Single line", {}},
    {215, "Enabled", K::Check, "Enabled", {}},
    {214, "UseAmbientFont", K::Check, "Use ambient font", {}},
    {232, "BoldAmbient", K::Check, "Bold ambient", {}},
    {236, "ResizeAmbient", K::Check, "Resize ambient", {}},
    {233, "ItalicizeAmbient", K::Check, "Italicize ambient", {}},
    {235, "UnderlineAmbient", K::Check, "Underline ambient", {}},
};
} // namespace

CPelTextPropPage::CPelTextPropPage() : COlePropertyPage("General", 216, kPelPageSize, "PelControls") {}

const std::vector<COlePropertyPage::Field>& CPelTextPropPage::Fields() const { return kFields; }

HRESULT CPelTextPropPage::UpdateRegistry(bool registering)
{
    return PelUpdateRegistry(kPelTextPropPageScript, registering);
}
