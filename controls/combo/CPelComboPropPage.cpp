#include "controls/combo/CPelComboPropPage.h"

#include "controls/module/PelControlsModule.h"

using namespace PelControlsLib;
using K = CPelPropPage::Kind;

namespace {
const CPelPropPage::Field kFields[] = {
    {201, PelComboDisp::Style, K::List, "Style", {"0 - Drop Combo", "1 - Drop List"}},
    {202, PelComboDisp::BorderType, K::List, "Border", {"0 - None", "1 - Regular", "2 - Raised", "3 - Sunken"}},
    {203, PelComboDisp::ArrowSize, K::List, "Arrow size", {"0 - Small", "1 - Large"}},
    {204, PelComboDisp::ButtonWidth, K::Short, "Button width"},
    {205, PelComboDisp::MaxListHeight, K::Short, "Maximum list height"},
    {209, PelStockDisp::Enabled, K::Check, "Enabled"},
    {210, PelComboDisp::UseAmbientFont, K::Check, "Use ambient font"},
    {211, PelComboDisp::IntegralHeight, K::Check, "Integral height"},
    {212, PelComboDisp::Sorted, K::Check, "Sorted"},
};
} // namespace

CPelComboPropPage::CPelComboPropPage() : CPelPropPage(200, u"General", kFields) {}

HRESULT CPelComboPropPage::UpdateRegistry(bool registering)
{
    return PelUpdateRegistry(kPelComboPropPageScript, registering);
}
