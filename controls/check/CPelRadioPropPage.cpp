#include "controls/check/CPelRadioPropPage.h"

#include "controls/common/PageLists.h"
#include "controls/module/PelControlsModule.h"

using namespace PelControlsLib;
using K = CPelPropPage::Kind;

namespace {
const CPelPropPage::Field kFields[] = {
    {201, PelStockDisp::Caption, K::Text, "Caption"},
    {229, PelRadioDisp::GroupId, K::Short, "Group"},
    {223, PelRadioDisp::Alignment, K::List, "Alignment", kAlignmentEntries},
    {224, PelRadioDisp::PictureStyle, K::List, "Picture style", kPictureStyleEntries},
    {204, PelRadioDisp::Checked, K::Check, "Checked"},
    {205, PelRadioDisp::ShowFocus, K::Check, "Show focus"},
    {225, PelRadioDisp::UseAmbientFont, K::Check, "Use ambient font"},
    {206, PelStockDisp::Enabled, K::Check, "Enabled"},
};
} // namespace

CPelRadioPropPage::CPelRadioPropPage() : CPelPropPage(220, u"General", kFields) {}

HRESULT CPelRadioPropPage::UpdateRegistry(bool registering)
{
    return PelUpdateRegistry(kPelRadioPropPageScript, registering);
}
