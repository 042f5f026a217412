#include "controls/scroll/CPelScrollPropPage.h"

#include "controls/common/PageLists.h"
#include "controls/module/PelControlsModule.h"

#include <limits>

using namespace PelControlsLib;
using platform::ui::COlePropertyPage;
using K = COlePropertyPage::FieldKind;

namespace {
// The range fields: any 32-bit value.
constexpr long kLongMin = std::numeric_limits<LONG>::min();
constexpr long kLongMax = std::numeric_limits<LONG>::max();

const std::vector<COlePropertyPage::Field> kFields = {
    {201, "ScrollType", K::List, "Scroll type", {"0 - Horizontal", "1 - Vertical"}},
    {202, "BorderType", K::List, "Border", kBorderEntries},
    {219, "BottomPosition", K::Number, "Bottom position", {}, kLongMin, kLongMax},
    {220, "TopPosition", K::Number, "Top position", {}, kLongMin, kLongMax},
    {221, "ScrollLineChange", K::Number, "Line change", {}, kLongMin, kLongMax},
    {222, "ScrollPageChange", K::Number, "Page change", {}, kLongMin, kLongMax},
    {223, "ScrollPosition", K::Number, "Position", {}, kLongMin, kLongMax},
    {224, "ButtonWidth", K::Number, "Button width", {}},
    {209, "TrackThumb", K::Check, "Track thumb", {}},
    {208, "Enabled", K::Check, "Enabled", {}},
};
} // namespace

CPelScrollPropPage::CPelScrollPropPage() : COlePropertyPage("General", 223, kPelPageSize, "PelControls") {}

const std::vector<COlePropertyPage::Field>& CPelScrollPropPage::Fields() const { return kFields; }

HRESULT CPelScrollPropPage::UpdateRegistry(bool registering)
{
    return PelUpdateRegistry(kPelScrollPropPageScript, registering);
}
