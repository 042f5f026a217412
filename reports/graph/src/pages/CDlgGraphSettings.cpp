/*
 * Keeps the chosen comparison in a combo box whose item data is the comparison's number. Before
 * the control exists, stored_ holds the value, and BuildControls selects it once the list is
 * filled. After that the combo box is what GetCompare reads, with stored_ as the fallback when
 * nothing is selected.
 */
#include "reports/graph/src/pages/CDlgGraphSettings.h"

#include "VelUtilities/CStrCompare.h"
#include "VelUtilities/PelControls.h"

using namespace VELGRIDREPORTSLib;

namespace {
constexpr int kCompareTypes = 6;
constexpr int kNameChars = 100;
} // namespace

CDlgGraphSettings::CDlgGraphSettings() : CDlgGraphContained(IDD), stored_(static_cast<_E_COMPARE_TYPE>(0)) {}

bool CDlgGraphSettings::BuildControls()
{
    Label(IDC_COMPARE_LABEL, {0, 0, 190, 10});
    if (!Place(compare_, IDC_COMPARE, {0, 12, 150, 26}, false)) return false;
    std::vector<std::pair<std::string, long>> entries;
    // The loop index serves as both the name's key and the item data, so a selection converts
    // straight back to the enum.
    for (int compare = 0; compare < kCompareTypes; ++compare) {
        char name[kNameChars] = {};
        CStrCompare::GetCompareName(compare, name, kNameChars);
        entries.emplace_back(name, compare);
    }
    Fill(compare_, entries);
    SelectData(compare_, stored_);
    compare_.Events().On(PelControlsLib::PelComboDisp::SelChange, [this](LONG) { NotifyUser(NOTIFY_COMPARE); });
    return true;
}

_E_COMPARE_TYPE CDlgGraphSettings::GetCompare() const
{
    if (!IsCreated()) return stored_;
    return static_cast<_E_COMPARE_TYPE>(SelectedData(compare_, stored_));
}

void CDlgGraphSettings::SetCompare(_E_COMPARE_TYPE compare)
{
    // Stored before the control is checked, so a value set early is not lost.
    stored_ = compare;
    if (!compare_.Control()) return;
    ScopedValue<bool> quiet(QuietFlag(), true);
    SelectData(compare_, compare);
}
