#include "controls/check/CPelCheckPropPage.h"

#include "controls/common/PageLists.h"
#include "controls/module/PelControlsModule.h"

using namespace PelControlsLib;
using K = CPelPropPage::Kind;

namespace {
const CPelPropPage::Field kFields[] = {
    {218, PelStockDisp::Caption, K::Text, "Caption"},
    {202, PelCheckDisp::Alignment, K::List, "Alignment", kAlignmentEntries},
    {203, PelCheckDisp::PictureStyle, K::List, "Picture style", kPictureStyleEntries},
    {204, PelCheckDisp::Checked, K::Check, "Checked"},
    {205, PelCheckDisp::ShowFocus, K::Check, "Show focus"},
    {206, PelCheckDisp::UseAmbientFont, K::Check, "Use ambient font"},
    {207, PelStockDisp::Enabled, K::Check, "Enabled"},
    {241, PelCheckDisp::BoldAmbient, K::Check, "Bold ambient"},
};
} // namespace

CPelCheckPropPage::CPelCheckPropPage() : CPelPropPage(215, u"General", kFields) {}

HRESULT CPelCheckPropPage::UpdateRegistry(bool registering)
{
    return PelUpdateRegistry(kPelCheckPropPageScript, registering);
}
