#include "controls/text/CPelTextPropPage.h"

#include "controls/common/PageLists.h"
#include "controls/module/PelControlsModule.h"

using namespace PelControlsLib;
using K = CPelPropPage::Kind;

namespace {
const CPelPropPage::Field kFields[] = {
    {221, PelStockDisp::Caption, K::Text, "Caption"},
    {211, PelTextDisp::BorderType, K::List, "Border", kBorderEntries},
    {210, PelTextDisp::TextPosition, K::List, "Text position", kPositionEntries},
    {213, PelTextDisp::PicPosition, K::List, "Picture position", kPositionEntries},
    {223, PelTextDisp::TextXOffset, K::Short, "Text X offset"},
    {222, PelTextDisp::TextYOffset, K::Short, "Text Y offset"},
    {225, PelTextDisp::PicXOffset, K::Short, "Picture X offset"},
    {224, PelTextDisp::PicYOffset, K::Short, "Picture Y offset"},
    {234, PelTextDisp::AmbientSize, K::Short, "Ambient size"},
    {206, PelTextDisp::SingleLine, K::Check, "Single line"},
    {215, PelStockDisp::Enabled, K::Check, "Enabled"},
    {214, PelTextDisp::UseAmbientFont, K::Check, "Use ambient font"},
    {232, PelTextDisp::BoldAmbient, K::Check, "Bold ambient"},
    {236, PelTextDisp::ResizeAmbient, K::Check, "Resize ambient"},
    {233, PelTextDisp::ItalicizeAmbient, K::Check, "Italicize ambient"},
    {235, PelTextDisp::UnderlineAmbient, K::Check, "Underline ambient"},
};
} // namespace

CPelTextPropPage::CPelTextPropPage() : CPelPropPage(216, u"General", kFields) {}

HRESULT CPelTextPropPage::UpdateRegistry(bool registering)
{
    return PelUpdateRegistry(kPelTextPropPageScript, registering);
}
