#include "controls/scroll/CPelScrollPropPage.h"

#include "controls/common/PageLists.h"
#include "controls/module/PelControlsModule.h"

using namespace PelControlsLib;
using K = CPelPropPage::Kind;

namespace {
const CPelPropPage::Field kFields[] = {
    {201, PelScrollDisp::ScrollType, K::List, "Scroll type", {"0 - Horizontal", "1 - Vertical"}},
    {202, PelScrollDisp::BorderType, K::List, "Border", kBorderEntries},
    {219, PelScrollDisp::BottomPosition, K::Long, "Bottom position"},
    {220, PelScrollDisp::TopPosition, K::Long, "Top position"},
    {221, PelScrollDisp::ScrollLineChange, K::Long, "Line change"},
    {222, PelScrollDisp::ScrollPageChange, K::Long, "Page change"},
    {223, PelScrollDisp::ScrollPosition, K::Long, "Position"},
    {224, PelScrollDisp::ButtonWidth, K::Short, "Button width"},
    {209, PelScrollDisp::TrackThumb, K::Check, "Track thumb"},
    {208, PelStockDisp::Enabled, K::Check, "Enabled"},
};
} // namespace

CPelScrollPropPage::CPelScrollPropPage() : CPelPropPage(223, u"General", kFields) {}

HRESULT CPelScrollPropPage::UpdateRegistry(bool registering)
{
    return PelUpdateRegistry(kPelScrollPropPageScript, registering);
}
