#include "controls/push/CPelPushPropPage.h"

#include "controls/common/PageLists.h"
#include "controls/module/PelControlsModule.h"

using namespace PelControlsLib;
using K = CPelPropPage::Kind;

namespace {
// "State" names a property the button no longer has: shown disabled, exchanging nothing.
const CPelPropPage::Field kGeneral[] = {
    {230, PelStockDisp::Caption, K::Text, "Caption"},
    {204, PelPushDisp::TextPos, K::List, "Text position", kPositionEntries},
    {206, PelPushDisp::TextXOffset, K::Short, "Text X offset"},
    {207, PelPushDisp::TextYOffset, K::Short, "Text Y offset"},
    {203, PelPushDisp::RepeatRate, K::Short, "Repeat rate"},
    {216, PelPushDisp::MultiLine, K::Check, "Multi line"},
    {202, PelPushDisp::UseAmbientFont, K::Check, "Use ambient font"},
    {215, PelStockDisp::Enabled, K::Check, "Enabled"},
    {213, DISPID_UNKNOWN, K::Check, "State"},
    {217, PelPushDisp::ShowMouseOverColor, K::Check, "Show mouse-over colour"},
};
const CPelPropPage::Field kPics[] = {
    {216, PelPushDisp::PicPosition, K::List, "Picture position", kPositionEntries},
    {217, PelPushDisp::PicXOffset, K::Short, "Picture X offset"},
    {218, PelPushDisp::PicYOffset, K::Short, "Picture Y offset"},
    {221, PelPushDisp::PicOnly, K::Check, "Picture only"},
    {219, PelPushDisp::ShowMouseOverPicture, K::Check, "Show mouse-over picture"},
    {210, PelPushDisp::FocusBorder, K::Check, "Focus border"},
    {223, PelPushDisp::DrawFocus, K::Check, "Draw focus"},
};
} // namespace

CPelPushPropPage::CPelPushPropPage() : CPelPropPage(213, u"General", kGeneral) {}

HRESULT CPelPushPropPage::UpdateRegistry(bool registering)
{
    return PelUpdateRegistry(kPelPushPropPageScript, registering);
}

CPelPushPicsPropPage::CPelPushPicsPropPage() : CPelPropPage(212, u"Pics", kPics) {}

HRESULT CPelPushPicsPropPage::UpdateRegistry(bool registering)
{
    return PelUpdateRegistry(kPelPushPicsPropPageScript, registering);
}
